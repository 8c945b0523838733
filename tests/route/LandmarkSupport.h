/*
 * Gives tests hand-filled landmark sources and id-keyed source tables, and writes landmark rows
 * next to a network's own classes into an in-memory workspace. Rows are queued first, then written
 * together with the network, and only after that can a table be opened by name, so the calls must
 * come in that order. An opened table goes into a landmark source held by the setup, or into the
 * source collection under its id. The setup and the test share each source, so the test can read
 * its counter after the code has run.
 */
#pragma once

// Landmark sources of a test's own: a landmarks setup holding the sources a test lists (any flag,
// tables that open or fail), landmark tables written next to an ASCII-map network, and a source
// tables collection over the network's own classes.

#include "RouteTablesSupport.h"
#include "config/CDirSetupI.h"
#include "core/CMyUnkWrap.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/network/NetworkStore.h"
#include "network/CTablesCollI.h"
#include "network/FeatureTables.h"
#include "platform/com/AutomationOwners.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::test
{
class TestLandmarkSource : public CLandmarkSourceI
{
  public:
    TestLandmarkSource(CMyUnkPtr<CTableI> table, std::uint32_t flag)
        : m_table(std::move(table)), m_flag(flag)
    {
    }
    // The id is the same for each source of a setup, so sources are told apart by position, kind
    // or table, not by this number.
    std::uint32_t GetSourceId() override { return 1; }
    bool GetTable(CMyUnkPtr<CTableI>& table) override
    {
        // Counted before the null check, so a failed attempt counts as well: 0 means that nobody
        // asked, whether or not the source holds a table.
        ++opened;
        // On failure the caller's pointer is left as it was passed in.
        if (!m_table)
            return false;
        table = m_table;
        return true;
    }
    std::uint32_t GetFlag() override { return m_flag; }
    const char16_t* GetSecondText() override { return u""; }
    const char16_t* GetThirdText() override { return u""; }
    void GetDistances(double& searchDistance, double& mapUnitsPerMile) override
    {
        // Both outputs are written, so a caller never reads an unset value.
        searchDistance = 0.0;
        mapUnitsPerMile = 0.0;
    }

    int opened = 0;

  private:
    CMyUnkPtr<CTableI> m_table;
    std::uint32_t m_flag;
};

class TestLandmarksSetup : public CLandmarksSetupI
{
  public:
    // A source of kind 0 (guidance list) or 1 (passage list); table empty: it cannot be opened.
    CMyUnkPtr<TestLandmarkSource>
    Add(std::uint32_t kind, CMyUnkPtr<CTableI> table, std::uint32_t flag = 0)
    {
        CMyUnkPtr<TestLandmarkSource> source =
            MakeMyUnk<TestLandmarkSource>(std::move(table), flag);
        // The list and the caller hold the same object, and the order of the Add calls gives the
        // index that GetItem takes.
        m_items.emplace_back(kind, source);
        return source;
    }
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_items.size()); }
    std::uint32_t
    GetItem(std::int32_t index, CMyUnkPtr<CLandmarkSourceI>& source, std::uint32_t& kind) override
    {
        // A negative index turns into a huge size_t, so at() throws std::out_of_range for it just
        // as for one past the end.
        const auto& item = m_items.at(static_cast<std::size_t>(index));
        source = item.second;
        kind = item.first;
        // The kind is answered twice, through the parameter and as the result, and the two must
        // agree.
        return kind;
    }

  private:
    std::vector<std::pair<std::uint32_t, CMyUnkPtr<TestLandmarkSource>>> m_items;
};

// Source tables over listed tables.
class TestTablesColl : public CTablesCollI
{
  public:
    void Add(std::uint32_t sourceId, CMyUnkPtr<CTableI> table)
    {
        m_entries.emplace_back(sourceId, std::move(table));
    }
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_entries.size()); }
    bool
    GetSourceInfo(std::uint32_t i, std::uint32_t& sourceId, std::uint32_t& elementType) override
    {
        // Here i is a position from 0 to GetCount() - 1, not a source id; past the end the outputs
        // stay untouched.
        if (i >= m_entries.size())
            return false;
        sourceId = m_entries[i].first;
        elementType = 0;
        return true;
    }
    bool GetTable(std::uint32_t sourceId, CMyUnkPtr<CTableI>& table) override
    {
        // The search goes in the order of adding, so with a duplicate id the first entry wins and
        // later ones are never reached.
        for (const auto& [id, t] : m_entries)
            if (id == sourceId)
            {
                table = t;
                return true;
            }
        return false;
    }
    bool GetDirTable(std::uint32_t, CMyUnkPtr<CRVDirTableI>&) override { return false; }

  private:
    std::vector<std::pair<std::uint32_t, CMyUnkPtr<CTableI>>> m_entries;
};

// One row of a landmark table.
struct LandmarkRow
{
    std::u16string type; // "LMType"
    // Ties a preposition row to its landmark: in the tests an "RG" row attaches to the "JG" or
    // "PG" row with the same number.
    std::int32_t association = 0;
    std::int32_t importance = 0;
    std::u16string name;
    std::u16string preposition;
    std::int32_t fid = 0;
    // Class id of the edge; the default 1 is the id under which the tests open "Streets".
    std::int32_t fcid = 1;
    // Start and end are fractions of the edge in its own direction; the defaults 0 and 1 cover all
    // of it.
    double from = 0.0;
    double to = 1.0;
};

// A network and landmark tables written into one /vsimem/ GeoPackage.
class LandmarkTables
{
  public:
    // Adds a landmark table called name.
    void Table(std::u16string name, std::vector<LandmarkRow> rows)
    {
        // Only queued here: a table added after Write is not in the workspace.
        m_tables.emplace_back(std::move(name), std::move(rows));
    }

    // Writes the network with the tables and opens the workspace.
    void Write(const NetworkBuilder& net)
    {
        host::NetworkDescription d = net.Description();
        for (const auto& [name, rows] : m_tables)
        {
            host::ClassDescription c{name, 0, {}, {}};
            // Captures c by reference, so each call appends to the class being built in this pass
            // of the loop. Strings get a size of 64, other types 0.
            const auto field = [&](const char16_t* n, std::int32_t type) {
                c.fields.push_back({n, type, type == host::kFieldString ? 64 : 0});
            };
            // The rows below give their values by field name, so a field renamed or dropped here
            // must be changed there too.
            field(u"LMType", host::kFieldString);
            field(u"AssociationID", host::kFieldInteger);
            field(u"CalcImportance", host::kFieldInteger);
            field(u"Name0", host::kFieldString);
            field(u"PrepositionCode", host::kFieldString);
            field(u"EdgeFID", host::kFieldInteger);
            field(u"EdgeFCID", host::kFieldInteger);
            field(u"EdgeFrmPos", host::kFieldDouble);
            field(u"EdgeToPos", host::kFieldDouble);
            for (const LandmarkRow& r : rows)
                c.rows.push_back({{},
                                  {{u"LMType", r.type},
                                   {u"AssociationID", r.association},
                                   {u"CalcImportance", r.importance},
                                   {u"Name0", r.name},
                                   {u"PrepositionCode", r.preposition},
                                   {u"EdgeFID", r.fid},
                                   {u"EdgeFCID", r.fcid},
                                   {u"EdgeFrmPos", r.from},
                                   {u"EdgeToPos", r.to}}});
            d.classes.push_back(c);
        }
        // One counter serves the whole process, so each Write gets a path of its own and tests
        // cannot meet each other's files; the first path ends in "_1.gpkg".
        static std::atomic<int> counter{0};
        const std::string path = "/vsimem/rovadel_landmarks_" + std::to_string(++counter) + ".gpkg";
        // ASSERT_EQ leaves only this method, which must therefore return void; the network is not
        // written if the workspace could not be created.
        ASSERT_EQ(S_OK, host::CreateGeoPackageWorkspace(path, m_workspace.Put()));
        ASSERT_EQ(S_OK, host::WriteNetworkDataset(m_workspace.Get(), d));
    }

    // A table of the workspace with the given table id (its class and source id).
    CMyUnkPtr<CTableI> Open(const char16_t* name, std::uint32_t id)
    {
        ComPtr<host::ITable> table;
        com::BstrOwner n(name);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(S_OK, m_workspace.As<host::IFeatureWorkspace>()->OpenTable(n.Get(), table.Put()));
        EXPECT_TRUE(table);
        return CreateFeatureTable(table.Get(), id);
    }

  private:
    std::vector<std::pair<std::u16string, std::vector<LandmarkRow>>> m_tables;
    ComPtr<host::IWorkspace> m_workspace;
};
} // namespace rovadel::test
