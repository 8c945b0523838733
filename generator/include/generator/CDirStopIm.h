#pragma once

// The stop and the stops collection that the creators of a route build (MakeMyUnk<T>()).

#include "core/CMyArray.h"
#include "core/CMyIntMap.h"
#include "core/CMyString.h"
#include "generator/CDirStopI.h"

#include <cstdint>

class CDirStopIm : public CDirStopI
{
  public:
    // No identity, name, values, window, arrival time, location, curb approach, time zone or UTC
    // offset.
    CDirStopIm();
    ~CDirStopIm() override;

    std::uint32_t GetObjectId() override;
    std::uint32_t GetInputClassId() override;
    const char16_t* GetName() override;
    double GetValue(std::uint32_t kind) override;
    bool GetArriveTime(CMyDateTime& time) override;
    bool GetTimeWindow(CMyDateTime& start, CMyDateTime& end) override;
    double GetExtraLength() override;
    bool GetLocation(SPointF64& point) override;
    std::uint32_t GetCurbApproach() override;
    std::uint32_t GetTimeZoneIndex(std::uint32_t& index) override;
    bool GetUTCOffset(CMyDateTime& offset) override;

    void SetObjectId(std::uint32_t objectId) override;
    void SetInputClassId(std::uint32_t classId) override;
    void SetName(const char16_t* name) override;
    void SetValue(std::uint32_t kind, const double* value) override;
    void SetArriveTime(const CMyDateTime* time) override;
    void SetTimeWindow(const CMyDateTime* start, const CMyDateTime* end) override;
    void SetExtraLength(const double* length) override;
    void SetLocation(const SPointF64* point) override;
    void SetCurbApproach(std::uint32_t approach) override;
    void SetTimeZoneIndex(std::uint32_t index) override;
    void SetUTCOffset(const CMyDateTime* offset) override;

  private:
    double LookupValue(std::uint32_t kind) const noexcept;

    std::uint32_t m_objectId = 0xFFFFFFFFu;
    std::uint32_t m_inputClassId = 0xFFFFFFFFu;
    CMyString m_name;
    CMyIntMap<double> m_values;
    CMyDateTime m_timeWindowStart{0.0, CMyDateTime::valid};
    CMyDateTime m_timeWindowEnd{0.0, CMyDateTime::valid};
    std::uint32_t m_hasTimeWindow = 0;
    CMyDateTime m_arriveTime{0.0, CMyDateTime::invalid};
    double m_extraLength = 0.0;
    std::uint32_t m_hasLocation = 0;
    SPointF64 m_location;
    std::uint32_t m_curbApproach = 0;
    std::uint32_t m_hasTimeZoneIndex = 0;
    std::uint32_t m_timeZoneIndex = 0xFFFFFFFFu;
    // Unset until the creator knows the offset, so that a stop without one claims no time zone.
    CMyDateTime m_utcOffset{0.0, CMyDateTime::null};
};

class CDirStopsCollIm : public CDirStopsCollI
{
  public:
    CDirStopsCollIm();
    ~CDirStopsCollIm() override;

    std::uint32_t GetCount() override;
    bool GetItem(std::uint32_t index, CMyUnkPtr<CDirStopI>& stop) override;

    // Appends the next stop in route order. Throws std::bad_alloc.
    void Add(const CMyUnkPtr<CDirStopI>& stop);

  private:
    CMyArray<CMyUnkPtr<CDirStopI>> m_stops;
};
