#pragma once

// CRVDirTables: one table per network source, opened when the directions network is set up, and
// the distance calculator of the network's map units. Create it with MakeMyUnk<CRVDirTables>()
// and build it once with CreateSourceTables.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "network/CRVDirTableI.h"
#include "network/CTablesCollI.h"
#include "network/MapScale.h"
#include "route/CDistanceCalculatorI.h"

#include <cstdint>

namespace rovadel::host
{
struct INetworkDataset;
}

class CRVDirTables : public CTablesCollI, public CDistanceCalculatorI
{
  public:
    CRVDirTables() = default;
    CRVDirTables(const CRVDirTables&) = delete;
    CRVDirTables& operator=(const CRVDirTables&) = delete;

    // Opens a table for every source of dataset that can be opened, in the dataset's order (a
    // source whose feature class cannot be opened gets none), and reads the map scale. Throws
    // "Generic exception" when the dataset cannot list its sources or a source cannot be read or
    // is of an unknown kind, "Not implemented" for a geographic reference without its parts.
    void CreateSourceTables(rovadel::host::INetworkDataset* dataset);
    // Resets every table (drops the rows fetched for a route).
    void ResetTables();
    const SMapScale& GetMapScale() const noexcept { return m_scale; }

    // CTablesCollI
    std::uint32_t GetCount() override;
    bool
    GetSourceInfo(std::uint32_t i, std::uint32_t& sourceId, std::uint32_t& elementType) override;
    bool GetTable(std::uint32_t sourceId, CMyUnkPtr<CTableI>& table) override;
    bool GetDirTable(std::uint32_t sourceId, CMyUnkPtr<CRVDirTableI>& table) override;
    // CDistanceCalculatorI: false until the tables are built.
    bool GetDistance(const SPointF64& a, const SPointF64& b, double& miles) override;

  protected:
    ~CRVDirTables() override = default;

  private:
    struct SEntry
    {
        std::uint32_t sourceId = 0;
        CMyString sourceName;
        std::uint32_t elementType = 0;
        CMyUnkPtr<CRVDirTableI> table;
    };

    const SEntry* Find(std::uint32_t sourceId) const noexcept;

    CMyArray<SEntry> m_entries;
    std::uint32_t m_initialised = 0;
    SMapScale m_scale;
};
