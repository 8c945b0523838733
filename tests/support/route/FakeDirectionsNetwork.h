#pragma once

// FakeDirectionsNetwork: a CDirectionsNetworkI whose element records, attributes and values a
// test lists, for unit tests of what reads the directions network.
//
//   CMyUnkPtr<FakeDirectionsNetwork> net = MakeMyUnk<FakeDirectionsNetwork>();
//   const std::uint32_t e = net->AddRecord(EdgeRecord(7, 1, 0.0, 1.0));
//   const std::uint32_t group = net->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
//   net->SetInt(e, group, 4);
//   net->SetCovered(e, {net->AddRecord(EdgeRecord(8, 1))});
//
// SetRoute replaces the records by the path's own (0 to n - 1, in path order); FindElement
// appends records it holds no equal of. A value request for an attribute index at or past the
// count, an element index never given out or a value the test did not list throws
// std::runtime_error "Not implemented", as does the request without a name.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "network/CNetworkAttributeColl.h"
#include "route/CDirShapeI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathI.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::test
{
// A record of an edge (kind 2) with its direction and covered span.
SNetworkElement EdgeRecord(std::uint32_t elementId,
                           std::uint32_t along = 1,
                           double fromFraction = 0.0,
                           double toFraction = 1.0);
// A record of a junction (kind 4) or turn (kind 3).
SNetworkElement JunctionRecord(std::uint32_t elementId);
SNetworkElement TurnRecord(std::uint32_t elementId);

class FakeDirectionsNetwork : public CDirectionsNetworkI
{
  public:
    FakeDirectionsNetwork();

    // What the test lists.
    std::uint32_t AddRecord(const SNetworkElement& record);
    // An attribute of that value type and usage kind (kAttributeUsageRestriction for one of
    // the network's restriction attributes).
    std::uint32_t AddAttribute(const char16_t* name,
                               std::uint32_t valueType,
                               std::uint32_t usageKind = kAttributeUsageOther);
    void SetDouble(std::uint32_t i, std::uint32_t a, double value);
    void SetInt(std::uint32_t i, std::uint32_t a, std::int32_t value);
    // The value of a nullable integer request (status 1: no value).
    void SetNullableInt(std::uint32_t i, std::uint32_t a, std::int32_t value, std::uint32_t status);
    void SetString(std::uint32_t i, std::uint32_t a, std::u16string text);
    void SetShape(std::uint32_t i, std::uint32_t a, CMyUnkPtr<CDirShapeI> shape);
    void SetDoubleList(std::uint32_t i, std::uint32_t a, std::vector<double> values);
    void SetStringList(std::uint32_t i, std::uint32_t a, std::vector<std::u16string> texts);
    // Elements covered by element i; without a list GetCoveredElements answers false.
    void SetCovered(std::uint32_t i, std::vector<std::uint32_t> covered);
    void SetEdgeJunctions(std::uint32_t i, std::uint32_t from, std::uint32_t to);
    // Adjacent pairs {edge, far junction} at one end (atToEnd 1: the to end) of element i.
    void SetAdjacencies(std::uint32_t i,
                        std::uint32_t atToEnd,
                        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs);
    void SetEdgeTurns(std::uint32_t i, std::vector<std::uint32_t> turns);
    void SetResolved(std::uint32_t i, const SNetworkElement& enclosing);
    // The distance calculator GetTables hands out; without one it answers false.
    void SetTables(CMyUnkPtr<CDistanceCalculatorI> tables) { m_tables = std::move(tables); }
    // The landmark sources GetLandmarksSetup hands out; without them it answers false.
    void SetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI> setup) { m_landmarks = std::move(setup); }

    std::uint32_t GetRecordCount() const { return static_cast<std::uint32_t>(m_records.size()); }
    std::uint32_t ConfigureCount() const { return m_configured; }
    std::uint32_t ResetCount() const { return m_resets; }
    // The number of value requests so far.
    std::uint32_t ValueRequests() const { return m_valueRequests; }

    // CDirectionsNetworkI
    void GetRouteElement(std::uint32_t i, SNetworkElement& record) override;
    std::uint32_t FindElement(const SNetworkElement& record, std::uint32_t& index) override;
    std::uint32_t GetAttributeCount() override;
    bool GetAttribute(std::uint32_t a, CMyUnkPtr<CNetworkAttributeI>& attribute) override;
    bool FindAttribute(const char16_t* name, std::uint32_t& a) override;
    double GetDoubleValue(std::uint32_t i, std::uint32_t a) override;
    std::int32_t
    GetNullableIntValue(std::uint32_t i, std::uint32_t a, std::uint32_t& status) override;
    std::int32_t GetIntValue(std::uint32_t i, std::uint32_t a) override;
    const char16_t* GetStringValue(std::uint32_t i, std::uint32_t a) override;
    CMyUnkPtr<CDirShapeI> GetShapeValue(std::uint32_t i, std::uint32_t a) override;
    const CMyVector<double>* GetDoubleListValue(std::uint32_t i, std::uint32_t a) override;
    void GetReservedValue(std::uint32_t i, std::uint32_t a) override;
    const CMyVector<CMyString>* GetStringListValue(std::uint32_t i, std::uint32_t a) override;
    void GetEdgeJunctions(std::uint32_t i, std::uint32_t& from, std::uint32_t& to) override;
    bool GetAdjacencies(std::uint32_t i,
                        std::uint32_t atToEnd,
                        std::uint32_t restricted,
                        CMyUnkPtr<CAdjBrowserI>& browser) override;
    bool GetAdjacenciesEx(std::uint32_t i,
                          std::uint32_t sourceId,
                          std::uint32_t atToEnd,
                          std::uint32_t restricted,
                          CMyUnkPtr<CAdjBrowserI>& browser) override;
    bool GetCoveredElements(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser) override;
    bool ResolveElement(std::uint32_t i, SNetworkElement& record) override;
    bool GetEdgeTurns(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser) override;
    bool GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& setup) override;
    bool GetTables(CMyUnkPtr<CDistanceCalculatorI>& tables) override;
    void ResetCaches() override;
    void Configure(const CMyUnkPtr<CDirConfigNetworkI>& network) override;
    void SetRoute(const CMyUnkPtr<CPathI>& path) override;

  protected:
    ~FakeDirectionsNetwork() override = default;

  private:
    using Key = std::pair<std::uint32_t, std::uint32_t>;
    struct Value
    {
        double number = 0.0;
        std::int32_t integer = 0;
        std::uint32_t status = 0;
        CMyString text;
        CMyUnkPtr<CDirShapeI> shape;
        CMyVector<double> doubles;
        CMyVector<CMyString> texts;
    };

    // The value listed for (i, a) after checking both indices.
    Value& ValueOf(std::uint32_t i, std::uint32_t a);
    void CheckElement(std::uint32_t i) const;

    std::vector<SNetworkElement> m_records;
    CMyUnkPtr<CNetworkAttributeColl> m_attributes;
    std::map<Key, Value> m_values;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_covered;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> m_edgeJunctions;
    std::map<Key, std::vector<std::pair<std::uint32_t, std::uint32_t>>> m_adjacencies;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_turns;
    std::map<std::uint32_t, SNetworkElement> m_resolved;
    CMyUnkPtr<CDistanceCalculatorI> m_tables;
    CMyUnkPtr<CLandmarksSetupI> m_landmarks;
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_configured = 0;
    std::uint32_t m_resets = 0;
    std::uint32_t m_valueRequests = 0;
};
} // namespace rovadel::test
