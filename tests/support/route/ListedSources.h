#pragma once

// Source tables and element sources listed by a test or a benchmark: ListedTables answers the
// tables of the sources it lists ({source id, element type, table}); ListedSources says that
// element i stands for the feature sources[i] = {source id, object id} (a source id of 0: the
// element has no source). Create them with MakeMyUnk.

#include "core/CMyUnkPtr.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/CTableI.h"
#include "network/CTablesCollI.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace rovadel::test
{
class ListedTables : public CTablesCollI
{
  public:
    struct Entry
    {
        std::uint32_t sourceId;
        std::uint32_t elementType;
        CMyUnkPtr<CTableI> table;
    };
    std::vector<Entry> entries;

    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(entries.size()); }
    bool GetSourceInfo(std::uint32_t i, std::uint32_t& sourceId, std::uint32_t& type) override
    {
        if (i >= entries.size())
            return false;
        sourceId = entries[i].sourceId;
        type = entries[i].elementType;
        return true;
    }
    bool GetTable(std::uint32_t sourceId, CMyUnkPtr<CTableI>& table) override
    {
        for (const Entry& e : entries)
            if (e.sourceId == sourceId)
            {
                table = e.table;
                return true;
            }
        return false;
    }
    bool GetDirTable(std::uint32_t, CMyUnkPtr<CRVDirTableI>&) override { return false; }
    CMyUnknownI* GetUnknown() override = 0;
};

class ListedSources : public CNetworkSourceConvertorI
{
  public:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sources;

    bool GetSourcePositions(
        std::uint32_t, std::uint32_t&, std::uint32_t&, double&, double&, std::uint32_t&) override
    {
        return false;
    }
    bool
    GetSource(std::uint32_t i, std::uint32_t& id, std::uint32_t& oid, std::uint32_t& along) override
    {
        if (i >= sources.size() || sources[i].first == 0)
            return false;
        id = sources[i].first;
        oid = sources[i].second;
        along = 1;
        return true;
    }
    CMyUnknownI* GetUnknown() override = 0;
};

} // namespace rovadel::test
