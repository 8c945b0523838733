/*
 * Holds a directions result as a tree: the directions own a list of items, each item has optional
 * maneuver, geometry and network details and a list of sub-items. Items, sub-items and details
 * take their values at construction; items and sub-items are then appended in the order in which
 * they are read back. Getters mostly copy stored values into the caller's variables and calculate
 * nothing, so totals and cumulative lengths are as good as what was put in. Only the geometry
 * detail fetches something on demand, its shape.
 */
#include "generator/CDirectionsImpl.h"

#include <new>

namespace
{
// A time getter of the tree: writes and answers true only for a set value.
bool CopySetTime(const CMyDateTime& value, CMyDateTime& out) noexcept
{
    // Anything but the valid status counts as unset and leaves out as it was, so callers must look
    // at the return value before using the time.
    if (value.status != CMyDateTime::valid)
        return false;
    out = value;
    return true;
}

// Element index of a vector of references, or the caller's pair emptied when out of range.
template <class T>
void CopyElement(const CMyVector<CMyUnkPtr<T>>& items, std::int32_t index, CMyUnkPtr<T>& out)
{
    // The index is signed, so negative values are tested on their own. With three items, indexes 0
    // to 2 are answered, and -1 and 3 empty the caller's reference.
    if (index < 0 || index >= items.GetSize())
    {
        // Emptying it keeps a reference from an earlier call from passing as the element asked
        // for; an empty reference is the only sign of a bad index, as the getters built on this
        // return nothing.
        out.Release();
        return;
    }
    out = items[index];
}

// Copies a held reference into the caller's pair (the object's own pair stays as it is) and
// answers whether it is not empty.
template <class T> bool CopyHeld(const CMyUnkPtr<T>& held, CMyUnkPtr<T>& out) noexcept
{
    // The caller's reference is overwritten even when the held one is empty, so a false answer
    // also means an empty out.
    out = held;
    return static_cast<bool>(out);
}
} // namespace

// ---- CDirectionsImpl ----

CDirectionsImpl::CDirectionsImpl() = default;
CDirectionsImpl::~CDirectionsImpl() = default;

void CDirectionsImpl::GetMode(std::uint32_t& mode) { mode = m_mode; }

void CDirectionsImpl::GetName(const char16_t*& name) { name = m_name.GetText(); }

void CDirectionsImpl::GetItemCount(std::uint32_t& count)
{
    // The count is unsigned while GetItem takes a signed index, so a loop over the items has to
    // convert between them.
    count = static_cast<std::uint32_t>(m_items.GetSize());
}

void CDirectionsImpl::GetItem(std::int32_t index, CMyUnkPtr<CDirItemI>& item)
{
    CopyElement(m_items, index, item);
}

bool CDirectionsImpl::GetExtent(SEnvelopeF64& extent)
{
    // The extent is copied out whether or not it was set; only the returned flag tells if it means
    // anything. This differs from the time getters, which leave their output alone.
    extent = m_extent;
    return (m_flags & kDirectionsExtentSet) != 0;
}

void CDirectionsImpl::GetTotalLength(double& length) { length = m_totalLength; }

void CDirectionsImpl::GetTotalTime(double& minutes) { minutes = m_totalTime; }

void CDirectionsImpl::GetTotalDriveTime(double& minutes) { minutes = m_totalDriveTime; }

bool CDirectionsImpl::GetStartTime(CMyDateTime& time)
{
    // Each of the four times has its own status, so a start time may be present while the end time
    // or an offset is not.
    return CopySetTime(m_times.startTime, time);
}

bool CDirectionsImpl::GetEndTime(CMyDateTime& time) { return CopySetTime(m_times.endTime, time); }

bool CDirectionsImpl::GetStartUTCOffset(CMyDateTime& offset)
{
    return CopySetTime(m_times.startUTCOffset, offset);
}

bool CDirectionsImpl::GetEndUTCOffset(CMyDateTime& offset)
{
    return CopySetTime(m_times.endUTCOffset, offset);
}

void CDirectionsImpl::GetTexts(CMyUnkPtr<CLngTextI>& texts) { texts = m_texts; }

std::uint32_t CDirectionsImpl::HasLevels() { return m_hasLevels; }

// Appending an item leaves the totals and the extent alone; SetTotals and SetExtent have to be
// called for those.
void CDirectionsImpl::AddItem(const CMyUnkPtr<CDirItemI>& item) { m_items.Add(item); }

void CDirectionsImpl::SetExtent(const SEnvelopeF64& extent) noexcept
{
    m_extent = extent;
    // Sets just this bit and keeps the others. Without it GetExtent would hand out the new extent
    // but still answer false.
    m_flags |= kDirectionsExtentSet;
}

// Replaces all three totals at once with the caller's figures; nothing is added to earlier ones. A
// second call with 10, 5 and 4 leaves exactly 10, 5 and 4.
void CDirectionsImpl::SetTotals(double length, double minutes, double driveMinutes) noexcept
{
    m_totalLength = length;
    m_totalTime = minutes;
    m_totalDriveTime = driveMinutes;
}

// ---- CDirItemImpl ----

CDirItemImpl::CDirItemImpl(const SDirItemValues& values,
                           const CMyUnkPtr<CDirManeuverInfoI>& maneuverInfo,
                           const CMyUnkPtr<CDirGeometryInfoI>& geometryInfo,
                           const CMyUnkPtr<CDirNetworkInfoI>& networkInfo)
    : m_values(values), m_maneuverInfo(maneuverInfo), m_geometryInfo(geometryInfo),
      m_networkInfo(networkInfo)
{
}

CDirItemImpl::~CDirItemImpl() = default;

void CDirItemImpl::GetStopIndex(std::uint32_t& stopIndex) { stopIndex = m_values.stopIndex; }

void CDirItemImpl::GetType(std::uint32_t& kind) { kind = m_values.kind; }

void CDirItemImpl::GetLength(double& length) { length = m_values.length; }

// The running length is a stored value, not a sum over the items before this one, so whoever
// builds the item must work it out.
void CDirItemImpl::GetCumulativeLength(double& length) { length = m_values.cumulativeLength; }

void CDirItemImpl::GetTime(double& minutes) { minutes = m_values.time; }

void CDirItemImpl::GetDriveTime(double& minutes) { minutes = m_values.driveTime; }

bool CDirItemImpl::GetStartTime(CMyDateTime& time)
{
    return CopySetTime(m_values.times.startTime, time);
}

bool CDirItemImpl::GetEndTime(CMyDateTime& time)
{
    return CopySetTime(m_values.times.endTime, time);
}

bool CDirItemImpl::GetStartUTCOffset(CMyDateTime& offset)
{
    return CopySetTime(m_values.times.startUTCOffset, offset);
}

bool CDirItemImpl::GetEndUTCOffset(CMyDateTime& offset)
{
    return CopySetTime(m_values.times.endUTCOffset, offset);
}

// False means the item was built without this detail. The three detail getters work independently,
// so an item may have one detail and lack another.
bool CDirItemImpl::GetManeuverInfo(CMyUnkPtr<CDirManeuverInfoI>& info)
{
    return CopyHeld(m_maneuverInfo, info);
}

bool CDirItemImpl::GetGeometryInfo(CMyUnkPtr<CDirGeometryInfoI>& info)
{
    return CopyHeld(m_geometryInfo, info);
}

bool CDirItemImpl::GetNetworkInfo(CMyUnkPtr<CDirNetworkInfoI>& info)
{
    return CopyHeld(m_networkInfo, info);
}

void CDirItemImpl::GetSubItemCount(std::uint32_t& count)
{
    count = static_cast<std::uint32_t>(m_subItems.GetSize());
}

// An index out of range empties subItem, as GetItem does for items.
void CDirItemImpl::GetSubItem(std::int32_t index, CMyUnkPtr<CDirSubItemI>& subItem)
{
    CopyElement(m_subItems, index, subItem);
}

// Sub-items are the one part of an item that grows after construction, and their order of adding
// is the order of their indexes.
void CDirItemImpl::AddSubItem(const CMyUnkPtr<CDirSubItemI>& subItem) { m_subItems.Add(subItem); }

// ---- CDirSubItemImpl ----

CDirSubItemImpl::CDirSubItemImpl(const SDirSubItemValues& values, const CMyUnkPtr<CLngTextI>& texts)
    : m_texts(texts), m_values(values)
{
}

CDirSubItemImpl::~CDirSubItemImpl() = default;

// Hands out the shared texts object itself, so callers see the same object as this sub-item and
// not a copy of its contents.
void CDirSubItemImpl::GetTexts(CMyUnkPtr<CLngTextI>& texts) { texts = m_texts; }

std::uint32_t CDirSubItemImpl::GetElementIndex() { return m_values.elementIndex; }

double CDirSubItemImpl::GetFraction() { return m_values.fraction; }

// Always answers with the stored point; no flag tells whether one was given, unlike the maneuver
// point.
void CDirSubItemImpl::GetPoint(SPointF64& point) { point = m_values.point; }

bool CDirSubItemImpl::GetArrivalTime(CMyDateTime& time)
{
    // Arrival time and its UTC offset are checked separately, so one can be answered without the
    // other.
    return CopySetTime(m_values.arrivalTime, time);
}

bool CDirSubItemImpl::GetArrivalUTCOffset(CMyDateTime& offset)
{
    return CopySetTime(m_values.arrivalUTCOffset, offset);
}

// ---- CDirManeuverInfoImpl ----

CDirManeuverInfoImpl::CDirManeuverInfoImpl(const SDirManeuverValues& values,
                                           const CMyUnkPtr<CLngTextI>& texts,
                                           const CMyUnkPtr<CLngStringI>& endRoadName)
    : m_values(values), m_texts(texts), m_endRoadName(endRoadName)
{
}

CDirManeuverInfoImpl::~CDirManeuverInfoImpl() = default;

void CDirManeuverInfoImpl::GetManeuverType(std::uint32_t& type) { type = m_values.maneuverType; }

bool CDirManeuverInfoImpl::GetManeuverPoint(SPointF64& point)
{
    // The point is written even when the flag is clear, so callers must go by the return value and
    // not by the coordinates.
    point = m_values.maneuverPoint;
    return (m_values.flags & kManeuverPointSet) != 0;
}

void CDirManeuverInfoImpl::GetTexts(CMyUnkPtr<CLngTextI>& texts) { texts = m_texts; }

// The name may come back empty if none was passed to the constructor, and no return value says so;
// test the reference itself.
void CDirManeuverInfoImpl::GetEndRoadName(CMyUnkPtr<CLngStringI>& name) { name = m_endRoadName; }

void CDirManeuverInfoImpl::GetTurnAngle(double& angle) { angle = m_values.turnAngle; }

void CDirManeuverInfoImpl::GetBearing(double& bearing) { bearing = m_values.bearing; }

void CDirManeuverInfoImpl::GetAzimuth(double& azimuth) { azimuth = m_values.azimuth; }

void CDirManeuverInfoImpl::GetGeneralBearing(double& bearing) { bearing = m_values.generalBearing; }

// ---- CDirGeometryInfoImpl ----

CDirGeometryInfoImpl::CDirGeometryInfoImpl(const SEnvelopeF64& extent,
                                           const CMyUnkPtr<CGetDirectionShapeI>& shapeGetter)
    : m_extent(extent), m_shapeGetter(shapeGetter)
{
}

CDirGeometryInfoImpl::~CDirGeometryInfoImpl() = default;

// The extent is the one given at construction and is not derived from the shape, so reading it
// does not call the shape getter.
void CDirGeometryInfoImpl::GetExtent(SEnvelopeF64& extent) { extent = m_extent; }

bool CDirGeometryInfoImpl::GetShape(CMyUnkPtr<CDirShapeI>& shape)
{
    // A missing shape getter and a failed fetch both end in an exception, so this method never
    // returns false. The shape is asked for on every call and not kept here; callers that need it
    // repeatedly should hold on to it.
    if (!m_shapeGetter || !m_shapeGetter->GetShape(shape))
        throw std::bad_alloc();
    return true;
}

// ---- CDirNetworkInfoImpl ----

void CDirNetworkInfoImpl::GetFromElement(std::uint32_t& element) { element = m_values.fromElement; }

void CDirNetworkInfoImpl::GetFromPercent(double& percent) { percent = m_values.fromPercent; }

void CDirNetworkInfoImpl::GetToElement(std::uint32_t& element) { element = m_values.toElement; }

void CDirNetworkInfoImpl::GetToPercent(double& percent) { percent = m_values.toPercent; }

// The middle element is stored next to the ends and is not worked out from them.
std::uint32_t CDirNetworkInfoImpl::GetMiddleElement() { return m_values.middleElement; }

double CDirNetworkInfoImpl::GetSegmentMeters() { return m_values.segmentMeters; }

double CDirNetworkInfoImpl::GetManeuverSegmentMeters() { return m_values.maneuverSegmentMeters; }

double CDirNetworkInfoImpl::GetSegmentMinutes() { return m_values.segmentMinutes; }

double CDirNetworkInfoImpl::GetManeuverSegmentMinutes() { return m_values.maneuverSegmentMinutes; }

// The level getters do not check this flag, so a caller should ask here first: a stored level of 0
// looks the same whether or not it was set. The middle and end levels follow the same rule with
// their own flags.
std::uint32_t CDirNetworkInfoImpl::HasStartLevel() { return m_values.hasStartLevel; }

std::int32_t CDirNetworkInfoImpl::GetStartLevel() { return m_values.startLevel; }

std::uint32_t CDirNetworkInfoImpl::HasMiddleLevel() { return m_values.hasMiddleLevel; }

std::int32_t CDirNetworkInfoImpl::GetMiddleLevel() { return m_values.middleLevel; }

std::uint32_t CDirNetworkInfoImpl::HasEndLevel() { return m_values.hasEndLevel; }

std::int32_t CDirNetworkInfoImpl::GetEndLevel() { return m_values.endLevel; }
