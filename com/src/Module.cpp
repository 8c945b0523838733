#include "com/Module.h"

#include "com/ObjectMap.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/CriticalSection.h"
#include "platform/qm/Locale.h"
#include "platform/qm/XmlSerialize.h"

#include <atomic>

namespace rovadel::com
{
namespace
{
// Constant-initialised or made on first use: the load hook may run before other initialisers.
constinit std::atomic<std::int32_t> g_liveObjects{0};
constinit std::atomic<qm::HRESMODULE> g_resources{nullptr};

// Whether the catalogue in g_resources was loaded by AttachModule (and so is freed by it).
constinit qm::HRESMODULE g_loadedResources = nullptr;
constinit bool g_attached = false;
constinit bool g_classesRegistered = false;
qm::QmCriticalSection& AttachSection()
{
    static qm::QmCriticalSection section;
    return section;
}

constinit VARIANT g_emptyVariant{}; // vt 0: VT_EMPTY

// Clears the empty VARIANT when the library goes away, whatever was (wrongly) put into it.
struct EmptyVariantCleanup
{
    ~EmptyVariantCleanup() { VariantClear(&g_emptyVariant); }
} g_emptyVariantCleanup;

HRESULT RegisterClasses()
{
    const auto map = ObjectMap();
    for (std::size_t i = 0; i < map.size(); ++i)
    {
        try
        {
            const HRESULT hr = RegisterClassFactory(
                *map[i].clsid, VersionedProgId(map[i].className), ModuleClassFactory(i));
            if (FAILED(hr))
                return hr;
        }
        catch (...)
        {
            return E_OUTOFMEMORY;
        }
    }
    // So that a document reads back as the classes that wrote it.
    for (const XmlTypeEntry& type : XmlTypes())
    {
        const HRESULT hr = qm::RegisterXmlType(c_xml_ns_tovu, type.typeName, *type.clsid);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}
} // namespace

HRESULT AttachModule()
{
    qm::QmAutoLock lock(AttachSection());
    if (!g_attached)
    {
        g_attached = true;
        // The user's language when its catalogue is installed, else the built-in English one.
        qm::HRESMODULE satellite = nullptr;
        try
        {
            satellite = qm::TOVULocale::LoadLocalizedRes(nullptr);
        }
        catch (...)
        {
            satellite = nullptr;
        }
        if (satellite != nullptr)
        {
            g_loadedResources = satellite;
            g_resources.store(satellite);
        }
    }
    if (!g_classesRegistered)
    {
        const HRESULT hr = RegisterClasses();
        if (FAILED(hr))
            return hr;
        g_classesRegistered = true;
    }
    return S_OK;
}

void DetachModule()
{
    qm::QmAutoLock lock(AttachSection());
    if (g_classesRegistered)
    {
        for (const XmlTypeEntry& type : XmlTypes())
            qm::UnregisterXmlType(c_xml_ns_tovu, type.typeName);
        for (const ObjectMapEntry& entry : ObjectMap())
            UnregisterClass(*entry.clsid);
        g_classesRegistered = false;
    }
    if (g_loadedResources != nullptr)
    {
        qm::HRESMODULE expected = g_loadedResources;
        g_resources.compare_exchange_strong(expected, nullptr);
        qm::TOVULocale::FreeLocalizedRes(g_loadedResources);
        g_loadedResources = nullptr;
    }
    g_attached = false;
}

qm::HRESMODULE ResourceModule() noexcept { return g_resources.load(); }

qm::HRESMODULE SetResourceModule(qm::HRESMODULE module) noexcept
{
    return g_resources.exchange(module);
}

void ModuleAddRef() noexcept { ++g_liveObjects; }

void ModuleRelease() noexcept { --g_liveObjects; }

std::int32_t ModuleObjectCount() noexcept { return g_liveObjects.load(); }

VARIANT* EmptyVariant() noexcept { return &g_emptyVariant; }
} // namespace rovadel::com
