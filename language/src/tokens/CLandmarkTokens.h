#pragma once

// The name and the preposition of the landmark a landmark item speaks of ("LandmarkName",
// "LandmarkPreposition"): read from the network's landmark attributes at the landmark's element,
// or from the route's text list for landmarks found in other sources.

#include "core/CMyUnkPtr.h"
#include "tokens/CLngTextTokenBase.h"

#include <cstdint>

class CDirectionsNetworkI;
class CRecognitionDataI;
class CRouteItemI;

// What both landmark tokens read: the item's code and recognition data.
class CLandmarkTokenBase : public CLngTextTokenBase
{
  protected:
    // Throws "User erro." when the network lacks either attribute.
    CLandmarkTokenBase(CMyUnkPtr<CLngTokenResultCache> cache,
                       CMyUnkPtr<CDirectionsNetworkI> network,
                       const char16_t* guidanceAttribute,
                       const char16_t* passageAttribute);
    ~CLandmarkTokenBase() override;

    // The current item of the context with its code; "User erro." when it cannot be read.
    static CMyUnkPtr<CRouteItemI> ReadItem(const CLngGenerationContext* context,
                                           std::uint32_t& code);
    // The item's recognition attribute id; "User erro." when the item has no recognition data or
    // the data lacks the attribute.
    static std::uint32_t RequireAttribute(CRouteItemI& item, std::uint32_t id);
    // The network's text of a guidance landmark (code 33) at its element, or entry i of the
    // passage landmarks (code 32) at theirs; false when the passage list has no entry i. "User
    // erro." when the element or the index is missing.
    bool ReadNetworkText(CRouteItemI& item, std::uint32_t code, const char16_t*& text);

    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_guidance = 0xFFFFFFFFu;
    std::uint32_t m_passage = 0xFFFFFFFFu;
};

class CLandmarkNameToken : public CLandmarkTokenBase
{
  public:
    CLandmarkNameToken(CMyUnkPtr<CLngTokenResultCache> cache,
                       CMyUnkPtr<CDirectionsNetworkI> network);

    // The landmark's name; for landmarks of other sources entry i (attribute 27) of the caller's
    // text list, none when i is not below its count.
    bool GetText(const CLngGenerationContext* context, const char16_t*& text) override;
};

class CLandmarkPrepositionToken : public CLandmarkTokenBase
{
  public:
    CLandmarkPrepositionToken(CMyUnkPtr<CLngTokenResultCache> cache,
                              CMyUnkPtr<CDirectionsNetworkI> network);

    // The landmark's preposition; "NEAR" for a guidance landmark without one (and code 31), "BY"
    // for a passage landmark without one (and code 30); none for other codes.
    bool GetText(const CLngGenerationContext* context, const char16_t*& text) override;
};
