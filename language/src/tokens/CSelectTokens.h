#pragma once

// Select tokens: a style's Token definition of cases (enumerated values, each naming a string and
// optionally a maneuver type) turns one value of the item being written into one of those
// strings; the chosen case's maneuver type is handed back to the item.

#include "core/CMyHashTable.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "tokens/TokenItemAccess.h"

#include <cstdint>

class CDirConfigSwitchI;
class CForkRecognize;
class CNamesSetupI;
class CDirConfigTokenI;
class CDirectionsNetworkI;
class CLngTokenFactoryI;
class CLngTokenResultCache;

class CSelectTokenBase : public CLngTokenI
{
  public:
    // The text of the case of the item's value (GetValue; 0xFFFFFFFF when it gives none), after
    // handing the case's maneuver type back to the item; the empty result when no case has the
    // value.
    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

    // The item's value; false, value untouched, when it has none.
    virtual bool GetValue(const CLngGenerationContext* context, std::uint32_t& value) = 0;

  protected:
    // Builds the token of every case's string. Throws "Not implemented" for a definition without
    // cases, or when a case's string is unknown or does not compile.
    CSelectTokenBase(const CMyUnkPtr<CDirConfigTokenI>& definition,
                     CLngTokenFactoryI& factory,
                     CMyUnkPtr<CLngTokenResultCache> cache);
    ~CSelectTokenBase() override;

    // Throws "User erro." unless the definition's feed type is feed.
    static void CheckFeedType(const CMyUnkPtr<CDirConfigTokenI>& definition, std::uint32_t feed);

  private:
    void LoadCases(CLngTokenFactoryI& factory);

    CMyHashTable<CMyUnkPtr<CLngTokenI>> m_cases{10, 0.9};
    CMyUnkPtr<CLngTokenResultCache> m_cache;
    CMyUnkPtr<CDirConfigSwitchI> m_switch;
};

// The side of a fork the route takes: the item's stored fork side, else the fork-side decision at
// the junction before the item's element (on a network with TURNANGLE). Under a custom origin (a
// fork that conflict resolution merged into an item that begins before it) the side of that
// origin's part: its stored side, else the fork recognizer's decision at the junction where the
// merged result began.
class CForkActionToken : public CSelectTokenBase
{
  public:
    CForkActionToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                     CLngTokenFactoryI& factory,
                     CMyUnkPtr<CLngTokenResultCache> cache,
                     const CMyUnkPtr<CDirectionsNetworkI>& network,
                     const CMyUnkPtr<CNamesSetupI>& namesSetup);
    ~CForkActionToken() override;

    bool GetValue(const CLngGenerationContext* context, std::uint32_t& value) override;

  private:
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    // The side at the junction where a merged fork began.
    bool GetPartValue(CRouteItemI& item, std::uint32_t part, std::uint32_t& value);

    CMyUnkPtr<CNamesSetupI> m_namesSetup;
    CMyUnkPtr<CForkRecognize> m_forks;
    // The fork recognizer's own decision (its options), made on first use.
    CMyUnkPtr<CForkRecognize> m_recognizerForks;
    std::uint32_t m_turnAngle = 0xFFFFFFFFu;
    std::uint32_t m_forksFound = 0;
};

// The road class of the item's recognition, on a network with ROADGROUP; at a custom origin (a
// later turn of an item of several) the class the origin's part records (the second of two
// flights said as one item), else that of the road there.
class CRoadClassToken : public CSelectTokenBase
{
  public:
    CRoadClassToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                    CLngTokenFactoryI& factory,
                    CMyUnkPtr<CLngTokenResultCache> cache,
                    const CMyUnkPtr<CDirectionsNetworkI>& network);
    ~CRoadClassToken() override;

    bool GetValue(const CLngGenerationContext* context, std::uint32_t& value) override;

  private:
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_roadGroup = 0xFFFFFFFFu;
    std::uint32_t m_roadGroupFound = 0;
};

// A select token whose value is one attribute of the item's recognition data.
class CRecognitionSelectToken : public CSelectTokenBase
{
  public:
    bool GetValue(const CLngGenerationContext* context, std::uint32_t& value) override;

  protected:
    // attribute: the recognition attribute read; unreadable: what an unreadable item (or
    // recognition data, when dataRequired) throws; ofOrigin: in a custom origin's context the
    // attribute is read from the origin's part where that holds it (LevelValueOf).
    CRecognitionSelectToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                            CLngTokenFactoryI& factory,
                            CMyUnkPtr<CLngTokenResultCache> cache,
                            std::uint32_t attribute,
                            detail::ETokenFailure unreadable,
                            bool dataRequired,
                            bool ofOrigin = false);
    ~CRecognitionSelectToken() override;

  private:
    std::uint32_t m_attribute;
    detail::ETokenFailure m_unreadable;
    bool m_dataRequired;
    bool m_ofOrigin;
};

// Entering, leaving or passing a door.
class CDoorTransitionToken : public CRecognitionSelectToken
{
  public:
    CDoorTransitionToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                         CLngTokenFactoryI& factory,
                         CMyUnkPtr<CLngTokenResultCache> cache);
};

// Going up or down.
class CElevationCourseToken : public CRecognitionSelectToken
{
  public:
    CElevationCourseToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                          CLngTokenFactoryI& factory,
                          CMyUnkPtr<CLngTokenResultCache> cache);
};

// Where a landmark lies beside the route.
class CLandmarkPositionToken : public CRecognitionSelectToken
{
  public:
    CLandmarkPositionToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                           CLngTokenFactoryI& factory,
                           CMyUnkPtr<CLngTokenResultCache> cache);
};
