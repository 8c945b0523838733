/*
 * Builds the time-related tokens a text can name, one creator for each name, all with the
 * signature the token tables expect. The creators keep no state: each reads the creation record,
 * makes one token and assigns it last, so a throwing step leaves the caller's pointer as it was.
 * Two local templates carry the shared work of the duration tokens, so those creators differ just
 * in the token class and the value kind they pass. Duration tokens take a format from the style's
 * definition before anything else, which makes that definition a requirement for them.
 */
#include "factory/CLngTimeTokenCreators.h"

#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/CDirStopI.h"
#include "tokens/CLngTimeTokens.h"
#include "tokens/CLngTokenColl.h"

#include <cstdint>

namespace
{

// A duration token over the network's "TIME", which may be missing.
template <class Token>
void CreateNetworkDuration(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    // The format comes first because this step throws when the record has no definition; no token
    // is made then.
    CMyUnkPtr<CLngTokenI> format;
    GetDurationFormat(data, format);
    std::uint32_t time = 0;
    // Zero is also a valid attribute index, so the flag travels beside it: found 0 with time 0
    // means no such attribute, found 1 with time 0 means the first one. A missing attribute
    // therefore doesn't fail the text here.
    const std::uint32_t found = FindNetworkAttribute(data, u"TIME", time) ? 1u : 0u;
    token = MakeMyUnk<Token>(format, data.cache, data.context->network, found, time);
}

// The stop counterpart needs no network attribute: kind tells the token which of the stop's
// durations to show, and the format is required just as above.
template <class Token>
void CreateStopDuration(const CLngTokenCreateData& data,
                        std::uint32_t kind,
                        CMyUnkPtr<CLngTokenI>& token)
{
    CMyUnkPtr<CLngTokenI> format;
    GetDurationFormat(data, format);
    token = MakeMyUnk<Token>(format, data.cache, kind);
}

} // namespace

void CreateTotalTimeSpan(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateNetworkDuration<CTotalTimeToken>(data, token);
}

void CreateItemTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateNetworkDuration<CItemTimeToken>(data, token);
}

void CreateTravelTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateNetworkDuration<CTravelTimeToken>(data, token);
}

// The four stop creators share one token class and differ in the kind alone; a new stop duration
// needs a new kind, not a new class.
void CreateStopStayTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateStopDuration<CStopDurationToken>(data, kStopValueService, token);
}

void CreateStopWaitTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateStopDuration<CStopDurationToken>(data, kStopValueWait, token);
}

void CreateStopViolationTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateStopDuration<CStopDurationToken>(data, kStopValueViolation, token);
}

void CreateStopFullTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateStopDuration<CStopDurationToken>(data, kStopValueStay, token);
}

// Takes the same kinds as the single-stop creators, but with the token class for totals.
void CreateTotalStopStayTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateStopDuration<CTotalStopDurationToken>(data, kStopValueService, token);
}

void CreateTotalStopWaitTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateStopDuration<CTotalStopDurationToken>(data, kStopValueWait, token);
}

void CreateTotalStopViolationTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateStopDuration<CTotalStopDurationToken>(data, kStopValueViolation, token);
}

void CreateTotalStopFullTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CreateStopDuration<CTotalStopDurationToken>(data, kStopValueStay, token);
}

// Passes the definition as it stands, empty when the style has none, together with the factory
// that can compile further texts. No duration format is asked for, so a missing definition doesn't
// throw here.
void CreateArriveTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CArriveTimeToken>(data.definition, data.tokenFactory, data.cache);
}

void CreateDepartTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CDepartTimeToken>(data.definition, data.tokenFactory, data.cache);
}

// The last argument picks the end of the window: 0 for the start, 1 for the end. The ETA and
// timestamp pairs below follow the same rule.
void CreateStopTimeWindowStart(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CStopTimeWindowToken>(data.cache, 0u);
}

void CreateStopTimeWindowEnd(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CStopTimeWindowToken>(data.cache, 1u);
}

void CreateStopArrival(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    // Numbers never enter the collection, so just the other arguments count: two tokens and a
    // number pass, one token and a number fail. The pointer is tested first because a reference
    // without arguments has no collection at all.
    EnsureImplemented(data.arguments && data.arguments->GetCount() == 2);
    token = MakeMyUnk<CStopArrivalToken>(data.arguments, data.cache);
}

void CreateTotalETAStart(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CTotalETAToken>(data.definition, data.tokenFactory, data.cache, 0u);
}

void CreateTotalETAEnd(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CTotalETAToken>(data.definition, data.tokenFactory, data.cache, 1u);
}

void CreateTotalTimeStart(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CTotalTimestampToken>(data.cache, 0u);
}

void CreateTotalTimeEnd(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CTotalTimestampToken>(data.cache, 1u);
}

// Reads nothing from the record, so arguments and a definition given with the name have no effect.
void CreateDayNumber(const CLngTokenCreateData&, CMyUnkPtr<CLngTokenI>& token)
{
    token = MakeMyUnk<CDayNumberToken>();
}

// Needs the duration format but no network, unlike the travel durations.
void CreateRestDuration(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CMyUnkPtr<CLngTokenI> format;
    GetDurationFormat(data, format);
    token = MakeMyUnk<CRestDurationToken>(format, data.cache);
}

void CreateTZChange(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token)
{
    CMyUnkPtr<CLngTokenI> format;
    GetDurationFormat(data, format);
    std::uint32_t shift = 0;
    // As with "TIME", the flag keeps a missing attribute apart from one at index 0.
    const std::uint32_t found = FindNetworkAttribute(data, u"UTC_SHIFT", shift) ? 1u : 0u;
    token = MakeMyUnk<CLngTokenTZChange>(data.context->network, found, shift, format, data.cache);
}
