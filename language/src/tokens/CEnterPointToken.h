#pragma once

// "EnterPoint": the label of the feature of a configured data source (a building entrance, for
// instance) nearest to the point where the item is said, within a maximal distance.

#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "route/CShapeF64I.h"
#include "tokens/CLngTokenResultCache.h"
#include "tokens/CTableLabelFormatter.h"

#include <cstdint>

class CDataSourceCollection;
class CDirConfigTokenI;
class CDirectionsNetworkI;
class CDistanceCalculatorI;
class CTableI;

class CEnterPointToken : public CLngTokenI
{
  public:
    // Takes the table and field indices of the source the definition's "DataSource" names, when
    // there is a collection and the source gives all of them; the token then requires
    // "MaxDistance" (std::runtime_error "User erro."). Throws "Not implemented" when the network
    // has no distance measure.
    CEnterPointToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                     CMyUnkPtr<CDataSourceCollection> dataSources,
                     CMyUnkPtr<CDirectionsNetworkI> network,
                     CMyUnkPtr<CLngTokenResultCache> cache);
    ~CEnterPointToken() override;

    bool HasTable() const noexcept { return static_cast<bool>(m_table); }
    double GetMaxDistance() const noexcept { return m_maxDistance; }

    // The label of the nearest feature, or nothing without a table or a feature nearer than the
    // maximal distance. Throws std::runtime_error "Generic exception" when the item cannot be
    // read, "Not implemented" when its element has no shape, "User erro." when a feature cannot
    // be read.
    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

    // The object id of the first record (in the selection's order) whose first point lies
    // nearest to q, strictly nearer than the maximal distance (miles); false when none does.
    bool FindNearestRecord(const SPointF64& q, std::uint32_t& objectId);

  private:
    std::uint32_t m_shapeBound = 0;
    std::uint32_t m_shape = 0;
    CMyUnkPtr<CTableI> m_table;
    std::uint32_t m_firstField = 0;
    std::uint32_t m_secondField = 0;
    double m_maxDistance = 0.0;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CDistanceCalculatorI> m_distance;
    CMyUnkPtr<CDataSourceCollection> m_dataSources;
    CMyUnkPtr<CTableLabelFormatter> m_label;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};
