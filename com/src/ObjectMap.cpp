#include "com/ObjectMap.h"

#include "ArrayClasses.h"
#include "RVCompactStreetDirection.h"
#include "RVCompactStreetDirectionSummary.h"
#include "RVCompactStreetDirections.h"
#include "RVCompactStreetDirectionsContainer.h"
#include "RVStreetDirection.h"
#include "RVStreetDirectionEvent.h"
#include "RVStreetDirections.h"
#include "RVStreetDirectionsContainer.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/ClassLookup.h"
#include "com/Module.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/CriticalSection.h"

#include <array>
#include <atomic>
#include <memory>
#include <new>

namespace rovadel::com
{
namespace
{
// The map is constant data: nothing is allocated while the library loads.
constexpr std::size_t kEntryCount = 17;

constexpr ObjectMapEntry Entry(const CLSID& clsid,
                               const char16_t* name,
                               ObjectCreator creator = nullptr,
                               const GUID* category = nullptr)
{
    ObjectMapEntry entry;
    entry.clsid = &clsid;
    entry.className = name;
    entry.creator = creator;
    entry.categories[0] = category;
    return entry;
}

// Map order. A class built in this library names its creator in its own row:
//   Entry(CLSID_RVThing, u"RVThing", &ClassFactory<RVThing>::CreateInstance),
constexpr std::array<ObjectMapEntry, kEntryCount + 1> kObjectMap = {{
    Entry(CLSID_RVStreetDirections,
          u"RVStreetDirections",
          &ClassFactory<RVStreetDirections>::CreateInstance),
    Entry(CLSID_RVStreetDirection,
          u"RVStreetDirection",
          &ClassFactory<RVStreetDirection>::CreateInstance),
    Entry(CLSID_RVStreetDirectionsContainer,
          u"RVStreetDirectionsContainer",
          &ClassFactory<RVStreetDirectionsContainer>::CreateInstance),
    Entry(CLSID_RVStreetDirectionArray,
          u"RVStreetDirectionArray",
          &ClassFactory<RVStreetDirectionArray>::CreateInstance),
    Entry(CLSID_RVStreetDirectionEventArray,
          u"RVStreetDirectionEventArray",
          &ClassFactory<RVStreetDirectionEventArray>::CreateInstance),
    Entry(CLSID_RVStreetDirectionEvent,
          u"RVStreetDirectionEvent",
          &ClassFactory<RVStreetDirectionEvent>::CreateInstance),
    Entry(CLSID_RVDirectionsStringTypeArray,
          u"RVDirectionsStringTypeArray",
          &ClassFactory<RVDirectionsStringTypeArray>::CreateInstance),
    Entry(CLSID_RVStreetDirectionsAgent,
          u"RVStreetDirectionsAgent",
          nullptr,
          &CATID_RVDirectionsAgents),
    Entry(CLSID_RVCompactStreetDirectionsAgent,
          u"RVCompactStreetDirectionsAgent",
          nullptr,
          &CATID_RVDirectionsAgents),
    Entry(CLSID_RVCompactStreetDirectionsContainer,
          u"RVCompactStreetDirectionsContainer",
          &ClassFactory<RVCompactStreetDirectionsContainer>::CreateInstance),
    Entry(CLSID_RVCompactStreetDirectionSummary,
          u"RVCompactStreetDirectionSummary",
          &ClassFactory<RVCompactStreetDirectionSummary>::CreateInstance),
    Entry(CLSID_RVCompactStreetDirections,
          u"RVCompactStreetDirections",
          &ClassFactory<RVCompactStreetDirections>::CreateInstance),
    Entry(CLSID_RVCompactStreetDirection,
          u"RVCompactStreetDirection",
          &ClassFactory<RVCompactStreetDirection>::CreateInstance),
    Entry(CLSID_RVCompactStreetDirectionArray,
          u"RVCompactStreetDirectionArray",
          &ClassFactory<RVCompactStreetDirectionArray>::CreateInstance),
    Entry(CLSID_RVDirectionsEngineInitializedData, u"RVDirectionsEngineInitializedData"),
    Entry(CLSID_RVDirectionsEngine, u"RVDirectionsEngine"),
    Entry(CLSID_RVDirectionsExporter, u"RVDirectionsExporter"),
    ObjectMapEntry{},
}};

// The XML types of the classes built in this library (a class given its creator above adds its
// type here) and of the agents, which are plugged in.
constexpr XmlTypeEntry kXmlTypes[] = {
    {u"ArrayOfRVStreetDirection", &CLSID_RVStreetDirectionArray},
    {u"ArrayOfRVStreetDirectionEvent", &CLSID_RVStreetDirectionEventArray},
    {u"ArrayOfRVCompactStreetDirection", &CLSID_RVCompactStreetDirectionArray},
    {u"ArrayOfDirectionsStringType", &CLSID_RVDirectionsStringTypeArray},
    {u"RVStreetDirectionEvent", &CLSID_RVStreetDirectionEvent},
    {u"RVStreetDirection", &CLSID_RVStreetDirection},
    {u"RVStreetDirections", &CLSID_RVStreetDirections},
    {u"RVCompactStreetDirection", &CLSID_RVCompactStreetDirection},
    {u"RVCompactStreetDirections", &CLSID_RVCompactStreetDirections},
    {u"RVCompactStreetDirectionSummary", &CLSID_RVCompactStreetDirectionSummary},
    {u"RVStreetDirectionsAgent", &CLSID_RVStreetDirectionsAgent},
    {u"RVCompactStreetDirectionsAgent", &CLSID_RVCompactStreetDirectionsAgent},
};

// Creators plugged in at run time, per entry.
constinit std::array<std::atomic<ObjectCreator>, kEntryCount> g_plugged{};

ObjectCreator CreatorOf(std::size_t index) noexcept
{
    if (ObjectCreator plugged = g_plugged[index].load())
        return plugged;
    return kObjectMap[index].creator;
}

// The class factory of one entry. One static object per entry, so that nothing can fail while
// the library loads; its own count never touches the live-object count.
class EntryClassFactory final : public IClassFactory
{
  public:
    constexpr explicit EntryClassFactory(std::size_t index) noexcept : m_index(index) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return QueryClassFactory(*this, riid, ppv);
    }
    ULONG AddRef() override { return ++m_count; }
    // The object lives as long as the library; the count only reports.
    ULONG Release() override { return --m_count; }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        ObjectCreator creator = CreatorOf(m_index);
        if (creator == nullptr)
            return CLASS_E_CLASSNOTAVAILABLE;
        return creator(outer, riid, ppv);
    }
    HRESULT LockServer(std::int32_t lock) override
    {
        if (lock != 0)
            ModuleAddRef();
        else
            ModuleRelease();
        return S_OK;
    }

  private:
    std::size_t m_index;
    std::atomic<std::uint32_t> m_count{1};
};

template <std::size_t... I> constexpr auto MakeFactories(std::index_sequence<I...>)
{
    return std::array<EntryClassFactory, sizeof...(I)>{EntryClassFactory(I)...};
}

// The factories, never destroyed: at process exit the unload hook runs after the static
// destructors of the library and still releases the factories held by the class registry.
union ModuleFactories
{
    std::array<EntryClassFactory, kEntryCount> all;

    constexpr ModuleFactories() : all(MakeFactories(std::make_index_sequence<kEntryCount>())) {}
    ~ModuleFactories() {} // NOLINT(modernize-use-equals-default): a union member is not destroyed
};
constinit ModuleFactories g_factories;

// The class lookup, built once under the module critical section on first use. Everything here is
// constant-initialised or made on first use, so the load hook may run before any other initialiser.
qm::QmCriticalSection& ModuleSection()
{
    static qm::QmCriticalSection section;
    return section;
}
constinit std::atomic<const ClassLookup*> g_lookup{nullptr};
constinit std::unique_ptr<const ClassLookup> g_lookupOwner;

// Null when it could not be built (out of memory); it is tried again on the next call.
const ClassLookup* Lookup() noexcept
{
    if (const ClassLookup* lookup = g_lookup.load(std::memory_order_acquire))
        return lookup;
    qm::QmAutoLock lock(ModuleSection());
    if (const ClassLookup* lookup = g_lookup.load(std::memory_order_acquire))
        return lookup;
    try
    {
        g_lookupOwner = std::make_unique<const ClassLookup>(ObjectMap());
    }
    catch (...)
    {
        return nullptr;
    }
    g_lookup.store(g_lookupOwner.get(), std::memory_order_release);
    return g_lookupOwner.get();
}

std::size_t IndexOf(REFCLSID clsid) noexcept
{
    const ClassLookup* lookup = Lookup();
    if (lookup != nullptr)
        return lookup->Find(clsid);
    for (std::size_t i = 0; i < kEntryCount; ++i)
        if (*kObjectMap[i].clsid == clsid)
            return i;
    return ClassLookup::npos;
}

std::u16string ProgId(const char16_t* className, bool versioned)
{
    std::u16string text(kProgIdPrefix);
    text += u'.';
    text += className != nullptr ? className : u"";
    if (versioned)
        text += u".1";
    return text;
}
} // namespace

std::span<const ObjectMapEntry> ObjectMap() noexcept
{
    return std::span<const ObjectMapEntry>(kObjectMap.data(), kEntryCount);
}

std::span<const XmlTypeEntry> XmlTypes() noexcept { return kXmlTypes; }

std::u16string VersionIndependentProgId(const char16_t* className)
{
    return ProgId(className, false);
}

std::u16string VersionedProgId(const char16_t* className) { return ProgId(className, true); }

HRESULT PlugClassCreator(REFCLSID clsid, ObjectCreator creator) noexcept
{
    const std::size_t index = IndexOf(clsid);
    if (index == ClassLookup::npos)
        return CLASS_E_CLASSNOTAVAILABLE;
    g_plugged[index].store(creator);
    return S_OK;
}

ObjectCreator FindClassCreator(REFCLSID clsid) noexcept
{
    const std::size_t index = IndexOf(clsid);
    return index == ClassLookup::npos ? nullptr : CreatorOf(index);
}

HRESULT GetModuleClassObject(REFCLSID clsid, REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    const ClassLookup* lookup = Lookup();
    if (lookup == nullptr)
        return E_OUTOFMEMORY;
    const std::size_t index = lookup->Find(clsid);
    if (index == ClassLookup::npos)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factories.all[index].QueryInterface(riid, ppv);
}

HRESULT CanUnloadModule() noexcept
{
    Lookup();
    return ModuleObjectCount() >= 1 ? S_FALSE : S_OK;
}

IClassFactory* ModuleClassFactory(std::size_t entryIndex) noexcept
{
    return entryIndex < kEntryCount ? &g_factories.all[entryIndex] : nullptr;
}
} // namespace rovadel::com
