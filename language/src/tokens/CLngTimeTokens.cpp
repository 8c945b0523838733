/*
 * Produces the clock times, dates, day numbers and durations of a trip, its stops and its route
 * items. The data comes from the SDirOutputRecord in the context's callerData. Derived classes
 * supply a time through GetTime or seconds through GetDuration, and the Generate of their base
 * turns it into text. Clock texts need a trip plan with a known start time; durations are given to
 * a format token in a copied context. Dates and their differences are counted in days and
 * converted to seconds for the format. Missing data usually gives the empty result, but an
 * unreadable current item throws.
 */
#include "tokens/CLngTimeTokens.h"

#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopI.h"
#include "generator/CRecognitionDataI.h"
#include "generator/CRouteItemI.h"
#include "generator/CTripPlan.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RouteItems.h"
#include "generator/SDirOutputRecord.h"
#include "language/CLngGenerationContext.h"
#include "language/MeasureUnits.h"
#include "platform/win/Nls.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathI.h"
#include "route/RouteMeasures.h"
#include "tokens/CImpactPosCalc.h"
#include "tokens/GetResourceToken.h"

#include <cmath>
#include <stdexcept>
#include <unicode/uloc.h>
#include <utility>

namespace
{

// Unit codes of the units table.
constexpr std::uint32_t kUnitSeconds = 20;
constexpr std::uint32_t kUnitDays = 23;
// Buffers of the national-language texts.
constexpr int kClockTextUnits = 260;
// Half a minute: the minute shown is the nearest one.
constexpr double kHalfMinute = 1.0 / 2880.0;
// Dates before this year are times of day and are shown without date.
constexpr std::uint32_t kFirstDatedYear = 1901;

// A null context and null callerData both come back as null, so callers need only one test.
const SDirOutputRecord* CallerRecord(const CLngGenerationContext* context) noexcept
{
    return context != nullptr ? static_cast<const SDirOutputRecord*>(context->callerData) : nullptr;
}

// The trip plan of the record when its start time is known: clock times mean nothing otherwise.
const CTripPlan* TimedPlan(const SDirOutputRecord* record) noexcept
{
    if (record == nullptr || record->tripPlan == nullptr || record->tripPlan->startTimeKnown == 0)
        return nullptr;
    return record->tripPlan;
}

double DaysToSeconds(double days)
{
    double seconds = 0.0;
    // Half a day, 0.5, becomes 43200 seconds. A failed conversion throws instead of passing on the
    // initial 0.
    Ensure(ConvertMeasure(days, kUnitDays, kUnitSeconds, seconds));
    return seconds;
}

// The locale of clock texts: the thread's, else the user's.
LCID ClockLocale()
{
    ThreadLocaleRecord* record = nullptr;
    LCID lcid = 0;
    if (GetThreadLocaleRecordOnly(&record) && record != nullptr)
        lcid = uloc_getLCID(record->localeName);
    // An lcid of 0 means that the thread has no locale record or that ICU knows no identifier for
    // its name; both cases use the user's default.
    return lcid != 0 ? lcid : GetUserDefaultLCID();
}

// The calendar fields of a time, shifted by half a minute so that the minute shown is the nearest.
bool ClockFields(double time, SYSTEMTIME& clock)
{
    SCalendarFields fields{};
    // The shift is added before the time is split into fields, so a carry reaches every field:
    // 10:29:40 becomes 10:30:10 and is shown as 10:30, 10:29:20 stays at 10:29, and 23:59:45 moves
    // to the next day.
    if (!CalendarFromDate(time + kHalfMinute, &fields))
        return false;
    clock.wYear = static_cast<WORD>(fields.year);
    clock.wMonth = static_cast<WORD>(fields.month);
    // SYSTEMTIME counts weekdays from 0 for Sunday, hence the subtraction.
    clock.wDayOfWeek = static_cast<WORD>(fields.dayOfWeek - 1);
    clock.wDay = static_cast<WORD>(fields.day);
    clock.wHour = static_cast<WORD>(fields.hour);
    clock.wMinute = static_cast<WORD>(fields.minute);
    clock.wSecond = static_cast<WORD>(fields.second);
    clock.wMilliseconds = 0;
    return true;
}

// The current item; "Generic exception" when it cannot be read.
CMyUnkPtr<CRouteItemI> ReadCurrentItem(const SDirOutputRecord* record)
{
    CMyUnkPtr<CRouteItemI> item;
    // Each test guards the next, and the current index is read only once the item list is known to
    // exist.
    Ensure(record != nullptr && record->items != nullptr &&
           record->items->GetItem(record->items->GetCurrentIndex(), item) && item);
    return item;
}

} // namespace

// ---- CTimeBaseToken ----

CTimeBaseToken::CTimeBaseToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                               CLngTokenFactoryI* factory,
                               CMyUnkPtr<CLngTokenResultCache> cache)
    : m_cache(std::move(cache))
{
    // Without a usable format resource the evaluation is marked as done, so Generate never calls
    // EvaluateFormat with an empty m_formatToken.
    if (!definition || factory == nullptr ||
        !GetResourceToken(0, definition, *factory, m_formatToken))
        m_formatEvaluated = 1;
}

CTimeBaseToken::~CTimeBaseToken() = default;

void CTimeBaseToken::EvaluateFormat(const CLngGenerationContext* context)
{
    // Set before the format is generated, so the work is tried once per token. An empty format, or
    // one that throws, leaves m_customFormatPresent unset, and later calls use the locale's time
    // format. The context of the first call thus fixes the format for all later ones.
    m_formatEvaluated = 1;
    CMyUnkPtr<CLngTokenResultI> format;
    m_formatToken->Generate(context, format);
    if (!format || format->GetCount() == 0)
        return;
    CMyUnkPtr<CLngTokenTextI> piece;
    // Only the first piece of the generated format is used.
    format->GetItem(0, piece);
    m_customFormat.Assign(piece->GetText());
    m_customFormatPresent = 1;
}

void CTimeBaseToken::Generate(const CLngGenerationContext* context,
                              CMyUnkPtr<CLngTokenResultI>& result)
{
    // Evaluated on first use and not in the constructor, because generating the format needs a
    // context.
    if (m_formatEvaluated == 0)
        EvaluateFormat(context);
    CMyDateTime time;
    // A source without a time that is set has nothing to show.
    if (TimedPlan(CallerRecord(context)) == nullptr || !GetTime(context, time) || !time.IsValid())
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    if (m_customFormatPresent != 0)
    {
        // The time is formatted as stored; the half-minute shift belongs to ClockFields on the
        // path below.
        const CMyString text = time.Format(m_customFormat.GetText());
        MakeTextTokenResult(text.GetText(), result);
        return;
    }
    SYSTEMTIME clock{};
    char16_t buffer[kClockTextUnits] = {};
    // GetTimeFormatW returns 0 when it fails, and a time that cannot be split into fields never
    // reaches it. Both give the empty result, so no partial text gets out.
    if (!ClockFields(time.date, clock) || GetTimeFormatW(ClockLocale(), TIME_NOSECONDS, &clock,
                                                         nullptr, buffer, kClockTextUnits) == 0)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    MakeTextTokenResult(buffer, result);
}

// Takes the start of the current item, where CDepartTimeToken takes its end. The time may still be
// unset, since Generate tests IsValid afterwards.
bool CArriveTimeToken::GetTime(const CLngGenerationContext* context, CMyDateTime& time)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (record == nullptr || record->itemStartTime == nullptr)
        return false;
    time = *record->itemStartTime;
    return true;
}

bool CDepartTimeToken::GetTime(const CLngGenerationContext* context, CMyDateTime& time)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (record == nullptr || record->itemEndTime == nullptr)
        return false;
    time = *record->itemEndTime;
    return true;
}

namespace
{

// The arrival at the first stop.
bool FirstStopArrival(const SDirOutputRecord& record, CMyDateTime& time)
{
    const CTripPlan* plan = record.tripPlan;
    if (plan == nullptr || plan->stopRecords.IsEmpty())
        return false;
    time = plan->stopRecords[0].arrival;
    return true;
}

// The departure from the path's last stop.
bool LastStopDeparture(const SDirOutputRecord& record, CMyDateTime& time)
{
    const CTripPlan* plan = record.tripPlan;
    CMyUnkPtr<CDirStopsCollI> stops;
    if (plan == nullptr || record.path == nullptr || !record.path->GetStops(stops) || !stops)
        return false;
    const std::uint32_t count = stops->GetCount();
    // The path's stop count selects the plan's record, so 3 stops read record 2. A count of 0 is
    // refused first because count - 1 would wrap, and a plan with fewer records than the path has
    // stops gives no time.
    if (count == 0 || count - 1 >= static_cast<std::uint32_t>(plan->stopRecords.GetCount()))
        return false;
    const STripStopRecord& last = plan->stopRecords[static_cast<std::int32_t>(count - 1)];
    // The service time is a length in days added to the arrival: an arrival at 0.5 (noon) with a
    // service of 0.25 gives 0.75, or 18:00.
    time = CMyDateTime(last.arrival.date + last.service.date, CMyDateTime::valid);
    return true;
}

} // namespace

CTotalETAToken::CTotalETAToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                               CLngTokenFactoryI* factory,
                               CMyUnkPtr<CLngTokenResultCache> cache,
                               std::uint32_t end)
    : CTimeBaseToken(definition, factory, std::move(cache)), m_end(end)
{
}

bool CTotalETAToken::GetTime(const CLngGenerationContext* context, CMyDateTime& time)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (record == nullptr)
        return false;
    // An m_end of 0 selects the first arrival; any other value selects the last departure.
    return m_end == 0 ? FirstStopArrival(*record, time) : LastStopDeparture(*record, time);
}

// ---- CDateTimeBaseToken ----

CDateTimeBaseToken::CDateTimeBaseToken(CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_cache(std::move(cache))
{
}

CDateTimeBaseToken::~CDateTimeBaseToken() = default;

void CDateTimeBaseToken::Generate(const CLngGenerationContext* context,
                                  CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyDateTime time;
    SYSTEMTIME clock{};
    // ClockFields comes last because it needs a valid time. The fields it fills serve both the
    // date and the time text, so the two agree when the half minute crosses midnight.
    if (TimedPlan(CallerRecord(context)) == nullptr || !GetTime(context, time) || !time.IsValid() ||
        !ClockFields(time.date, clock))
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    const LCID locale = ClockLocale();
    char16_t buffer[kClockTextUnits] = {};
    int used = 0;
    if (clock.wYear >= kFirstDatedYear)
    {
        const int written =
            GetDateFormatW(locale, DATE_SHORTDATE, &clock, nullptr, buffer, kClockTextUnits);
        // A date that cannot be written leaves the time alone.
        if (written > 0 && written < kClockTextUnits)
        {
            // For "1/2/2024" written is 9: the null at index 8 becomes the space, index 9 gets the
            // new null, and the time text starts at index 9.
            used = written;
            buffer[used - 1] = u' ';
            buffer[used] = 0;
        }
    }
    // The time gets only the room the date left. If it fails, the date is dropped too, so a date
    // is never shown alone.
    if (GetTimeFormatW(locale, TIME_NOSECONDS, &clock, nullptr, buffer + used,
                       kClockTextUnits - used) == 0)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    MakeTextTokenResult(buffer, result);
}

CStopTimeWindowToken::CStopTimeWindowToken(CMyUnkPtr<CLngTokenResultCache> cache,
                                           std::uint32_t end) noexcept
    : CDateTimeBaseToken(std::move(cache)), m_end(end)
{
}

bool CStopTimeWindowToken::GetTime(const CLngGenerationContext* context, CMyDateTime& time)
{
    const SDirOutputRecord* record = CallerRecord(context);
    CMyDateTime start;
    CMyDateTime end;
    // The window is read into locals, so time is left untouched when there is no window.
    if (record == nullptr || record->currentStop == nullptr ||
        !record->currentStop->GetTimeWindow(start, end))
        return false;
    time = m_end == 0 ? start : end;
    return true;
}

CTotalTimestampToken::CTotalTimestampToken(CMyUnkPtr<CLngTokenResultCache> cache,
                                           std::uint32_t end) noexcept
    : CDateTimeBaseToken(std::move(cache)), m_end(end)
{
}

bool CTotalTimestampToken::GetTime(const CLngGenerationContext* context, CMyDateTime& time)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (record == nullptr ||
        !(m_end == 0 ? FirstStopArrival(*record, time) : LastStopDeparture(*record, time)))
        return false;
    SNullableDouble routeStart;
    // Only the presence of the optional value matters; routeStart itself is not used. When it is
    // present the whole days are removed, so 45000.75 becomes 0.75, a bare time of day, which the
    // year test in Generate shows without a date.
    if (record->path != nullptr && record->path->GetOptionalValue(routeStart))
        time = CMyDateTime(time.date - std::trunc(time.date), CMyDateTime::valid);
    return true;
}

// ---- CDayNumberToken ----

CDayNumberToken::CDayNumberToken() noexcept = default;
CDayNumberToken::~CDayNumberToken() = default;

void CDayNumberToken::Generate(const CLngGenerationContext* context,
                               CMyUnkPtr<CLngTokenResultI>& result)
{
    const SDirOutputRecord* record = CallerRecord(context);
    SPathPosition position;
    // ReadCurrentItem throws when the record or its items are missing, so record can be used below
    // without another test.
    ReadCurrentItem(record)->GetPosition(position);
    unsigned long day = 1;
    // Days count from 1, and a change exactly at the item's position already belongs to the new
    // day. With changes at positions A and B, an item between them is on day 2 and an item at B on
    // day 3. All changes are tested, so their order does not matter; without a plan the day is 1.
    if (record->tripPlan != nullptr)
        for (const SPathPosition& change : record->tripPlan->dayChanges)
            if (change <= position)
                ++day;
    CMyString text;
    text.Format(u"%lu", day);
    MakeTextTokenResult(text.GetText(), result);
}

// ---- CTimeSpanBaseToken ----

CTimeSpanBaseToken::CTimeSpanBaseToken(CMyUnkPtr<CLngTokenI> format,
                                       CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_format(std::move(format)), m_cache(std::move(cache))
{
}

CTimeSpanBaseToken::~CTimeSpanBaseToken() = default;

namespace
{

// The duration format generated for seconds, as a variable result.
void GenerateDuration(CLngTokenI& format,
                      CLngTokenResultCache& cache,
                      const CLngGenerationContext* context,
                      double seconds,
                      CMyUnkPtr<CLngTokenResultI>& result)
{
    CMyUnkPtr<CLngTokenResultI> formatted;
    // A text is found again by format token and seconds, so a repeated duration need not be
    // generated twice while the cache keeps it.
    if (!cache.FindMeasureText(format, seconds, formatted))
    {
        // The text is kept under the format and the seconds alone, so whatever else could change
        // it has to stay out of this copy: the string reader and the origin setting are cleared.
        // The context must not be null here; callers stop earlier when there is no caller record.
        // measureValue points at this call's parameter, so the copy must not outlive the call.
        CLngGenerationContext measure = *context;
        measure.measureValue = &seconds;
        measure.stringReader = nullptr;
        measure.originSetting = kNoOriginSetting;
        format.Generate(&measure, formatted);
        cache.KeepMeasureText(format, seconds, formatted);
    }
    cache.MakeVariableResult(formatted, result);
}

} // namespace

void CTimeSpanBaseToken::Generate(const CLngGenerationContext* context,
                                  CMyUnkPtr<CLngTokenResultI>& result)
{
    double seconds = 0.0;
    // False means that there is nothing to say. A true return with 0 seconds still generates a
    // text, so each GetDuration decides for itself whether zero is worth showing.
    if (!GetDuration(context, seconds))
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    GenerateDuration(*m_format, *m_cache, context, seconds, result);
}

CTimeSpanBaseNetworkToken::CTimeSpanBaseNetworkToken(CMyUnkPtr<CLngTokenI> format,
                                                     CMyUnkPtr<CLngTokenResultCache> cache,
                                                     CMyUnkPtr<CDirectionsNetworkI> network,
                                                     std::uint32_t timeFound,
                                                     std::uint32_t timeAttribute) noexcept
    : CTimeSpanBaseToken(std::move(format), std::move(cache)), m_network(std::move(network)),
      m_timeFound(timeFound), m_timeAttribute(timeAttribute)
{
}

CTimeSpanBaseNetworkToken::~CTimeSpanBaseNetworkToken() = default;

bool CTotalTimeToken::GetDuration(const CLngGenerationContext* context, double& seconds)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (m_timeFound == 0 || !m_network || record == nullptr || record->path == nullptr)
        return false;
    const std::uint32_t count = record->path->GetElementCount();
    // Guards the last index below: count - 1 would wrap for a path without elements.
    if (count == 0)
        return false;
    SItemValueCache* cache = record->timeCache;
    if (cache == nullptr)
        seconds = SumAttributeOverElements(*m_network, m_timeAttribute, 0, count - 1);
    else
    {
        // A separate flag marks the total as computed, so a total of 0 is kept as well and not
        // summed again at the next call.
        if (cache->totalComputed == 0)
        {
            cache->total = SumAttributeOverElements(*m_network, m_timeAttribute, 0, count - 1);
            cache->totalComputed = 1;
        }
        seconds = cache->total;
    }
    // A total of zero counts as no duration and gives the empty result.
    return seconds > 0.0;
}

bool CItemTimeToken::GetDuration(const CLngGenerationContext* context, double& seconds)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (m_timeFound == 0 || !m_network)
        return false;
    // This also ensures that record and its items exist, which the lines below rely on.
    const CMyUnkPtr<CRouteItemI> item = ReadCurrentItem(record);
    const std::uint32_t index = record->items->GetCurrentIndex();
    SItemValueCache* cache = record->timeCache;
    SItemValue* entry = nullptr;
    // An index beyond the cached entries leaves entry null; the time is then computed at each call
    // and stored nowhere.
    if (cache != nullptr && index < static_cast<std::uint32_t>(cache->items.GetCount()))
        entry = &cache->items[static_cast<std::int32_t>(index)];
    // A stored 0 is a valid entry and returns false, just as it did when it was first computed.
    if (entry != nullptr && entry->computed != 0)
    {
        seconds = entry->value;
        return seconds > 0.0;
    }
    SPathPosition begin;
    item->GetPosition(begin);
    SPathPosition end;
    // The item's time runs from its own position to that of the next item. A missing path or end
    // position throws, so no sum is made with an unset end.
    Ensure(record->path != nullptr &&
           FindNextItemPosition(record->path->GetElementCount(), *record->items, index, end));
    seconds = SumAttributeBetweenPositions(*m_network, m_timeAttribute, begin, end);
    if (entry != nullptr)
    {
        entry->value = seconds;
        entry->computed = 1;
    }
    return seconds > 0.0;
}

bool CTravelTimeToken::GetDuration(const CLngGenerationContext* context, double& seconds)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (m_timeFound == 0 || record == nullptr || record->tripPlan == nullptr)
        return false;
    const CTripPlan& plan = *record->tripPlan;
    if (plan.timeEntries.IsEmpty())
        return false;
    const std::int32_t dayChanges = plan.dayChanges.GetCount();
    CMyDateTime start;
    CMyDateTime startOffset;
    // With day changes the clock difference covers only the part after the last change, and each
    // change counts as one whole day. Without them it starts at the first entry's arrival.
    if (dayChanges > 0)
    {
        if (!plan.GetDepartureTime(plan.dayChanges[dayChanges - 1], start, startOffset))
            return false;
    }
    else
    {
        start = plan.timeEntries[0].arrival;
        startOffset = plan.timeEntries[0].utcOffset;
    }
    const STripTimeEntry& last = plan.timeEntries[plan.timeEntries.GetCount() - 1];
    // The end is the last arrival plus its dwell. From 0.375 to 0.625 with a dwell of 0.125 this
    // gives 0.375 days, or 32400 seconds; one day change before that start makes it 1.375 days.
    double days = last.arrival.date + last.dwell.date - start.date;
    double total = static_cast<double>(dayChanges) + days;
    // Clock times in different zones differ by more than the time passed, so the offsets are
    // balanced when both are known. Leaving at 9:00 with an offset of +1 hour and ending at 11:00
    // with offset 0 takes 2 + 1 = 3 hours.
    if (startOffset.IsValid() && last.utcOffset.IsValid())
    {
        days += startOffset.date - last.utcOffset.date;
        // The limit is tested on days before the day changes are added. Outside it the total is 0,
        // yet the method still returns true, so a duration of zero is generated.
        total = (days < -kMaxDaySpan || days > kMaxDaySpan)
                    ? 0.0
                    : static_cast<double>(dayChanges) + days;
    }
    seconds = DaysToSeconds(total);
    return true;
}

CStopDurationToken::CStopDurationToken(CMyUnkPtr<CLngTokenI> format,
                                       CMyUnkPtr<CLngTokenResultCache> cache,
                                       std::uint32_t kind) noexcept
    : CTimeSpanBaseToken(std::move(format), std::move(cache)), m_kind(kind)
{
}

bool CStopDurationToken::GetDuration(const CLngGenerationContext* context, double& seconds)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (record == nullptr || record->currentStop == nullptr)
        return false;
    // The stop's value is taken as seconds, and zero is still a duration here, unlike in
    // CTotalStopDurationToken.
    seconds = record->currentStop->GetValue(m_kind);
    return true;
}

CTotalStopDurationToken::CTotalStopDurationToken(CMyUnkPtr<CLngTokenI> format,
                                                 CMyUnkPtr<CLngTokenResultCache> cache,
                                                 std::uint32_t kind) noexcept
    : CTimeSpanBaseToken(std::move(format), std::move(cache)), m_kind(kind)
{
}

bool CTotalStopDurationToken::GetDuration(const CLngGenerationContext* context, double& seconds)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (record == nullptr || record->stops == nullptr)
        return false;
    seconds = 0.0;
    const std::uint32_t count = record->stops->GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirStopI> stop;
        // A stop that cannot be read is left out of the sum and does not fail the token: readable
        // stops of 600 and 300 still give 900.
        if (record->stops->GetItem(i, stop))
            seconds += stop->GetValue(m_kind);
    }
    return seconds > 0.0;
}

bool CRestDurationToken::GetDuration(const CLngGenerationContext* context, double& seconds)
{
    const SDirOutputRecord* record = CallerRecord(context);
    if (record == nullptr || record->parameters == nullptr)
        return false;
    // The parameter is in days, so 0.375 becomes 32400 seconds.
    seconds = DaysToSeconds(record->parameters->restDuration.date);
    return true;
}

// ---- CStopArrivalToken ----

CStopArrivalToken::CStopArrivalToken(CMyUnkPtr<CLngTokenColl> arguments,
                                     CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_arguments(std::move(arguments)), m_cache(std::move(cache))
{
}

CStopArrivalToken::~CStopArrivalToken() = default;

void CStopArrivalToken::Generate(const CLngGenerationContext* context,
                                 CMyUnkPtr<CLngTokenResultI>& result)
{
    const SDirOutputRecord* record = CallerRecord(context);
    CDirStopI* stop = record != nullptr ? record->currentStop : nullptr;
    // This start value lies beyond any real argument index, so a missing stop, or one with neither
    // condition, reaches the empty result through the same test that catches an argument left out
    // of the expression.
    std::uint32_t chosen = 0xFFFFFFFFu;
    // The violation is tested before the wait, so a stop with both values above zero gets argument
    // 1 and not argument 0.
    if (stop != nullptr && stop->GetValue(kStopValueViolation) > 0.0)
        chosen = 1;
    else if (stop != nullptr && stop->GetValue(kStopValueWait) > 0.0)
        chosen = 0;
    if (chosen >= m_arguments->GetCount())
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    CMyUnkPtr<CLngTokenResultI> generated;
    (*m_arguments)[chosen]->Generate(context, generated);
    m_cache->MakeVariableResult(generated, result);
}

// ---- CLngTokenTZChange ----

CLngTokenTZChange::CLngTokenTZChange(CMyUnkPtr<CDirectionsNetworkI> network,
                                     std::uint32_t utcShiftFound,
                                     std::uint32_t utcShiftAttribute,
                                     CMyUnkPtr<CLngTokenI> format,
                                     CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_network(std::move(network)), m_utcShiftFound(utcShiftFound),
      m_utcShiftAttribute(utcShiftAttribute), m_format(std::move(format)), m_cache(std::move(cache))
{
}

CLngTokenTZChange::~CLngTokenTZChange() = default;

void CLngTokenTZChange::Generate(const CLngGenerationContext* context,
                                 CMyUnkPtr<CLngTokenResultI>& result)
{
    const SDirOutputRecord* record = CallerRecord(context);
    // TimedPlan also rejects a null record, so record->items may be read after it. The first item
    // is left out because no earlier item precedes it.
    if (m_utcShiftFound == 0 || !m_network || TimedPlan(record) == nullptr ||
        record->items == nullptr || record->items->GetCurrentIndex() == 0)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    CMyUnkPtr<CRouteItemI> item;
    GetCurrentItem(context, item);

    double shift = 0.0;
    CMyUnkPtr<CRecognitionDataI> data;
    // A shift stored with the item takes precedence over the network, even when it is 0; the
    // attribute is compared only when the item has none.
    if (!item->GetResultData(data) || !data || !data->GetDouble(kRecAttrTimeZoneChange, shift))
    {
        SPathPosition position;
        item->GetPosition(position);
        // The shift is this element's value minus that of the element before. From 1/24 to 2/24
        // day it is +1/24, or 3600 seconds, and in the other direction -3600, with the sign passed
        // on to the format. Element 0 has no predecessor, and its index minus one would wrap.
        shift = position.element == 0
                    ? 0.0
                    : m_network->GetDoubleValue(position.element, m_utcShiftAttribute) -
                          m_network->GetDoubleValue(position.element - 1, m_utcShiftAttribute);
    }
    // An exact comparison is enough, since two equal attribute values subtract to exactly 0.
    if (shift == 0.0)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    GenerateDuration(*m_format, *m_cache, context, DaysToSeconds(shift), result);
}
