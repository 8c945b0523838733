#pragma once

// The stops of a route as the generator reads them, in route order: stop k is route part k.
//
// The creators (the directions agents and the engine) make one CDirStopIm per stop
// (generator/CDirStopIm.h), fill it through the setters and append it to the route's
// CDirStopsCollIm; inside generation stops are only read. A getter of an optional value that is
// absent answers false (or 0) and leaves the caller's record untouched.

#include "core/CMyDateTime.h"
#include "core/CMyUnkPtr.h"
#include "route/CShapeF64I.h"

#include <cstdint>

class CMyUnknownI;

// Value kinds of CDirStopI::GetValue and SetValue (durations in seconds).
inline constexpr std::uint32_t kStopValueService = 0;   // the time attribute's Attr_ value
inline constexpr std::uint32_t kStopValueWait = 1;      // the Wait_ value
inline constexpr std::uint32_t kStopValueViolation = 2; // the Violation_ value
inline constexpr std::uint32_t kStopValueStay = 3;      // read only: service plus wait

class CDirStopI
{
  public:
    // Object id of the stop's row in its input class; 0xFFFFFFFF when unset.
    virtual std::uint32_t GetObjectId() = 0;
    // Id of the input class; 0xFFFFFFFF when unset.
    virtual std::uint32_t GetInputClassId() = 0;
    // The name; an empty text when it has none.
    virtual const char16_t* GetName() = 0;
    // The value of a kind, 0.0 when absent; kStopValueStay answers service + wait.
    virtual double GetValue(std::uint32_t kind) = 0;
    // The arrival time when it is set.
    virtual bool GetArriveTime(CMyDateTime& time) = 0;
    // Both ends of the time window once a window was set, whatever their states.
    virtual bool GetTimeWindow(CMyDateTime& start, CMyDateTime& end) = 0;
    // A length added to the route's total and to the items at the stop.
    virtual double GetExtraLength() = 0;
    virtual bool GetLocation(SPointF64& point) = 0;
    // 0 none, 1 and 2 the two curb sides.
    virtual std::uint32_t GetCurbApproach() = 0;
    // 1 and the index once a time-zone index was set, else 0.
    virtual std::uint32_t GetTimeZoneIndex(std::uint32_t& index) = 0;
    // The offset of the stop's local time from UTC, in days, when it is set.
    virtual bool GetUTCOffset(CMyDateTime& offset) = 0;

    virtual void SetObjectId(std::uint32_t objectId) = 0;
    virtual void SetInputClassId(std::uint32_t classId) = 0;
    // Copies the text; an empty or null text empties the name.
    virtual void SetName(const char16_t* name) = 0;
    // Stores the value of a kind, replacing an earlier one. Throws std::bad_alloc.
    virtual void SetValue(std::uint32_t kind, const double* value) = 0;
    // Stores the arrival time with its state (a state other than 0 makes it absent again).
    virtual void SetArriveTime(const CMyDateTime* time) = 0;
    virtual void SetTimeWindow(const CMyDateTime* start, const CMyDateTime* end) = 0;
    virtual void SetExtraLength(const double* length) = 0;
    virtual void SetLocation(const SPointF64* point) = 0;
    virtual void SetCurbApproach(std::uint32_t approach) = 0;
    virtual void SetTimeZoneIndex(std::uint32_t index) = 0;
    virtual void SetUTCOffset(const CMyDateTime* offset) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirStopI() = default;
    CDirStopI(const CDirStopI&) = default;
    CDirStopI& operator=(const CDirStopI&) = default;
    virtual ~CDirStopI() = default;
};

class CDirStopsCollI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // Stop index into the caller's pair; false (pair untouched) when index >= count.
    virtual bool GetItem(std::uint32_t index, CMyUnkPtr<CDirStopI>& stop) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDirStopsCollI() = default;
    CDirStopsCollI(const CDirStopsCollI&) = default;
    CDirStopsCollI& operator=(const CDirStopsCollI&) = default;
    virtual ~CDirStopsCollI() = default;
};
