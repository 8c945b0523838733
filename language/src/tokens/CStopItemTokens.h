#pragma once

// Tokens of plain facts about the item and the stop being written: the item's number, the stop's
// name and curb side, the violated restriction's name, the side of the street, and a text read
// from listed network attributes at the next maneuver.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "route/SPathPosition.h"
#include "tokens/CLngTextTokenBase.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstdint>

class CDirectionsNetworkI;
class CFactsAccessI;
struct SFactPosition;

// "ItemNumber": the current item's index plus one.
class CItemNumberToken : public CLngTokenI
{
  public:
    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;
};

// "StopName": the current stop's name; nothing without a current stop.
class CLngTokenStopName : public CLngTextTokenBase
{
  public:
    explicit CLngTokenStopName(CMyUnkPtr<CLngTokenResultCache> cache) noexcept;

    bool GetText(const CLngGenerationContext* context, const char16_t*& text) override;
};

// "StopSide": the "SideRight" text for curb approach 1, the "SideLeft" text for 2, nothing
// otherwise or without a current stop.
class CStopSideToken : public CLngTokenI
{
  public:
    CStopSideToken(CMyUnkPtr<CLngTokenI> left,
                   CMyUnkPtr<CLngTokenI> right,
                   CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CStopSideToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenI> m_left;
    CMyUnkPtr<CLngTokenI> m_right;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "Connection": the first non-empty text of the listed attributes at the element of the next
// item's position.
class CConnectionToken : public CLngTextTokenBase
{
  public:
    // Binds the attributes named in names (separated by runs of ',' and ' ') that the network
    // knows, in order; unknown names are skipped. Throws std::bad_alloc.
    CConnectionToken(CMyUnkPtr<CDirectionsNetworkI> network,
                     const char16_t* names,
                     CMyUnkPtr<CLngTokenResultCache> cache);
    ~CConnectionToken() override;

    std::uint32_t GetAttributeCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_attributes.GetSize());
    }

    // Throws std::runtime_error "User erro." when the next item's position cannot be had.
    bool GetText(const CLngGenerationContext* context, const char16_t*& text) override;

  private:
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyArray<std::uint32_t> m_attributes;
};

// "Restriction": the name of the network attribute whose index the item's value
// "VIOLATED_RESTRICITON" holds; nothing when the item has no such value or the network no such
// attribute.
class CRestrictionToken : public CLngTokenI
{
  public:
    CRestrictionToken(CMyUnkPtr<CDirectionsNetworkI> network,
                      CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CRestrictionToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// The occurrence of fact at position p: the first one found on p's element that lies at p, where
// (i, 1.0) and (i + 1, 0.0) are one position; false when none does.
bool FindFactAtPosition(CFactsAccessI& facts,
                        std::uint32_t fact,
                        const SPathPosition& p,
                        SFactPosition& occurrence);

// "StreetSide": the side (1 right, 2 left) of a "LeftStreetSide" occurrence at the item's
// position, else of a "RightStreetSide" one; nothing when neither occurs there or the occurrence
// holds no side.
class CStreetSideToken : public CLngTokenI
{
  public:
    CStreetSideToken(CMyUnkPtr<CFactsAccessI> facts,
                     std::uint32_t leftFact,
                     std::uint32_t rightFact,
                     CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CStreetSideToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CFactsAccessI> m_facts;
    std::uint32_t m_left;
    std::uint32_t m_right;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};
