#pragma once

// The directions result tree of one route, as its readers see it: the root with the route totals,
// extent, times and items; each item with its lengths, times, maneuver, geometry and network
// information and its events (sub-items).
//
// Getters copy a field; none computes. A getter that hands out a reference writes it into the
// caller's pair, releasing what the pair held; passing the object's own member pair changes
// nothing. Getters of optional times answer true and write the value only when it is set (state 0),
// otherwise they answer false and leave the caller's record untouched. Lengths are in the
// generator's length units, times and durations of items and totals in minutes, clock times local
// OLE dates and UTC offsets days.

#include "core/CMyDateTime.h"
#include "core/CMyUnkPtr.h"
#include "route/CDirShapeI.h"
#include "route/CShapeF64I.h"

#include <cstdint>

class CMyUnknownI;
class CLngTextI;
class CLngStringI;
class CDirItemI;
class CDirSubItemI;
class CDirManeuverInfoI;
class CDirGeometryInfoI;
class CDirNetworkInfoI;

// An extent is an SEnvelopeF64 (xmin, ymax, xmax, ymin); the unset extent is (1, 0, 0, 1).

// The root of one route's directions.
class CDirectionsI
{
  public:
    // The generation mode of the run.
    virtual void GetMode(std::uint32_t& mode) = 0;
    // The route name; an empty text when it has none. Valid while the object lives.
    virtual void GetName(const char16_t*& name) = 0;
    virtual void GetItemCount(std::uint32_t& count) = 0;
    // Item i; an index outside 0..count-1 leaves the caller's pair empty.
    virtual void GetItem(std::int32_t index, CMyUnkPtr<CDirItemI>& item) = 0;
    // Whether the extent was set; the extent is written in either case.
    virtual bool GetExtent(SEnvelopeF64& extent) = 0;
    virtual void GetTotalLength(double& length) = 0;
    virtual void GetTotalTime(double& minutes) = 0;
    virtual void GetTotalDriveTime(double& minutes) = 0;
    virtual bool GetStartTime(CMyDateTime& time) = 0;
    virtual bool GetEndTime(CMyDateTime& time) = 0;
    virtual bool GetStartUTCOffset(CMyDateTime& offset) = 0;
    virtual bool GetEndUTCOffset(CMyDateTime& offset) = 0;
    // The route summary texts (may be empty).
    virtual void GetTexts(CMyUnkPtr<CLngTextI>& texts) = 0;
    // 1 when the network has a usable level attribute.
    virtual std::uint32_t HasLevels() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirectionsI() = default;
    CDirectionsI(const CDirectionsI&) = default;
    CDirectionsI& operator=(const CDirectionsI&) = default;
    virtual ~CDirectionsI() = default;
};

// One direction item.
class CDirItemI
{
  public:
    // The stop or route part the item belongs to.
    virtual void GetStopIndex(std::uint32_t& stopIndex) = 0;
    // The route-item kind (kRouteItem... of generator/RouteItemKinds.h).
    virtual void GetType(std::uint32_t& kind) = 0;
    virtual void GetLength(double& length) = 0;
    virtual void GetCumulativeLength(double& length) = 0;
    virtual void GetTime(double& minutes) = 0;
    virtual void GetDriveTime(double& minutes) = 0;
    virtual bool GetStartTime(CMyDateTime& time) = 0;
    virtual bool GetEndTime(CMyDateTime& time) = 0;
    virtual bool GetStartUTCOffset(CMyDateTime& offset) = 0;
    virtual bool GetEndUTCOffset(CMyDateTime& offset) = 0;
    // Each answers whether the item has that information (the pair is emptied when not).
    virtual bool GetManeuverInfo(CMyUnkPtr<CDirManeuverInfoI>& info) = 0;
    virtual bool GetGeometryInfo(CMyUnkPtr<CDirGeometryInfoI>& info) = 0;
    virtual bool GetNetworkInfo(CMyUnkPtr<CDirNetworkInfoI>& info) = 0;
    virtual void GetSubItemCount(std::uint32_t& count) = 0;
    // Sub-item i; an index outside 0..count-1 leaves the caller's pair empty.
    virtual void GetSubItem(std::int32_t index, CMyUnkPtr<CDirSubItemI>& subItem) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirItemI() = default;
    CDirItemI(const CDirItemI&) = default;
    CDirItemI& operator=(const CDirItemI&) = default;
    virtual ~CDirItemI() = default;
};

// An event along an item.
class CDirSubItemI
{
  public:
    virtual void GetTexts(CMyUnkPtr<CLngTextI>& texts) = 0;
    // The path element of the event's route position.
    virtual std::uint32_t GetElementIndex() = 0;
    // The fraction along that element.
    virtual double GetFraction() = 0;
    // The route point of the event; (0, 0) when it was not computed.
    virtual void GetPoint(SPointF64& point) = 0;
    virtual bool GetArrivalTime(CMyDateTime& time) = 0;
    virtual bool GetArrivalUTCOffset(CMyDateTime& offset) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirSubItemI() = default;
    CDirSubItemI(const CDirSubItemI&) = default;
    CDirSubItemI& operator=(const CDirSubItemI&) = default;
    virtual ~CDirSubItemI() = default;
};

// How an item's maneuver is made. Values not computed are 0.
class CDirManeuverInfoI
{
  public:
    // The configuration's maneuver type number: the public type plus 1.
    virtual void GetManeuverType(std::uint32_t& type) = 0;
    // Whether the maneuver point was set; the point is written in either case.
    virtual bool GetManeuverPoint(SPointF64& point) = 0;
    virtual void GetTexts(CMyUnkPtr<CLngTextI>& texts) = 0;
    // The name of the road the maneuver ends on.
    virtual void GetEndRoadName(CMyUnkPtr<CLngStringI>& name) = 0;
    // Clockwise degrees, 0 straight on.
    virtual void GetTurnAngle(double& angle) = 0;
    // Compass degrees from the item's start to its end.
    virtual void GetBearing(double& bearing) = 0;
    // Compass degrees of the route at the maneuver.
    virtual void GetAzimuth(double& azimuth) = 0;
    // Compass degrees of the item's general direction.
    virtual void GetGeneralBearing(double& bearing) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirManeuverInfoI() = default;
    CDirManeuverInfoI(const CDirManeuverInfoI&) = default;
    CDirManeuverInfoI& operator=(const CDirManeuverInfoI&) = default;
    virtual ~CDirManeuverInfoI() = default;
};

// An item's extent and its lazily cut shape.
class CDirGeometryInfoI
{
  public:
    virtual void GetExtent(SEnvelopeF64& extent) = 0;
    // Asks the shape getter; a getter that has no shape (or no getter) throws std::bad_alloc.
    virtual bool GetShape(CMyUnkPtr<CDirShapeI>& shape) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirGeometryInfoI() = default;
    CDirGeometryInfoI(const CDirGeometryInfoI&) = default;
    CDirGeometryInfoI& operator=(const CDirGeometryInfoI&) = default;
    virtual ~CDirGeometryInfoI() = default;
};

// Where an item lies on the route path, its two segments and its floor levels.
class CDirNetworkInfoI
{
  public:
    virtual void GetFromElement(std::uint32_t& element) = 0;
    // Percent along the first element.
    virtual void GetFromPercent(double& percent) = 0;
    virtual void GetToElement(std::uint32_t& element) = 0;
    virtual void GetToPercent(double& percent) = 0;
    // The element where the maneuver segment ends and the plain segment begins.
    virtual std::uint32_t GetMiddleElement() = 0;
    virtual double GetSegmentMeters() = 0;
    virtual double GetManeuverSegmentMeters() = 0;
    virtual double GetSegmentMinutes() = 0;
    virtual double GetManeuverSegmentMinutes() = 0;
    virtual std::uint32_t HasStartLevel() = 0;
    virtual std::int32_t GetStartLevel() = 0;
    virtual std::uint32_t HasMiddleLevel() = 0;
    virtual std::int32_t GetMiddleLevel() = 0;
    virtual std::uint32_t HasEndLevel() = 0;
    virtual std::int32_t GetEndLevel() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirNetworkInfoI() = default;
    CDirNetworkInfoI(const CDirNetworkInfoI&) = default;
    CDirNetworkInfoI& operator=(const CDirNetworkInfoI&) = default;
    virtual ~CDirNetworkInfoI() = default;
};
