#pragma once

// The classes of the directions result tree. The output builder makes each object complete with
// its values (MakeMyUnk<T>(...)) and appends items to the root and events to an item; readers see
// only the interfaces of generator/CDirectionsI.h. Tests and the result converters of other
// subsystems build trees by hand the same way.

#include "core/CMyDateTime.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "generator/CDirectionsI.h"
#include "route/CGetDirectionShapeI.h"

#include <cstdint>

// The unset time value of the tree.
inline constexpr std::int32_t kDirTimeUnset = CMyDateTime::null;

// Four times of a root or an item, all unset unless the trip plan gives them.
struct SDirTimes
{
    CMyDateTime startTime{0.0, kDirTimeUnset};
    CMyDateTime endTime{0.0, kDirTimeUnset};
    CMyDateTime startUTCOffset{0.0, kDirTimeUnset};
    CMyDateTime endUTCOffset{0.0, kDirTimeUnset};
};

// Flag bit of the root: the extent is set.
inline constexpr std::uint32_t kDirectionsExtentSet = 2;
// Flag bit of the maneuver information: the maneuver point is set.
inline constexpr std::uint32_t kManeuverPointSet = 4;

class CDirectionsImpl : public CDirectionsI
{
  public:
    // Mode 2, an empty name, the unset extent (flags 0), zero totals, no items, unset times.
    CDirectionsImpl();
    ~CDirectionsImpl() override;

    void GetMode(std::uint32_t& mode) override;
    void GetName(const char16_t*& name) override;
    void GetItemCount(std::uint32_t& count) override;
    void GetItem(std::int32_t index, CMyUnkPtr<CDirItemI>& item) override;
    bool GetExtent(SEnvelopeF64& extent) override;
    void GetTotalLength(double& length) override;
    void GetTotalTime(double& minutes) override;
    void GetTotalDriveTime(double& minutes) override;
    bool GetStartTime(CMyDateTime& time) override;
    bool GetEndTime(CMyDateTime& time) override;
    bool GetStartUTCOffset(CMyDateTime& offset) override;
    bool GetEndUTCOffset(CMyDateTime& offset) override;
    void GetTexts(CMyUnkPtr<CLngTextI>& texts) override;
    std::uint32_t HasLevels() override;

    // The builder's operations.
    void AddItem(const CMyUnkPtr<CDirItemI>& item);
    void SetMode(std::uint32_t mode) noexcept { m_mode = mode; }
    void SetName(const char16_t* name) { m_name.Assign(name); }
    // Stores the extent and marks it set.
    void SetExtent(const SEnvelopeF64& extent) noexcept;
    void SetTotals(double length, double minutes, double driveMinutes) noexcept;
    void SetTimes(const SDirTimes& times) noexcept { m_times = times; }
    void SetTexts(const CMyUnkPtr<CLngTextI>& texts) { m_texts = texts; }
    void SetHasLevels(std::uint32_t hasLevels) noexcept { m_hasLevels = hasLevels; }

  private:
    std::uint32_t m_flags = 0;
    std::uint32_t m_mode = 2;
    CMyString m_name;
    SEnvelopeF64 m_extent;
    double m_totalLength = 0.0;
    double m_totalTime = 0.0;
    double m_totalDriveTime = 0.0;
    CMyUnkPtr<CLngTextI> m_texts;
    std::uint32_t m_hasLevels = 0;
    CMyVector<CMyUnkPtr<CDirItemI>> m_items;
    SDirTimes m_times;
};

// The measures of an item.
struct SDirItemValues
{
    std::uint32_t stopIndex = 0;
    std::uint32_t kind = 0;
    double length = 0.0;
    double cumulativeLength = 0.0;
    double time = 0.0;
    double driveTime = 0.0;
    SDirTimes times;
};

class CDirItemImpl : public CDirItemI
{
  public:
    // The maneuver information is always given; the geometry and network information may be empty.
    CDirItemImpl(const SDirItemValues& values,
                 const CMyUnkPtr<CDirManeuverInfoI>& maneuverInfo,
                 const CMyUnkPtr<CDirGeometryInfoI>& geometryInfo,
                 const CMyUnkPtr<CDirNetworkInfoI>& networkInfo);
    ~CDirItemImpl() override;

    void GetStopIndex(std::uint32_t& stopIndex) override;
    void GetType(std::uint32_t& kind) override;
    void GetLength(double& length) override;
    void GetCumulativeLength(double& length) override;
    void GetTime(double& minutes) override;
    void GetDriveTime(double& minutes) override;
    bool GetStartTime(CMyDateTime& time) override;
    bool GetEndTime(CMyDateTime& time) override;
    bool GetStartUTCOffset(CMyDateTime& offset) override;
    bool GetEndUTCOffset(CMyDateTime& offset) override;
    bool GetManeuverInfo(CMyUnkPtr<CDirManeuverInfoI>& info) override;
    bool GetGeometryInfo(CMyUnkPtr<CDirGeometryInfoI>& info) override;
    bool GetNetworkInfo(CMyUnkPtr<CDirNetworkInfoI>& info) override;
    void GetSubItemCount(std::uint32_t& count) override;
    void GetSubItem(std::int32_t index, CMyUnkPtr<CDirSubItemI>& subItem) override;

    // The builder's operation: appends an event.
    void AddSubItem(const CMyUnkPtr<CDirSubItemI>& subItem);

  private:
    SDirItemValues m_values;
    CMyUnkPtr<CDirManeuverInfoI> m_maneuverInfo;
    CMyUnkPtr<CDirGeometryInfoI> m_geometryInfo;
    CMyUnkPtr<CDirNetworkInfoI> m_networkInfo;
    CMyVector<CMyUnkPtr<CDirSubItemI>> m_subItems;
};

// The place and times of an event.
struct SDirSubItemValues
{
    SPointF64 point;
    std::uint32_t elementIndex = 0;
    double fraction = 0.0;
    CMyDateTime arrivalTime{0.0, kDirTimeUnset};
    CMyDateTime arrivalUTCOffset{0.0, kDirTimeUnset};
};

class CDirSubItemImpl : public CDirSubItemI
{
  public:
    CDirSubItemImpl(const SDirSubItemValues& values, const CMyUnkPtr<CLngTextI>& texts);
    ~CDirSubItemImpl() override;

    void GetTexts(CMyUnkPtr<CLngTextI>& texts) override;
    std::uint32_t GetElementIndex() override;
    double GetFraction() override;
    void GetPoint(SPointF64& point) override;
    bool GetArrivalTime(CMyDateTime& time) override;
    bool GetArrivalUTCOffset(CMyDateTime& offset) override;

  private:
    CMyUnkPtr<CLngTextI> m_texts;
    SDirSubItemValues m_values;
};

// The numbers of a maneuver.
struct SDirManeuverValues
{
    std::uint32_t flags = 0; // kManeuverPointSet when the point was set
    std::uint32_t maneuverType = 0;
    SPointF64 maneuverPoint;
    double turnAngle = 0.0;
    double bearing = 0.0;
    double azimuth = 0.0;
    double generalBearing = 0.0;
};

class CDirManeuverInfoImpl : public CDirManeuverInfoI
{
  public:
    CDirManeuverInfoImpl(const SDirManeuverValues& values,
                         const CMyUnkPtr<CLngTextI>& texts,
                         const CMyUnkPtr<CLngStringI>& endRoadName);
    ~CDirManeuverInfoImpl() override;

    void GetManeuverType(std::uint32_t& type) override;
    bool GetManeuverPoint(SPointF64& point) override;
    void GetTexts(CMyUnkPtr<CLngTextI>& texts) override;
    void GetEndRoadName(CMyUnkPtr<CLngStringI>& name) override;
    void GetTurnAngle(double& angle) override;
    void GetBearing(double& bearing) override;
    void GetAzimuth(double& azimuth) override;
    void GetGeneralBearing(double& bearing) override;

  private:
    SDirManeuverValues m_values;
    CMyUnkPtr<CLngTextI> m_texts;
    CMyUnkPtr<CLngStringI> m_endRoadName;
};

class CDirGeometryInfoImpl : public CDirGeometryInfoI
{
  public:
    CDirGeometryInfoImpl(const SEnvelopeF64& extent,
                         const CMyUnkPtr<CGetDirectionShapeI>& shapeGetter);
    ~CDirGeometryInfoImpl() override;

    void GetExtent(SEnvelopeF64& extent) override;
    bool GetShape(CMyUnkPtr<CDirShapeI>& shape) override;

  private:
    SEnvelopeF64 m_extent;
    CMyUnkPtr<CGetDirectionShapeI> m_shapeGetter;
};

// The network place of an item.
struct SDirNetworkValues
{
    std::uint32_t fromElement = 0;
    double fromPercent = 0.0;
    std::uint32_t toElement = 0;
    double toPercent = 0.0;
    std::uint32_t middleElement = 0;
    double segmentMeters = 0.0;
    double segmentMinutes = 0.0;
    double maneuverSegmentMeters = 0.0;
    double maneuverSegmentMinutes = 0.0;
    std::uint32_t hasStartLevel = 0;
    std::uint32_t hasMiddleLevel = 0;
    std::uint32_t hasEndLevel = 0;
    std::int32_t startLevel = 0;
    std::int32_t middleLevel = 0;
    std::int32_t endLevel = 0;
};

class CDirNetworkInfoImpl : public CDirNetworkInfoI
{
  public:
    explicit CDirNetworkInfoImpl(const SDirNetworkValues& values) noexcept : m_values(values) {}

    void GetFromElement(std::uint32_t& element) override;
    void GetFromPercent(double& percent) override;
    void GetToElement(std::uint32_t& element) override;
    void GetToPercent(double& percent) override;
    std::uint32_t GetMiddleElement() override;
    double GetSegmentMeters() override;
    double GetManeuverSegmentMeters() override;
    double GetSegmentMinutes() override;
    double GetManeuverSegmentMinutes() override;
    std::uint32_t HasStartLevel() override;
    std::int32_t GetStartLevel() override;
    std::uint32_t HasMiddleLevel() override;
    std::int32_t GetMiddleLevel() override;
    std::uint32_t HasEndLevel() override;
    std::int32_t GetEndLevel() override;

  private:
    SDirNetworkValues m_values;
};
