/*
 * Builds the direction, fork, select, junction, landmark and origin tokens that the built-in and
 * select tables name. Creators that need a definition first call DefinitionFactory, which checks
 * the definition, factory and context together, and then pass the pieces to the token's
 * constructor. The others check only what they use. The network may be empty here, since it is
 * handed to the token without a test.
 */
#include "factory/SelectAndPlaceCreators.h"

#include "config/CDirConfigTokenI.h"
#include "config/CNamesSetupI.h"
#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "factory/CLngTokenCreateData.h"
#include "generator/CFactsAccessI.h"
#include "route/CDirectionsNetworkI.h"
#include "tokens/CImpactParamsProvider.h"
#include "tokens/CJunctionTokens.h"
#include "tokens/CLandmarkTokens.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/COriginPositionToken.h"
#include "tokens/CSectorTokens.h"
#include "tokens/CSelectTokens.h"

namespace
{

// The token factory face of a record that comes with its definition ("Not implemented" when the
// reference names no definition).
CLngTokenFactoryI& DefinitionFactory(const CLngTokenCreateData& data)
{
    // The context is checked here too, although only the factory is returned, so that callers can
    // go on to read the context without a check of their own.
    EnsureImplemented(data.definition && data.tokenFactory != nullptr && data.context != nullptr);
    return *data.tokenFactory;
}

// Only the context is required; an empty network pointer is returned as it is. The creators in the
// route group use a stricter helper that refuses it.
const CMyUnkPtr<CDirectionsNetworkI>& Network(const CLngTokenCreateData& data)
{
    EnsureImplemented(data.context != nullptr);
    return data.context->network;
}

} // namespace

void CreateAzimuthToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    // This call must stay ahead of the constructor: its check covers the definition and factory
    // used in the argument list.
    CLngTokenFactoryI& factory = DefinitionFactory(data);
    token = MakeMyUnk<CWorldPartToken>(data.definition, Network(data), data.namesSetup.Get(),
                                       factory, data.cache);
}

void CreateCrossNamesToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CLngTokenFactoryI& factory = DefinitionFactory(data);
    // The route is read from the caller record of each text, not the factory's path.
    token = MakeMyUnk<CCrossNamesToken>(data.definition, factory, data.cache, Network(data),
                                        data.namesSetup.Get());
}

// Serves two tables: the cacheable built-in row "ForkAction" and the select row for eTFTForkSide.
// A change here affects both ways of reaching the token.
void CreateForkActionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CLngTokenFactoryI& factory = DefinitionFactory(data);
    token = MakeMyUnk<CForkActionToken>(data.definition, factory, data.cache, Network(data),
                                        data.namesSetup);
}

void CreateExitNumberToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    // Needed although Network checks the context too: the order in which constructor arguments are
    // evaluated is not fixed, so data.context->facts could be read before Network runs.
    EnsureImplemented(data.context != nullptr);
    token = MakeMyUnk<CExitNumberToken>(data.context->facts, Network(data), data.cache);
}

void CreateLandmarkNameToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CLandmarkNameToken>(data.cache, Network(data));
}

void CreateLandmarkPrepositionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CLandmarkPrepositionToken>(data.cache, Network(data));
}

void CreateIntersectionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    // The null test must come before GetCount. A missing collection and an empty one are both
    // refused, so the token starts with at least one argument.
    EnsureImplemented(data.arguments && data.arguments->GetCount() > 0);
    token = MakeMyUnk<CIntersectionToken>(data.arguments);
}

// Uses the fixed kDoorOriginSetting in place of one read from a definition, so no definition or
// context is needed. Arguments are passed on even when there are none.
void CreateDoorToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<COriginPositionToken>(kDoorOriginSetting, data.arguments);
}

void CreateTurnActionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CLngTokenFactoryI& factory = DefinitionFactory(data);
    token = MakeMyUnk<CTurnActionToken>(data.definition, Network(data), factory, data.cache);
}

void CreateLandmarkPositionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CLngTokenFactoryI& factory = DefinitionFactory(data);
    token = MakeMyUnk<CLandmarkPositionToken>(data.definition, factory, data.cache);
}

// The one select creator for a value class that also passes the network; the landmark position,
// door transition and elevation course creators need just the definition, the factory and the
// cache.
void CreateRoadClassToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CLngTokenFactoryI& factory = DefinitionFactory(data);
    token = MakeMyUnk<CRoadClassToken>(data.definition, factory, data.cache, Network(data));
}

void CreateDoorTransitionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CLngTokenFactoryI& factory = DefinitionFactory(data);
    token = MakeMyUnk<CDoorTransitionToken>(data.definition, factory, data.cache);
}

void CreateElevationCourseToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CLngTokenFactoryI& factory = DefinitionFactory(data);
    token = MakeMyUnk<CElevationCourseToken>(data.definition, factory, data.cache);
}

// Makes the same token type as CreateDoorToken, but with a setting read from the definition. It
// does not use DefinitionFactory because no token factory is involved, so a record without one is
// accepted.
void CreateOriginPositionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    EnsureImplemented(data.definition && data.context != nullptr);
    // Starts from kNoOriginSetting so that the setting has a defined value before ReadOrigin is
    // given it to fill in.
    SOriginSetting setting = kNoOriginSetting;
    CImpactParamsProvider::ReadOrigin(data.definition, data.context->identifiers, setting);
    token = MakeMyUnk<COriginPositionToken>(setting, data.arguments);
}
