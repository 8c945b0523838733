#pragma once

// Tokens of the junction a maneuver takes place at: the names of the other roads that meet there
// ("CrossNames") and the number of the roundabout exit to take ("ExitNumber").

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "language/CLngTokenStringReaderI.h"

#include <cstdint>

class CAdjBrowserI;
class CDirConfigTokenI;
class CDirectionsNetworkI;
class CFactsAccessI;
class CLngTokenFactoryI;
class CLngTokenResultCache;
class CNamesSetupI;
class CRoadGroupHlp;
class CRouteItemI;
struct SDirOutputRecord;

// A decimal integer ("%i") as data text; under a held number format the text of a number printed
// shortly before is the cache's kept one.
void MakeIntegerTextResult(std::int32_t value,
                           CLngTokenResultCache& cache,
                           CMyUnkPtr<CLngTokenResultI>& result);

// "CrossNames": the definition's Resource 0 expanded over the names of the roads that meet the
// route at the maneuver's junction, other than the roads before and after it. Resource 0 reads
// the names with "String"; it must not use "CrossNames" itself, since the names live in this
// (shared) token.
class CCrossNamesToken : public CLngTokenI, public CLngTokenStringReaderI
{
  public:
    // Throws "User erro." when the definition has no Resource 0 string or the network lacks the
    // primary name attribute.
    CCrossNamesToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                     CLngTokenFactoryI& factory,
                     CMyUnkPtr<CLngTokenResultCache> cache,
                     CMyUnkPtr<CDirectionsNetworkI> network,
                     CNamesSetupI* namesSetup);
    ~CCrossNamesToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;
    // Collected name i; false when i is not below the number collected.
    bool GetString(std::uint32_t i, const char16_t*& text) override;

  private:
    // The adjacencies at the junction between previous road p (kNoRoad when none) and current
    // road c of the record's path; false when no junction of the route lies there.
    bool OpenJunctionBrowser(const SDirOutputRecord& record,
                             std::uint32_t p,
                             std::uint32_t c,
                             CMyUnkPtr<CAdjBrowserI>& browser);
    // The previous and current roads of the item; false when it names none.
    bool GetItemConnectionRoads(const CLngGenerationContext* context,
                                const SDirOutputRecord& record,
                                CRouteItemI& item,
                                std::uint32_t k,
                                std::uint32_t& p,
                                std::uint32_t& c);

    CMyUnkPtr<CLngTokenI> m_resource;
    CMyArray<CMyString> m_names;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_nameAttribute = 0;
};

// "ExitNumber": how many exits of a roundabout the route passes before the one it takes, plus
// one.
class CExitNumberToken : public CLngTokenI
{
  public:
    // facts may be empty (then the token says nothing).
    CExitNumberToken(CMyUnkPtr<CFactsAccessI> facts,
                     CMyUnkPtr<CDirectionsNetworkI> network,
                     CMyUnkPtr<CLngTokenResultCache> cache);
    ~CExitNumberToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

    // The exits counted from element s, where the item starts, to end road r.
    std::uint32_t CountExits(std::uint32_t s, std::uint32_t r);

  private:
    // Whether a junction whose route arrives over e has two or more adjacent roads, one of them
    // a roundabout road.
    bool IsRoundaboutExit(std::uint32_t e);

    CMyUnkPtr<CFactsAccessI> m_facts;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_intersectionFound = 0;
    std::uint32_t m_intersection = 0;
    CMyUnkPtr<CRoadGroupHlp> m_roadGroup;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};
