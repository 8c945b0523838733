/*
 * Maps token names and kinds to the functions that build them, and builds the argument-driven
 * tokens and the measure formats itself. Two constant tables, one keyed by name and one by a pair
 * of codes, leave here as a single SLngTokenTables. Each creator defined here reads a
 * CLngTokenCreateData record and assigns the token as its last step, so a refused record leaves
 * the caller's token as it was. The length creators call back for GetDistanceFormat and
 * FindNetworkAttribute, which work on the same record.
 */
#include "config/CDirConfigTokenI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "factory/CLngTimeTokenCreators.h"
#include "factory/CLngTokenCreateData.h"
#include "factory/RouteTokenCreators.h"
#include "factory/SelectAndPlaceCreators.h"
#include "language/CMeasureFormaterFactory.h"
#include "measures/CMeasureFormatTokens.h"
#include "route/CDirectionsNetworkI.h"
#include "tokens/CLngBuiltinTokens.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace
{

// A record without an argument collection counts as having zero arguments, so one test covers both
// a missing and an empty list.
std::uint32_t ArgumentCount(const CLngTokenCreateData& data) noexcept
{
    return data.arguments ? data.arguments->GetCount() : 0u;
}

// The token is given the reference's own argument collection, so it suits that one reference only;
// the row of this name therefore has 0 in its first column.
void CreateSelect(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    if (ArgumentCount(data) == 0)
        ThrowNotImplemented();
    token = MakeMyUnk<CLngTokenVariant>(data.arguments, data.cache);
}

void CreateFirstUpper(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    if (ArgumentCount(data) == 0)
        ThrowNotImplemented();
    token = MakeMyUnk<CLngTokenUpperFirst>(data.arguments);
}

// Works from the record's numeric part and ignores the argument collection: a numeric value of 2
// builds a token for parameter 2. Without a numeric part it throws.
void CreateString(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    if (!data.numeric)
        ThrowNotImplemented();
    token = MakeMyUnk<CLngTokenStringParam>(data.cache,
                                            static_cast<std::uint32_t>(data.numeric->GetValue()));
}

void CreateIsEmpty(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    const std::uint32_t count = ArgumentCount(data);
    // Two or three arguments pass; 0, 1 or 4 throw before a token is made.
    if (count != 2 && count != 3)
        ThrowNotImplemented();
    token = MakeMyUnk<CLngTokenIsEmpty>(data.arguments, data.cache);
}

// Takes nothing from the reference but the result cache, so one token can serve every reference
// and its row can be cacheable.
void CreateSign(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CLngTokenSign>(data.cache);
}

// Finds the format of the definition in the given list, building it on first use. The format store
// keeps what is built, so later references with the same definition and list take the early
// return. Throws when the record lacks a piece needed for building, even if the format already
// exists.
void GetMeasureFormat(const CLngTokenCreateData& data,
                      EMeasureFormatList list,
                      CMyUnkPtr<CLngTokenI>& format)
{
    EnsureImplemented(data.definition && data.context != nullptr &&
                      data.context->measureFormats && data.tokenFactory != nullptr &&
                      data.measureState != nullptr);
    CMeasureFormaterFactory& formats = *data.context->measureFormats;
    if (formats.FindFormat(data.definition, list, format))
        return;
    // The counter is sampled before building and compared afterwards. If it stands at 7 both
    // times, no token that reads the route was built or handed out for this format, so its text
    // depends on the value alone and the cache is told so. If it moved to 8, the format is left
    // unmarked. A record without a counter or a cache also leaves it unmarked.
    const std::uint32_t* reading = data.routeReadingTokens;
    const std::uint32_t readingBefore = reading != nullptr ? *reading : 0;
    // Any list other than eMFLDistance is built as a time span; the two callers below pass only
    // eMFLDistance and eMFLDuration.
    if (list == eMFLDistance)
        formats.CreateDistanceFormat(data.definition, *data.tokenFactory, *data.measureState,
                                     data.cache);
    else
        formats.CreateTimeSpanFormat(data.definition, *data.tokenFactory, *data.measureState,
                                     data.cache);
    // The create calls return nothing used here, so this second lookup both proves that the format
    // was stored and fetches it. It must come before the marking below, which dereferences format.
    EnsureImplemented(formats.FindFormat(data.definition, list, format));
    if (reading != nullptr && *reading == readingBefore && data.cache)
        data.cache->AddValueOnlyFormat(*format);
}

// The creators of the tokens that read the route join their rows as those tokens are built;
// until then the names resolve to nothing.
constexpr SLngBuiltinTokenRow kBuiltinTokens[] = {
    {0, u"Select", CreateSelect},
    {0, u"FirstUpper", CreateFirstUpper},
    {0, u"String", CreateString},
    {0, u"IsEmpty", CreateIsEmpty},
    {1, u"StopName", CreateStopNameToken},
    {1, u"Azimuth", CreateAzimuthToken},
    {1, u"Destination", CreateDestinationToken},
    {1, u"Branch", CreateBranchToken},
    {1, u"SignpostExit", CreateSignpostExitToken},
    {1, u"Connection", CreateConnectionToken},
    {1, u"StopSide", CreateStopSideToken},
    {1, u"CrossNames", CreateCrossNamesToken},
    {1, u"ExitNumber", CreateExitNumberToken},
    {1, u"ForkAction", CreateForkActionToken},
    {1, u"StreetSide", CreateStreetSideToken},
    {1, u"Restriction", CreateRestrictionToken},
    {1, u"EnterPoint", CreateEnterPointToken},
    {1, u"TotalLength", CreateTotalLengthToken},
    {1, u"ItemLength", CreateItemLengthToken},
    {1, u"StopLength", CreateStopLengthToken},
    {1, u"CumulativeDistance", CreateCumulativeDistanceToken},
    {1, u"TotalTimeSpan", CreateTotalTimeSpan},
    {1, u"ItemTime", CreateItemTime},
    {1, u"TravelTime", CreateTravelTime},
    {1, u"StopStayTime", CreateStopStayTime},
    {1, u"StopWaitTime", CreateStopWaitTime},
    {1, u"StopViolationTime", CreateStopViolationTime},
    {1, u"StopFullTime", CreateStopFullTime},
    {1, u"TotalStopStayTime", CreateTotalStopStayTime},
    {1, u"TotalStopWaitTime", CreateTotalStopWaitTime},
    {1, u"TotalStopViolationTime", CreateTotalStopViolationTime},
    {1, u"TotalStopFullTime", CreateTotalStopFullTime},
    {1, u"ArriveTime", CreateArriveTime},
    {1, u"DepartTime", CreateDepartTime},
    {1, u"StopTimeWindowStart", CreateStopTimeWindowStart},
    {1, u"StopTimeWindowEnd", CreateStopTimeWindowEnd},
    {0, u"StopArrival", CreateStopArrival},
    {1, u"TotalETAStart", CreateTotalETAStart},
    {1, u"TotalETAEnd", CreateTotalETAEnd},
    {1, u"TotalTimeStart", CreateTotalTimeStart},
    {1, u"TotalTimeEnd", CreateTotalTimeEnd},
    {1, u"DayNumber", CreateDayNumber},
    {1, u"RestDuration", CreateRestDuration},
    {1, u"TZChange", CreateTZChange},
    {1, u"Sign", CreateSign},
    {1, u"LandmarkName", CreateLandmarkNameToken},
    {1, u"LandmarkPreposition", CreateLandmarkPrepositionToken},
    {0, u"Intersection", CreateIntersectionToken},
    // Not cached: the token holds the arguments of the reference that built it, so a shared one
    // would answer a later reference with the first one's arguments.
    {0, u"Door", CreateDoorToken},
    {1, u"ItemNumber", CreateItemNumberToken},
};
// Adding or removing a row stops the build until this number is changed too, which catches a row
// lost by accident.
static_assert(std::size(kBuiltinTokens) == 50);

// Five rows share eTTSelect, so only the first two columns together tell the rows apart. There is
// no cache column as in the built-in table.
constexpr SLngSelectTokenRow kSelectTokens[] = {
    // Fork action, built as the built-in "ForkAction" but not cached through this table.
    {eTTSelect, eTFTForkSide, CreateForkActionToken},
    {eTTSector, eTFTTurnAngle, CreateTurnActionToken},
    {eTTSelect, eTFTLandmarkPosition, CreateLandmarkPositionToken},
    {eTTSelect, eTFTClassValue, CreateRoadClassToken},
    {eTTSelect, eTFTDoorTransition, CreateDoorTransitionToken},
    {eTTSelect, eTFTElevationCourse, CreateElevationCourseToken},
    {eTTPosition, 0, CreateOriginPositionToken},
};
static_assert(std::size(kSelectTokens) == 7);

// Holds pointers to the two arrays with their sizes. All three have static storage, so the
// reference handed out below outlives any factory that keeps it.
constexpr SLngTokenTables kTables{kBuiltinTokens, std::size(kBuiltinTokens), kSelectTokens,
                                  std::size(kSelectTokens)};

} // namespace

const SLngTokenTables& GetLngTokenTables() noexcept { return kTables; }

// Recognizes a creator by its function address, so it must be the very function the table row
// names. String, Intersection and Door answer false although they also use what the reference
// passes.
bool RearrangesArguments(LngTokenCreator creator) noexcept
{
    return creator == CreateSelect || creator == CreateFirstUpper || creator == CreateIsEmpty;
}

void GetDistanceFormat(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& format)
{
    GetMeasureFormat(data, eMFLDistance, format);
}

void GetDurationFormat(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& format)
{
    GetMeasureFormat(data, eMFLDuration, format);
}

// Returns false both when there is no network and when the network does not know the name; index
// is meaningful only on true. The context is dereferenced unchecked, so callers must have checked
// it first, as the length creators do by way of GetDistanceFormat.
bool FindNetworkAttribute(const CLngTokenCreateData& data,
                          const char16_t* name,
                          std::uint32_t& index)
{
    return data.context->network && data.context->network->FindAttribute(name, index);
}
