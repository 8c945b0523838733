/*
 * Builds the tokens for lengths, stops, signposts and other route facts from a CLngTokenCreateData
 * record. The creators share one signature so that the built-in table can list them by name. Small
 * helpers fetch the context, the network and required resource strings, and throw when one is
 * absent, so a token is made only once its inputs are there. A missing part of the record ends in
 * the "Not implemented" check, while a gap in the configuration, such as a missing resource or
 * attribute, ends in "User erro.".
 */
#include "factory/RouteTokenCreators.h"

#include "config/CDirConfigTokenI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/CFactsAccessI.h"
#include "language/CLngTokenFactoryContext.h"
#include "route/CDirectionsNetworkI.h"
#include "tokens/CDistanceTokens.h"
#include "tokens/CEnterPointToken.h"
#include "tokens/CSignpostTokens.h"
#include "tokens/CStopItemTokens.h"
#include "tokens/GetResourceToken.h"

#include <cstdint>
#include <stdexcept>

namespace
{

constexpr std::uint32_t kParamIndirectAttributes = 102;
constexpr std::uint32_t kResourceSideLeft = 6;
constexpr std::uint32_t kResourceSideRight = 7;

[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

const CLngTokenFactoryContext& Context(const CLngTokenCreateData& data)
{
    EnsureImplemented(data.context != nullptr);
    return *data.context;
}

// Unlike the helper of the same name beside the sector and select creators, this one also refuses
// an empty network pointer. The reference points into the context, so nothing is copied here.
const CMyUnkPtr<CDirectionsNetworkI>& Network(const CLngTokenCreateData& data)
{
    const CMyUnkPtr<CDirectionsNetworkI>& network = Context(data).network;
    EnsureImplemented(static_cast<bool>(network));
    return network;
}

// The token of the definition's resource of key: "User erro." when the definition names none or
// the language has no such string.
CMyUnkPtr<CLngTokenI> RequiredResourceToken(const CLngTokenCreateData& data, std::uint32_t key)
{
    CMyUnkPtr<CLngTokenI> token;
    EnsureImplemented(data.tokenFactory != nullptr);
    // A failed lookup and a successful one that yields an empty token are treated alike, so the
    // caller gets a usable token or an exception. The definition is passed on unchecked;
    // CreateStopSideToken checks it before calling.
    if (!GetResourceToken(key, data.definition, *data.tokenFactory, token) || !token)
        ThrowUserError();
    return token;
}

// A LENGTH sum token: the distance format, then "LENGTH" ("User erro." without it).
template <class Token>
void CreateLengthSumToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CMyUnkPtr<CLngTokenI> format;
    // The format comes first because GetDistanceFormat also checks the context, which
    // FindNetworkAttribute then dereferences.
    GetDistanceFormat(data, format);
    std::uint32_t length = 0;
    // An absent network makes this lookup return false, so it is reported as "User erro." here and
    // the check inside Network is not reached.
    if (!FindNetworkAttribute(data, u"LENGTH", length))
        ThrowUserError();
    token =
        MakeMyUnk<Token>(format, Context(data).smallestDistance, Network(data), length, data.cache);
}

} // namespace

void CreateStopNameToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CLngTokenStopName>(data.cache);
}

// Checks run in the order definition, network, parameter. A zero result from GetParam means there
// are no attribute names to work with, and is refused instead of building a token with a null
// text.
void CreateConnectionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    EnsureImplemented(static_cast<bool>(data.definition));
    const CMyUnkPtr<CDirectionsNetworkI>& network = Network(data);
    const char16_t* names = nullptr;
    if (data.definition->GetParam(kParamIndirectAttributes, names) == 0)
        ThrowUserError();
    token = MakeMyUnk<CConnectionToken>(network, names, data.cache);
}

void CreateStopSideToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    EnsureImplemented(static_cast<bool>(data.definition));
    // Both side texts are resolved now, left (key 6) before right (key 7), so a definition with
    // only one of them fails while the token is built and not when text is generated.
    CMyUnkPtr<CLngTokenI> left = RequiredResourceToken(data, kResourceSideLeft);
    CMyUnkPtr<CLngTokenI> right = RequiredResourceToken(data, kResourceSideRight);
    token = MakeMyUnk<CStopSideToken>(left, right, data.cache);
}

void CreateStreetSideToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    const CMyUnkPtr<CFactsAccessI>& facts = Context(data).facts;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    // The fact names are turned into indices once, here, and the token gets the numbers. The &&
    // chain stops at the first failure: without facts neither name is looked up, and if the left
    // one is unknown the right one is not tried.
    EnsureImplemented(facts && facts->GetFactIndex(u"LeftStreetSide", left) &&
                      facts->GetFactIndex(u"RightStreetSide", right));
    token = MakeMyUnk<CStreetSideToken>(facts, left, right, data.cache);
}

void CreateRestrictionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CRestrictionToken>(Network(data), data.cache);
}

void CreateTotalLengthToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateLengthSumToken<CTotalDistanceToken>(data, token);
}

void CreateItemLengthToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateLengthSumToken<CItemDistanceToken>(data, token);
}

// Needs the smallest distance but neither the network nor the LENGTH attribute, so it does not go
// through CreateLengthSumToken.
void CreateStopLengthToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CMyUnkPtr<CLngTokenI> format;
    GetDistanceFormat(data, format);
    token = MakeMyUnk<CStopDistanceToken>(format, Context(data).smallestDistance, data.cache);
}

// Takes only the format and the cache; the smallest distance that the other length tokens receive
// is not passed on.
void CreateCumulativeDistanceToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CMyUnkPtr<CLngTokenI> format;
    GetDistanceFormat(data, format);
    token = MakeMyUnk<CCumulativeDistanceToken>(format, data.cache);
}

// Reads nothing from the record, so it has no precondition, and the token is the same whichever
// reference asks for it.
void CreateItemNumberToken(const CLngTokenCreateData&, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CItemNumberToken>();
}

void CreateDestinationToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    // The token factory is checked as well because it is dereferenced in the constructor call
    // below; the context and the network are checked by their helpers while the arguments are
    // evaluated.
    EnsureImplemented(data.definition && data.tokenFactory != nullptr);
    token = MakeMyUnk<CDestinationToken>(data.definition, Context(data).dataSources.Get(),
                                         Network(data), *data.tokenFactory, data.cache);
}

void CreateBranchToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    EnsureImplemented(data.definition && data.tokenFactory != nullptr);
    token = MakeMyUnk<CBranchToken>(data.definition, Context(data).dataSources.Get(), Network(data),
                                    *data.tokenFactory, data.cache);
}

// No token factory is handed over, so only the definition is checked here, and a record without a
// factory is still accepted.
void CreateSignpostExitToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    EnsureImplemented(static_cast<bool>(data.definition));
    token = MakeMyUnk<CSPExitToken>(data.definition, Context(data).dataSources.Get(), Network(data),
                                    data.cache);
}

void CreateEnterPointToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    EnsureImplemented(static_cast<bool>(data.definition));
    token = MakeMyUnk<CEnterPointToken>(data.definition, Context(data).dataSources, Network(data),
                                        data.cache);
}
