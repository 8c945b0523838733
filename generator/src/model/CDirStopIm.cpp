/*
 * Keeps the data of one route stop, and an ordered list of such stops, in memory. Setters copy
 * what their pointers refer to, and getters hand the copies back. Optional data is tracked in two
 * ways: arrival time and UTC offset count as set while the stored value is valid, whereas time
 * window, location and time zone index have flags of their own that their setters raise.
 */
#include "generator/CDirStopIm.h"

#include <cassert>

CDirStopIm::CDirStopIm() = default;
CDirStopIm::~CDirStopIm() = default;

std::uint32_t CDirStopIm::GetObjectId() { return m_objectId; }

std::uint32_t CDirStopIm::GetInputClassId() { return m_inputClassId; }

const char16_t* CDirStopIm::GetName() { return m_name.GetText(); }

// A kind that was never stored reads as 0.0, so callers cannot tell it from a stored zero.
double CDirStopIm::LookupValue(std::uint32_t kind) const noexcept
{
    const double* value = m_values.FindValue(kind);
    return value != nullptr ? *value : 0.0;
}

double CDirStopIm::GetValue(std::uint32_t kind)
{
    // A stored stay is never read: the stay is always the sum of service and wait.
    if (kind == kStopValueStay)
        return LookupValue(kStopValueService) + LookupValue(kStopValueWait);
    return LookupValue(kind);
}

bool CDirStopIm::GetArriveTime(CMyDateTime& time)
{
    // Storing an invalid time therefore makes the stop count as having no arrival time again.
    if (!m_arriveTime.IsValid())
        return false;
    time = m_arriveTime;
    return true;
}

bool CDirStopIm::GetTimeWindow(CMyDateTime& start, CMyDateTime& end)
{
    if (m_hasTimeWindow == 0)
        return false;
    start = m_timeWindowStart;
    end = m_timeWindowEnd;
    return true;
}

double CDirStopIm::GetExtraLength() { return m_extraLength; }

bool CDirStopIm::GetLocation(SPointF64& point)
{
    if (m_hasLocation == 0)
        return false;
    point = m_location;
    return true;
}

std::uint32_t CDirStopIm::GetCurbApproach() { return m_curbApproach; }

// Without an index the caller's variable is left untouched; the return value is the flag itself.
std::uint32_t CDirStopIm::GetTimeZoneIndex(std::uint32_t& index)
{
    if (m_hasTimeZoneIndex != 0)
        index = m_timeZoneIndex;
    return m_hasTimeZoneIndex;
}

bool CDirStopIm::GetUTCOffset(CMyDateTime& offset)
{
    if (!m_utcOffset.IsValid())
        return false;
    offset = m_utcOffset;
    return true;
}

void CDirStopIm::SetObjectId(std::uint32_t objectId) { m_objectId = objectId; }

void CDirStopIm::SetInputClassId(std::uint32_t classId) { m_inputClassId = classId; }

void CDirStopIm::SetName(const char16_t* name)
{
    // Null and the empty string both clear the name, so null never reaches Assign.
    if (name == nullptr || *name == u'\0')
        m_name.Empty();
    else
        m_name.Assign(name);
}

void CDirStopIm::SetValue(std::uint32_t kind, const double* value)
{
    // value must point to a number, as it is read right away; a later call for the same kind
    // replaces it.
    assert(value != nullptr);
    m_values[kind] = *value;
}

void CDirStopIm::SetArriveTime(const CMyDateTime* time)
{
    assert(time != nullptr);
    m_arriveTime = *time;
}

void CDirStopIm::SetTimeWindow(const CMyDateTime* start, const CMyDateTime* end)
{
    assert(start != nullptr && end != nullptr);
    m_timeWindowStart = *start;
    m_timeWindowEnd = *end;
    // Start and end share one flag, so the window is given and read as a pair.
    m_hasTimeWindow = 1;
}

void CDirStopIm::SetExtraLength(const double* length)
{
    assert(length != nullptr);
    m_extraLength = *length;
}

void CDirStopIm::SetLocation(const SPointF64* point)
{
    assert(point != nullptr);
    m_location = *point;
    m_hasLocation = 1;
}

void CDirStopIm::SetCurbApproach(std::uint32_t approach) { m_curbApproach = approach; }

void CDirStopIm::SetTimeZoneIndex(std::uint32_t index)
{
    m_hasTimeZoneIndex = 1;
    m_timeZoneIndex = index;
}

void CDirStopIm::SetUTCOffset(const CMyDateTime* offset)
{
    assert(offset != nullptr);
    m_utcOffset = *offset;
}

// ---- CDirStopsCollIm ----

CDirStopsCollIm::CDirStopsCollIm() = default;
CDirStopsCollIm::~CDirStopsCollIm() = default;

std::uint32_t CDirStopsCollIm::GetCount() { return static_cast<std::uint32_t>(m_stops.GetSize()); }

bool CDirStopsCollIm::GetItem(std::uint32_t index, CMyUnkPtr<CDirStopI>& stop)
{
    // On an index past the end, stop keeps what it held.
    if (index >= static_cast<std::uint32_t>(m_stops.GetSize()))
        return false;
    stop = m_stops[static_cast<std::int32_t>(index)];
    return true;
}

void CDirStopsCollIm::Add(const CMyUnkPtr<CDirStopI>& stop) { m_stops.Add(stop); }
