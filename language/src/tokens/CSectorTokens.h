#pragma once

// Sector tokens: a style's Token definition of sectors (ranges of degrees, a None and an Any
// sector, each naming a string) turns one angle of the item being written into one of those
// strings. "Azimuth" (CWorldPartToken) speaks of the general bearing of the maneuver, the turn
// action token of the item's turn angle, whose chosen sector also hands its maneuver type back to
// the item.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CDirConfigSectorsI;
class CDirConfigTokenI;
class CDirectionsNetworkI;
class CDistanceCalculatorI;
class CLngTokenFactoryI;
class CLngTokenResultCache;
class CNamesSetupI;
class CRouteItemI;
struct SDirOutputRecord;

// The tokens of a definition's sectors.
class CSectorTokens
{
  public:
    CSectorTokens() = default;
    CSectorTokens(const CSectorTokens&) = delete;
    CSectorTokens& operator=(const CSectorTokens&) = delete;

    // Builds the token of every sector's string with the factory. Throws "Not implemented" when
    // the definition has no sectors, or a sector's string is unknown or does not compile.
    void Init(const CMyUnkPtr<CDirConfigTokenI>& definition,
              CLngTokenFactoryI& factory,
              CMyUnkPtr<CLngTokenResultCache> cache);

    const CMyUnkPtr<CDirConfigSectorsI>& Sectors() const noexcept { return m_sectors; }
    // Range sector i's token.
    const CMyUnkPtr<CLngTokenI>& RangeToken(std::uint32_t i) const noexcept
    {
        return m_ranges[static_cast<std::int32_t>(i)];
    }
    const CMyUnkPtr<CLngTokenI>& NoneToken() const noexcept { return m_none; }
    const CMyUnkPtr<CLngTokenI>& AnyToken() const noexcept { return m_any; }
    CLngTokenResultCache& Cache() const noexcept { return *m_cache; }

  private:
    CMyUnkPtr<CDirConfigSectorsI> m_sectors;
    CMyArray<CMyUnkPtr<CLngTokenI>> m_ranges;
    CMyUnkPtr<CLngTokenI> m_none;
    CMyUnkPtr<CLngTokenI> m_any;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "Azimuth": the range sector that holds the bearing from where the maneuver starts to where the
// next item is said.
class CWorldPartToken : public CLngTokenI
{
  public:
    // Throws "Not implemented" for a definition without sectors and "User erro." for one that is
    // no azimuth sector token.
    CWorldPartToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                    CMyUnkPtr<CDirectionsNetworkI> network,
                    CNamesSetupI* namesSetup,
                    CLngTokenFactoryI& factory,
                    CMyUnkPtr<CLngTokenResultCache> cache);
    ~CWorldPartToken() override;

    // The text of the sector holding the bearing; the empty result without SHAPE, on a road whose
    // direction field has text, when the two points coincide or no sector holds the bearing.
    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CSectorTokens m_sectors;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_shapeFound = 0;
    std::uint32_t m_shape = 0;
    std::uint32_t m_directionFound = 0;
    std::uint32_t m_direction = 0;
    CMyString m_directionName;
};

// The turn action: the range sector that holds the item's turn angle; with no angle the None
// sector for an item of no length, else the Any sector.
class CTurnActionToken : public CLngTokenI
{
  public:
    // Throws "User erro." for a definition that is no turn-angle sector token or when the network
    // gives no source tables, "Not implemented" as CSectorTokens::Init.
    CTurnActionToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                     CMyUnkPtr<CDirectionsNetworkI> network,
                     CLngTokenFactoryI& factory,
                     CMyUnkPtr<CLngTokenResultCache> cache);
    ~CTurnActionToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

    // The turn angle of item k (0 straight on, clockwise, 180 back): the recognized angle, 0
    // right after an elevator, else the angle of the route line at the item's position; false
    // when there is none.
    bool ComputeTurnAngle(const CLngGenerationContext* context,
                          const SDirOutputRecord& record,
                          CRouteItemI& item,
                          std::uint32_t k,
                          double& angle);

  private:
    CSectorTokens m_sectors;
    std::uint32_t m_roadGroupFound = 0;
    std::uint32_t m_shapeFound = 0;
    std::uint32_t m_roadGroup = 0xFFFFFFFFu;
    std::uint32_t m_shape = 0;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CDistanceCalculatorI> m_tables;
};
