#pragma once

// CPathElementI: one element of a path (an edge, a junction or a turn): its network element
// record with the identifiers and positions of its source feature, its stop leg and its optional
// timing.

#include "core/CMyUnknown.h"
#include "route/SNetworkElement.h"

#include <cstdint>

// An optional double: isNull 1 means absent.
struct SNullableDouble
{
    double value = 0.0;
    std::uint32_t isNull = 1;
};

class CPathElementI
{
  public:
    // The record's kind: kElementKindEdge, kElementKindTurn or kElementKindJunction.
    virtual std::uint32_t GetElementType() const = 0;
    // The record's element id: false when the element has none.
    virtual bool GetElementID(std::uint32_t& id) const = 0;
    // The element's network element record; valid as long as the element lives.
    virtual const SNetworkElement* GetElementRecord() const = 0;
    // The id of the network source (feature class): false when absent.
    virtual bool GetSourceID(std::uint32_t& id) const = 0;
    // The object id of the source feature: false when absent.
    virtual bool GetSourceOID(std::uint32_t& oid) const = 0;
    // Where the element starts and ends on its network edge, in percent (the record's fractions
    // times 100).
    virtual double GetFromPosition() const = 0;
    virtual double GetToPosition() const = 0;
    // Where the element starts and ends on its source feature, in percent, in travel order.
    virtual double GetSourceFromPosition() const = 0;
    virtual double GetSourceToPosition() const = 0;
    // The record's along flag: 1 along the digitized direction, 0 against.
    virtual std::uint32_t GetDirection() const = 0;
    // The route leg (stop) the element belongs to, 0 for the leg from the first stop.
    virtual std::uint32_t GetStopIndex() const = 0;
    // The time the route enters the element (an OLE date; local time when the route uses time
    // zones): false when absent.
    virtual bool GetStartTime(SNullableDouble& time) const = 0;
    // The element's time-zone shift in days, whole minutes: false when absent.
    virtual bool GetUTCShift(SNullableDouble& shift) const = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CPathElementI() = default;
    CPathElementI(const CPathElementI&) = default;
    CPathElementI& operator=(const CPathElementI&) = default;
    virtual ~CPathElementI() = default;
};
