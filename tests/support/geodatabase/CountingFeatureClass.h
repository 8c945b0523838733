#pragma once

// CountingFeatureClass: a host feature class in front of another that counts the requests for
// features (single, bulk with the number of ids asked, random-access rows) and passes every call
// on. It answers the table, geo-dataset and random-access faces of the inner class; a test makes
// it refuse one with host::RefuseInterface.
//
//   ComPtr<CountingFeatureClass> counting = MakeObject<CountingFeatureClass>(streets.Get());
//   ... read through counting.Get() ...
//   EXPECT_EQ(counting->bulkSizes, (std::vector<std::uint32_t>{100, 100, 50}));

#include "host/ComObject.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rovadel::test
{
class CountingFeatureClass final
    : public host::
          ComObject<host::IFeatureClass, host::ITable, host::IGeoDataset, host::IRandomAccessTable>
{
  public:
    explicit CountingFeatureClass(host::IFeatureClass* inner);

    // What was asked so far.
    std::vector<std::uint32_t> bulkSizes; // ids per bulk fetch (features or rows)
    std::uint32_t singleFeatures = 0;     // features and rows by id
    std::uint32_t readerRows = 0;         // rows through a random-access reader made here
    // The where clause of every search (through either face), in order; "" for a search without
    // a filter.
    std::vector<std::u16string> whereClauses;
    // When set, every bulk fetch fails.
    bool failBulk = false;

    // IClass
    HRESULT get_Fields(host::IFields** fields) override;
    HRESULT FindField(BSTR name, std::int32_t* index) override;
    HRESULT get_HasOID(VARIANT_BOOL* has) override;
    HRESULT get_OIDFieldName(BSTR* name) override;
    HRESULT AddIndex(host::IIndex* index) override;
    HRESULT get_Indexes(host::IIndexes** indexes) override;
    // ITable
    HRESULT GetRow(std::int32_t oid, host::IRow** row) override;
    HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, host::ICursor** cursor) override;
    HRESULT RowCount(host::IQueryFilter* filter, std::int32_t* count) override;
    HRESULT
    Search(host::IQueryFilter* filter, VARIANT_BOOL recycling, host::ICursor** cursor) override;
    HRESULT CreateRow(host::IRow** row) override;
    HRESULT CreateRowBuffer(host::IRowBuffer** buffer) override;
    HRESULT Insert(VARIANT_BOOL useBuffering, host::ICursor** cursor) override;
    // IFeatureClass
    HRESULT get_ShapeType(std::int32_t* type) override;
    HRESULT get_ShapeFieldName(BSTR* name) override;
    HRESULT get_FeatureType(std::int32_t* type) override;
    HRESULT get_FeatureDataset(host::IFeatureDataset** dataset) override;
    HRESULT GetFeature(std::int32_t oid, host::IFeature** feature) override;
    HRESULT
    GetFeatures(VARIANT oids, VARIANT_BOOL recycling, host::IFeatureCursor** cursor) override;
    HRESULT FeatureCount(host::IQueryFilter* filter, std::int32_t* count) override;
    HRESULT
    Search(host::IQueryFilter* filter,
           VARIANT_BOOL recycling,
           host::IFeatureCursor** cursor) override;
    HRESULT CreateFeature(host::IFeature** feature) override;
    HRESULT CreateFeatureBuffer(host::IFeatureBuffer** buffer) override;
    HRESULT Insert(VARIANT_BOOL useBuffering, host::IFeatureCursor** cursor) override;
    // IGeoDataset
    HRESULT get_SpatialReference(host::ISpatialReference** reference) override;
    HRESULT get_Extent(host::IEnvelope** extent) override;
    // IRandomAccessTable
    HRESULT CreateReader(host::IQueryFilter* subFields,
                         VARIANT_BOOL recycling,
                         host::IRandomAccessReader** reader) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;

  private:
    void RecordWhereClause(host::IQueryFilter* filter);

    ComPtr<host::IFeatureClass> m_class;
    ComPtr<host::ITable> m_table;
    ComPtr<host::IGeoDataset> m_geo;
    ComPtr<host::IRandomAccessTable> m_random;
};
} // namespace rovadel::test
