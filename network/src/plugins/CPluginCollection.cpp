/*
 * Passes route elements on to a list of plug-ins and builds that list from the configuration.
 * Start prepares the plug-ins for a number of elements, ProcessElement hands an element to them at
 * most once per run, and Reset ends the run. The bit set m_processed and the flag m_started carry
 * the state between these calls.
 */
#include "config/CDirConfigNetworkI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "network/CRoutingPluginI.h"
#include "plugins/CFixUnnamedPluginImp.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

void CPluginCollection::Add(const CMyUnkPtr<CRoutingPluginI>& plugin) { m_plugins.Add(plugin); }

void CPluginCollection::Start(std::uint32_t count)
{
    // A run still open is finished first, so its plug-ins get Finish before the next Init.
    Reset();
    for (std::int32_t k = 0; k < m_plugins.GetSize(); ++k)
        m_plugins[k]->Init(count);
    m_processed.Alloc(count);
    m_started = 1;
}

void CPluginCollection::ProcessElement(std::uint32_t i)
{
    // Calls outside a run, indexes beyond the count and repeated elements are dropped silently.
    if (m_started == 0 || i >= m_processed.GetBitCount() || m_processed.TestBit(i))
        return;
    // The bit is set before the plug-ins run, so a nested request for the same element returns at
    // once. If a plug-in throws, the element still counts as processed.
    m_processed.SetBit(i);
    for (std::int32_t k = 0; k < m_plugins.GetSize(); ++k)
        m_plugins[k]->ProcessElement(i);
}

void CPluginCollection::Reset()
{
    if (m_started == 0)
        return;
    for (std::int32_t k = 0; k < m_plugins.GetSize(); ++k)
        m_plugins[k]->Finish();
    m_processed.Free();
    m_started = 0;
}

void BuildPluginCollection(CDirConfigNetworkI& network,
                           CNetworkAttributeColl& attributes,
                           CMyUnkPtr<CPluginCollection>& plugins)
{
    // The list is filled locally and handed over at the end; when a step throws, the caller's
    // pointer keeps its old value.
    CMyUnkPtr<CPluginCollection> built = MakeMyUnk<CPluginCollection>();
    CMyUnkPtr<CDirConfigPluginsI> configured;
    CMyUnkPtr<CNamesSetupI> names;
    EnsureImplemented(network.GetPlugins(configured) != 0 && configured);
    EnsureImplemented(network.GetNamesSetup(names) != 0 && names);
    const std::uint32_t count = configured->GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CRoutingPluginI> plugin;
        const auto index = static_cast<std::int32_t>(i);
        // An entry whose id is not recognized is skipped without an error.
        if (CreateRoutingPlugin(configured->GetId(index), configured->GetSensitivity(index),
                                attributes, *names, plugin))
            built->Add(plugin);
    }
    plugins = std::move(built);
}

bool CreateRoutingPlugin(const char16_t* id,
                         double sensitivity,
                         CNetworkAttributeColl& attributes,
                         CNamesSetupI& names,
                         CMyUnkPtr<CRoutingPluginI>& plugin)
{
    if (u_strcasecmp(id != nullptr ? id : u"", u"FixUnnamed", U_FOLD_CASE_DEFAULT) != 0)
        return false;
    CMyUnkPtr<CFixUnnamedPluginImp> fix = MakeMyUnk<CFixUnnamedPluginImp>();
    fix->Setup(sensitivity, attributes, names);
    plugin = std::move(fix);
    return true;
}
