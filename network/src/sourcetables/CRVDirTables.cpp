/*
 * Builds the list of source tables for a network dataset and answers questions about it by
 * position or by source id. CreateSourceTables has to run first: it walks the dataset's sources,
 * opens the feature class of each by name and picks the table kind that the class supports. The
 * lookups then hand out those same table objects, so a Reset through ResetTables is seen by
 * everyone holding one. Distances use the map scale read from the dataset in the same call.
 */
#include "network/CRVDirTables.h"

#include "../HostCalls.h"
#include "core/Ensure.h"
#include "host/geodatabase/Tables.h"
#include "host/geodatabase/Workspace.h"
#include "host/network/NetworkDataset.h"

using rovadel::host::IFeatureClass;
using rovadel::host::IFeatureClassContainer;
using rovadel::host::INetworkDataset;
using rovadel::host::INetworkSource;
using rovadel::host::INetworkSourceClassId;
using rovadel::host::IRandomAccessTable;
using rovadel::network::detail::HostBstr;

namespace
{
// The table element type of a platform source kind.
std::uint32_t ElementTypeOf(std::int32_t kind)
{
    switch (kind)
    {
    case rovadel::host::kElementJunction:
        return kSourceElementJunction;
    case rovadel::host::kElementEdge:
        return kSourceElementEdge;
    case rovadel::host::kElementTurn:
        return kSourceElementTurn;
    default:
        Ensure(false);
        return 0;
    }
}
} // namespace

void CRVDirTables::CreateSourceTables(INetworkDataset* dataset)
{
    m_scale = ReadMapScale(dataset);
    ComPtr<IFeatureClassContainer> classes;
    Ensure(dataset != nullptr &&
           SUCCEEDED(dataset->QueryInterface(IidOf<IFeatureClassContainer>(), classes.PutVoid())) &&
           classes);
    std::int32_t count = 0;
    Ensure(SUCCEEDED(dataset->get_SourceCount(&count)) && count >= 0);
    m_entries.RemoveAll();
    // Makes room for every source at first; stored counts the entries really filled. With 4
    // sources of which one has no class, entries 0 to 2 are filled and the array is cut to 3 after
    // the loop.
    m_entries.SetSize(count);
    std::int32_t stored = 0;
    for (std::int32_t k = 0; k < count; ++k)
    {
        ComPtr<INetworkSource> source;
        rovadel::com::BstrOwner name;
        std::int32_t kind = 0;
        Ensure(SUCCEEDED(dataset->get_Source(k, source.Put())) && source &&
               SUCCEEDED(source->get_Name(name.Put())) &&
               SUCCEEDED(source->get_ElementType(&kind)));
        // Worked out before the class is looked up, so an unknown kind fails the whole call even
        // for a source that would be skipped.
        const std::uint32_t elementType = ElementTypeOf(kind);

        ComPtr<IFeatureClass> featureClass;
        // A source whose class cannot be opened is left out without an error, and Find later
        // returns null for its id.
        if (FAILED(classes->get_ClassByName(name.Get(), featureClass.Put())) || !featureClass)
            continue;

        std::int32_t id = 0;
        Ensure(SUCCEEDED(source->get_ID(&id)));
        // The source id serves as class id unless the source offers the second interface; if it
        // does, reading the class id from it must succeed.
        std::int32_t classId = id;
        ComPtr<INetworkSourceClassId> second;
        if (SUCCEEDED(source.As(second)) && second)
            Ensure(SUCCEEDED(second->get_ClassID(&classId)));

        // The interface query alone decides between the two table kinds; both get the same feature
        // class and ids.
        ComPtr<IRandomAccessTable> random;
        const bool randomAccess = SUCCEEDED(featureClass.As(random)) && random;
        SEntry& entry = m_entries[stored++];
        entry.sourceId = static_cast<std::uint32_t>(id);
        entry.sourceName = CMyString(name.Get() != nullptr ? name.Get() : u"");
        entry.elementType = elementType;
        entry.table = randomAccess ? CreateRandomAccessDirTable(featureClass.Get(), entry.sourceId,
                                                                static_cast<std::uint32_t>(classId))
                                   : CreateDirTable(featureClass.Get(), entry.sourceId,
                                                    static_cast<std::uint32_t>(classId));
    }
    m_entries.SetSize(stored);
    // Set last, so that a first call that stops early leaves GetDistance refusing.
    m_initialised = 1;
}

void CRVDirTables::ResetTables()
{
    for (SEntry& entry : m_entries)
        if (entry.table)
            entry.table->Reset();
}

// Searches in order, so the first entry wins if an id occurs twice. The pointer refers into
// m_entries and must not be kept across CreateSourceTables, which rebuilds the array.
const CRVDirTables::SEntry* CRVDirTables::Find(std::uint32_t sourceId) const noexcept
{
    for (const SEntry& entry : m_entries)
        if (entry.sourceId == sourceId)
            return &entry;
    return nullptr;
}

std::uint32_t CRVDirTables::GetCount() { return static_cast<std::uint32_t>(m_entries.GetSize()); }

// Takes a position from 0 to GetCount() - 1, not a source id; this is how a caller learns the ids
// that GetTable and GetDirTable expect. The outputs are untouched on false.
bool CRVDirTables::GetSourceInfo(std::uint32_t i,
                                 std::uint32_t& sourceId,
                                 std::uint32_t& elementType)
{
    if (i >= GetCount())
        return false;
    const SEntry& entry = m_entries[static_cast<std::int32_t>(i)];
    sourceId = entry.sourceId;
    elementType = entry.elementType;
    return true;
}

bool CRVDirTables::GetTable(std::uint32_t sourceId, CMyUnkPtr<CTableI>& table)
{
    const SEntry* entry = Find(sourceId);
    if (entry == nullptr)
        return false;
    table = entry->table;
    return true;
}

// Hands out the same object as GetTable, under its wider interface.
bool CRVDirTables::GetDirTable(std::uint32_t sourceId, CMyUnkPtr<CRVDirTableI>& table)
{
    const SEntry* entry = Find(sourceId);
    if (entry == nullptr)
        return false;
    table = entry->table;
    return true;
}

bool CRVDirTables::GetDistance(const SPointF64& a, const SPointF64& b, double& miles)
{
    if (m_initialised == 0)
        return false;
    miles = m_scale.Miles(a, b);
    return true;
}
