// The data source collection of the initialized data: sources put in from outside, and tables
// opened by name from the host workspace on first use.

#include "CCustomDataSourceImpl.h"
#include "HostCalls.h"
#include "core/CMyArray.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/Workspace.h"
#include "network/CDataSourceCollection.h"
#include "network/FeatureTables.h"
#include "platform/win/Crt.h"

#include <atomic>
#include <exception>
#include <utility>

using rovadel::host::IFeatureWorkspace;
using rovadel::host::ITable;
using rovadel::host::IWorkspace;

namespace
{
// The running number of the tables the collections open, process-wide.
std::atomic<std::uint32_t> g_nextTableId{kFirstOpenedTableId};

struct SDataSourceEntry
{
    CMyUnkPtr<CCustomDataSourceI> source;
    // Nonzero for a table opened by Find, zero for a source given through SetDataSource; only the
    // nonzero ones are dropped by RemoveOpenedSources.
    std::uint32_t openedHere = 0;
};

class CDeferredAoDataSourceColl : public CDeferredAoDataSourceCollI
{
  public:
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_entries.GetSize()); }

    // Looks through the entries first and opens a table only for an unknown name, so a source put
    // in from outside wins over a workspace table of the same name. On false index is unchanged. A
    // failed open is not remembered: the next call for that name tries the host again.
    bool Find(const char16_t* name, std::uint32_t& index) override
    {
        if (name == nullptr)
            return false;
        if (Search(name, index))
            return true;
        if (!m_workspace)
            return false;
        ComPtr<IFeatureWorkspace> features;
        ComPtr<ITable> table;
        rovadel::network::detail::HostBstr hostName(name);
        if (hostName.Get() == nullptr || FAILED(m_workspace.As(features)) || !features ||
            FAILED(features->OpenTable(hostName.Get(), table.Put())) || !table)
            return false;
        // The second search finds the entry just added, because it carries the name searched for
        // and no earlier entry matched.
        return AddOpened(name, table.Get()) && Search(name, index);
    }

    bool GetItem(std::uint32_t index, CMyUnkPtr<CCustomDataSourceI>& source) override
    {
        if (index >= GetCount())
            return false;
        source = m_entries[static_cast<std::int32_t>(index)].source;
        return true;
    }

    void SetDataSource(const CMyUnkPtr<CCustomDataSourceI>& source) override
    {
        if (!source)
            return;
        std::uint32_t index = 0;
        if (Search(source->GetName(), index))
        {
            // Replacing in place keeps the index that callers may already hold for this name.
            SDataSourceEntry& entry = m_entries[static_cast<std::int32_t>(index)];
            entry.source = source;
            // The new source came from outside, so it must now survive RemoveOpenedSources.
            entry.openedHere = 0;
            return;
        }
        SDataSourceEntry entry;
        entry.source = source;
        m_entries.Add(std::move(entry));
    }

    // Tables already opened from the former workspace stay in the collection until
    // RemoveOpenedSources is called.
    void SetWorkspace(IWorkspace* workspace) override { m_workspace = workspace; }

    IWorkspace* GetWorkspace() override { return m_workspace.Get(); }

    void RemoveOpenedSources() override
    {
        // Runs backwards because RemoveAt moves later entries down: going forwards, removing entry
        // 1 would put entry 2 in its place and skip it. Indexes obtained before this call may name
        // other entries afterwards.
        for (std::int32_t i = m_entries.GetSize(); i-- > 0;)
            if (m_entries[i].openedHere != 0)
                m_entries.RemoveAt(i);
    }

  private:
    // Names match without regard to case, and the first match wins.
    bool Search(const char16_t* name, std::uint32_t& index) const
    {
        for (std::int32_t i = 0; i < m_entries.GetSize(); ++i)
            if (rovadel::crt::wcsicmp(m_entries[i].source->GetName(), name) == 0)
            {
                index = static_cast<std::uint32_t>(i);
                return true;
            }
        return false;
    }

    // Adds an entry for a table opened here under the caller's spelling of its name.
    bool AddOpened(const char16_t* name, ITable* table) noexcept
    {
        // Turns exceptions into false, so that Find reports a table that cannot be wrapped like
        // one that cannot be opened.
        try
        {
            SDataSourceEntry entry;
            // The number is used up even if adding the entry fails, which leaves a gap but gives
            // no two tables the same number in sequence.
            entry.source = CreateCustomDataSource(name, CreateFeatureTable(table, g_nextTableId++));
            entry.openedHere = 1;
            m_entries.Add(std::move(entry));
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    CMyArray<SDataSourceEntry> m_entries;
    ComPtr<IWorkspace> m_workspace;
};
} // namespace

CMyUnkPtr<CDeferredAoDataSourceCollI> CreateDeferredDataSourceCollection()
{
    return MakeMyUnk<CDeferredAoDataSourceColl>();
}
