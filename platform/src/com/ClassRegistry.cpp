// The process-wide class registry and creation by class id.

#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/RegString.h"
#include "platform/win/Crt.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
struct Entry
{
    // This reference keeps the factory alive while FactoryIndex holds the same pointer uncounted.
    ComPtr<IClassFactory> factory;
    std::u16string progId;
};

// The factories by class id in one open-addressed array, which a look-up reads without walking
// the map's nodes. The map's entries hold the factories.
class FactoryIndex
{
  public:
    // Linear probing from the home slot; an empty slot ends the search, so the array must never be
    // full. The answer is a borrowed pointer: hold the registry mutex until a reference has been
    // taken.
    IClassFactory* Find(const CLSID& clsid) const noexcept
    {
        if (m_slots.empty())
            return nullptr;
        // The size is a power of two, so the mask stands in for a modulo: with 16 slots a hash of
        // 35 gives 35 & 15 = 3.
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = rovadel::com::GuidHash()(clsid) & mask; m_slots[i].factory != nullptr;
             i = (i + 1) & mask)
            if (m_slots[i].clsid == clsid)
                return m_slots[i].factory;
        return nullptr;
    }

    // Indexes every class of classes. Throws std::bad_alloc.
    template <class Classes> void Rebuild(const Classes& classes)
    {
        // At most half the slots get filled, which keeps runs short and leaves the empty slot that
        // ends each probe. 8 classes fit in 16 slots; 9 need 18, so the size doubles to 32.
        std::size_t size = 16;
        while (size < 2 * classes.size())
            size *= 2;
        // Built aside and moved in at the end, so that a failed allocation leaves the old index as
        // it was.
        std::vector<Slot> slots(size);
        for (const auto& [clsid, entry] : classes)
            Place(slots, clsid, entry.factory.Get());
        m_slots = std::move(slots);
    }

    // Takes clsid out, keeping every other class reachable from its home slot.
    void Remove(const CLSID& clsid) noexcept
    {
        if (m_slots.empty())
            return;
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = rovadel::com::GuidHash()(clsid) & mask;
        while (m_slots[i].factory != nullptr && !(m_slots[i].clsid == clsid))
            i = (i + 1) & mask;
        if (m_slots[i].factory == nullptr)
            return;
        // Emptying the slot alone would cut the run: a search for a class placed further along
        // would stop here and miss it.
        m_slots[i] = Slot{};
        // The entries after it in its run move up where their home slot allows.
        for (std::size_t j = (i + 1) & mask; m_slots[j].factory != nullptr; j = (j + 1) & mask)
        {
            const std::size_t home = rovadel::com::GuidHash()(m_slots[j].clsid) & mask;
            // True when the hole at i lies on the probe path from home to j. With i = 3 and j = 5,
            // home 3 may move but home 4 may not, as its search never visits slot 3. The second
            // form serves a run that wraps: with i = 15 and j = 1, home 15 moves and home 0 stays.
            const bool reachable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
            if (reachable)
            {
                m_slots[i] = m_slots[j];
                m_slots[j] = Slot{};
                // The hole is now at j, and the rest of the run is tested against it.
                i = j;
            }
        }
    }

    // Swapping with an empty vector frees the storage, which clear() would keep. Find and Remove
    // accept the empty array.
    void Clear() noexcept { std::vector<Slot>().swap(m_slots); }

  private:
    struct Slot
    {
        CLSID clsid{};
        IClassFactory* factory = nullptr;
    };

    // Does not look for duplicates: clsid must not be in slots yet, and at least one slot must be
    // empty, or the loop would not end.
    static void Place(std::vector<Slot>& slots, const CLSID& clsid, IClassFactory* factory)
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = rovadel::com::GuidHash()(clsid) & mask;
        while (slots[i].factory != nullptr)
            i = (i + 1) & mask;
        slots[i] = Slot{clsid, factory};
    }

    std::vector<Slot> m_slots;
};

// The mutex guards both classes and index, which must name the same factories whenever it is
// released. It is not recursive, so code holding it must not call a function here that locks it
// again.
struct Registry
{
    std::mutex mutex;
    std::unordered_map<CLSID, Entry, rovadel::com::GuidHash> classes;
    FactoryIndex index;
};

// Never destroyed, so that static destructors may still unregister classes; and kept off the
// heap, so that a library unloaded with dlclose leaves nothing behind once its classes are gone.
union RegistryStorage
{
    Registry registry;

    // A union does not construct a member with a non-trivial constructor by itself, so it is named
    // here.
    RegistryStorage() : registry() {}
    ~RegistryStorage() {} // NOLINT(modernize-use-equals-default): a union member is not destroyed
};

Registry& TheRegistry()
{
    // Built on first use, so classes can be registered from static initializers in whatever order
    // they run.
    static RegistryStorage storage;
    return storage.registry;
}

// The factory of a class registered with a creation routine.
class CreatorFactory final : public IClassFactory
{
  public:
    explicit CreatorFactory(rovadel::com::ClassCreator creator) : m_creator(std::move(creator)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return rovadel::com::QueryClassFactory(*this, riid, ppv);
    }
    ULONG AddRef() override { return ++m_count; }
    // The decrement answers the new value, so just one caller sees 0. The count is returned from
    // the local, as the object may be gone by then.
    ULONG Release() override
    {
        const ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        // An aggregated object must hand its outer object the inner IUnknown first, so a request
        // for another interface is refused.
        if (outer != nullptr && !(riid == IidOf<IUnknown>()))
            return CLASS_E_NOAGGREGATION;
        // Exceptions must not leave a COM method. Whatever the creator throws other than
        // std::bad_alloc, a thrown HRESULT included, becomes E_FAIL.
        try
        {
            return m_creator(outer, riid, ppv);
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
        catch (...)
        {
            return E_FAIL;
        }
    }
    // Locks are not counted; the factory lives by its references alone.
    HRESULT LockServer(std::int32_t) override { return S_OK; }

  private:
    ~CreatorFactory() override = default;

    // Starts at 1 for the code that made the object, which must release it or attach it to a
    // ComPtr.
    std::atomic<ULONG> m_count{1};
    rovadel::com::ClassCreator m_creator;
};

// The reference is taken under the lock, so the factory survives an UnregisterClass on another
// thread. Callers then use it with the lock free, which lets a creator call back into the
// registry.
ComPtr<IClassFactory> FindFactory(REFCLSID clsid)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return ComPtr<IClassFactory>(registry.index.Find(clsid));
}
} // namespace

namespace rovadel::com
{
HRESULT RegisterClassFactory(REFCLSID clsid, std::u16string_view progId, IClassFactory* factory)
{
    if (factory == nullptr)
        return E_POINTER;
    try
    {
        // Copies the text and takes the reference before locking, so a failure here leaves the
        // registry untouched.
        Entry entry{ComPtr<IClassFactory>(factory), std::u16string(progId)};
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        // The class replaced (if any) is released once the index no longer names it.
        Entry replaced;
        // Finds the existing entry or adds an empty one; added tells the rollback below which of
        // the two to undo.
        const auto [at, added] = registry.classes.try_emplace(clsid);
        if (!added)
            replaced = std::move(at->second);
        at->second = std::move(entry);
        try
        {
            registry.index.Rebuild(registry.classes);
        }
        catch (...)
        {
            // Rebuild changed nothing when it threw, so taking the new entry out, or putting the
            // old one back, makes map and index agree again.
            if (added)
                registry.classes.erase(at);
            else
                at->second = std::move(replaced);
            throw;
        }
        return S_OK;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

HRESULT RegisterClassCreator(REFCLSID clsid, std::u16string_view progId, ClassCreator creator)
{
    if (!creator)
        return E_POINTER;
    auto* factory = new (std::nothrow) CreatorFactory(std::move(creator));
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT hr = RegisterClassFactory(clsid, progId, factory);
    // Gives up the creation reference. After success the registry's own reference keeps the
    // factory; after failure this destroys it.
    factory->Release();
    return hr;
}

// Answers S_FALSE, which still counts as success, when the class is not registered.
HRESULT UnregisterClass(REFCLSID clsid)
{
    // Declared before the lock and so destroyed after it: a factory whose destructor uses the
    // registry does not block on the mutex.
    ComPtr<IClassFactory> released; // released outside the lock
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.classes.find(clsid);
    if (found == registry.classes.end())
        return S_FALSE;
    released = std::move(found->second.factory);
    // Removes in place rather than rebuilding, so unregistering needs no memory for the index.
    registry.index.Remove(clsid);
    registry.classes.erase(found);
    if (registry.classes.empty())
    {
        decltype(registry.classes)().swap(registry.classes); // gives the bucket array back
        registry.index.Clear();
    }
    return S_OK;
}

bool IsClassRegistered(REFCLSID clsid) { return static_cast<bool>(FindFactory(clsid)); }

// Failures are thrown as HRESULT values. Any class already registered under clsid is remembered
// for the destructor to put back.
ScopedClassRegistration::ScopedClassRegistration(REFCLSID clsid,
                                                 std::u16string_view progId,
                                                 ClassCreator creator)
    : m_clsid(clsid)
{
    if (!creator)
        throw E_POINTER;
    // Attach takes over the initial count of 1 without adding to it.
    m_factory =
        ComPtr<IClassFactory>::Attach(new (std::nothrow) CreatorFactory(std::move(creator)));
    if (!m_factory)
        throw E_OUTOFMEMORY;
    Registry& registry = TheRegistry();
    {
        // This scope ends before RegisterClassFactory is called, since that locks the same mutex.
        std::lock_guard lock(registry.mutex);
        const auto found = registry.classes.find(clsid);
        if (found != registry.classes.end())
        {
            m_replaced = found->second.factory;
            m_replacedProgId = found->second.progId;
        }
    }
    const HRESULT hr = RegisterClassFactory(clsid, progId, m_factory.Get());
    if (FAILED(hr))
        throw hr;
}

ScopedClassRegistration::~ScopedClassRegistration()
{
    // A later registration has taken the class over, or it was unregistered; either way it is left
    // alone.
    if (FindFactory(m_clsid).Get() != m_factory.Get())
        return;
    // Without a class to put back, or when putting it back fails, the class is unregistered so
    // that this factory does not stay behind.
    if (!m_replaced || FAILED(RegisterClassFactory(m_clsid, m_replacedProgId, m_replaced.Get())))
        UnregisterClass(m_clsid);
}
} // namespace rovadel::com

HRESULT CoGetClassObject(REFCLSID clsid, CLSCTX, void*, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // Only factories registered in this process are looked up; the context argument plays no part.
    const ComPtr<IClassFactory> factory = FindFactory(clsid);
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, CLSCTX, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    const ComPtr<IClassFactory> factory = FindFactory(clsid);
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->CreateInstance(outer, riid, ppv);
}

HRESULT QmCreateInstance(REFCLSID clsid, IUnknown* outer, CLSCTX context, REFIID riid, void** ppv)
{
    return CoCreateInstance(clsid, outer, context, riid, ppv);
}

// There is nothing to start; only a null object is refused.
HRESULT OleRun(IUnknown* object) { return object == nullptr ? E_INVALIDARG : S_OK; }

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (progId == nullptr)
        return E_POINTER;
    *progId = nullptr;
    std::u16string text;
    {
        // The text is copied under the lock, and the registry store is read after it is released.
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        const auto found = registry.classes.find(clsid);
        if (found != registry.classes.end())
            text = found->second.progId;
    }
    // A class registered only in the registry store (self-registration) answers from there.
    if (text.empty())
        text = qm::GetRegString(HKEY_CLASSES_ROOT,
                                u"CLSID\\" + rovadel::com::GuidToText(clsid) + u"\\ProgID", u"");
    if (text.empty())
        return REGDB_E_CLASSNOTREG;
    // The size includes the terminator: three units of text take (3 + 1) * 2 = 8 bytes. The caller
    // frees the block with CoTaskMemFree.
    auto* copy = static_cast<OLECHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    *progId = copy;
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (progId == nullptr || clsid == nullptr)
        return E_INVALIDARG;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        for (const auto& [id, entry] : registry.classes)
        {
            // Classes registered without a ProgID are skipped, so an empty progId cannot match
            // them.
            if (!entry.progId.empty() && rovadel::crt::wcsicmp(entry.progId.c_str(), progId) == 0)
            {
                *clsid = id;
                return S_OK;
            }
        }
    }
    const std::u16string text =
        qm::GetRegString(HKEY_CLASSES_ROOT, std::u16string(progId) + u"\\CLSID", u"");
    // A missing entry and text that does not parse as a GUID both end in CO_E_CLASSSTRING.
    if (!text.empty() && rovadel::com::GuidFromText(text, *clsid))
        return S_OK;
    return CO_E_CLASSSTRING;
}
