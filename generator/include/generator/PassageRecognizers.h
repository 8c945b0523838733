#pragma once

// Recognizers of pedestrian and indoor routes: the named junctions (doors) the route passes, with
// whether it enters or leaves a building there, and the runs of stairs, escalators, elevators and
// pedestrian ramps, with their class, last element, turn, azimuth and course up or down.

#include "core/CMyUnkPtr.h"
#include "generator/Recognizers.h"
#include "route/TurnGeometry.h"

#include <cstdint>

// Every named junction the route passes through at an element's end of its edge (attributes 14,
// 23 and 34).
class CDoorTransitionRecognizer : public CRecognizerBase
{
  public:
    // buildingAttribute: 0xFFFFFFFF when the network has no building-name attribute; both sides
    // of every door then count as outdoors.
    CDoorTransitionRecognizer(std::uint32_t recognizerId,
                              CMyUnkPtr<CDirectionsNetworkI> network,
                              std::uint32_t nameAttribute,
                              std::uint32_t buildingAttribute);
    ~CDoorTransitionRecognizer() override;

    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override;

  private:
    bool IsInside(std::uint32_t element) const;
    void Emit(CRecognitionResultColl& results,
              std::uint32_t index,
              std::uint32_t kind,
              std::uint32_t node,
              std::uint32_t stopIndex) const;

    std::uint32_t m_recognizerId;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_nameAttribute;
    std::uint32_t m_buildingAttribute;
};

// Each run of one class of 12 to 15 (stairs, escalator, elevator, pedestrian ramp), entered
// directly or through a turning arc (class 11), reported at its first element (or the arc's).
// With an approach length above 0, a run entered over one short piece of way (at most that many
// miles, a footway a few metres long between a turn and the steps) that the route turns onto by
// 30 degrees or more is reported at that piece, with the turn into it: the turn and the steps
// are one item. A landing between two flights is no approach. With an origin, the origin's part
// holds the turn where the run ends (from its last element onto the next) and that next element
// as the maneuver end, so that a conflict rule can join the steps and that turn into one item.
class CElevationRecognizer : public CRecognizerBase
{
  public:
    // shapeAttribute: 0xFFFFFFFF when the network has no "SHAPE"; no course is told then.
    // lengthAttribute: the element length in miles (0xFFFFFFFF: no approach is taken).
    CElevationRecognizer(std::uint32_t recognizerId,
                         const SRoadGroupRef& roadGroups,
                         const STurnAngleState& turns,
                         std::uint32_t shapeAttribute,
                         std::uint32_t lengthAttribute = 0xFFFFFFFFu,
                         double approach = 0.0,
                         std::uint32_t origin = 0xFFFFFFFFu);
    ~CElevationRecognizer() override;

    void Init(const CMyUnkPtr<CPathI>& path) override;
    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override;

  private:
    std::int32_t RoadGroupOf(std::uint32_t element) const;
    // 1 up, 2 down, 0 when the heights of the first vertex of first and the last vertex of last
    // are equal or not known.
    std::uint32_t CourseOf(std::uint32_t first, std::uint32_t last) const;
    static bool IsLevelChange(std::int32_t group) noexcept;
    // Whether the element at index is a short piece of way that leads onto a run.
    bool IsApproach(std::uint32_t index) const;

    std::uint32_t m_recognizerId;
    // The first index examined again: indices after 0 and below it lie inside the last run.
    std::uint32_t m_lastIndex = 0;
    SRoadGroupRef m_roadGroups;
    STurnAngleState m_turns;
    std::uint32_t m_shapeAttribute;
    std::uint32_t m_lengthAttribute;
    double m_approach;
    // The part of the turn where the run ends; kRecognitionOwnPart: none is kept.
    std::uint32_t m_origin;
};

// The door recognizer of configuration: "BuildingNameAttribute" is required ("Not implemented").
// Empty, with the reason in why, when the road-name set-up has no family or the network lacks
// its name field.
CMyUnkPtr<CRecognizerI> MakeDoorTransitionRecognizer(std::uint32_t number,
                                                     const CMyUnkPtr<CNamesSetupI>& namesSetup,
                                                     CDirConfigRecognizerI& configuration,
                                                     const CMyUnkPtr<CDirectionsNetworkI>& network,
                                                     CMyString& why);

// The elevation recognizer: "DistanceThreshold" is the approach length in miles (none by
// default), "Origin" the part of the turn where the run ends (none by default). Empty, with the
// reason in why, when the network has no "ROADGROUP", the turn attributes do not bind, or an
// approach is asked for and the network has no "LENGTH".
CMyUnkPtr<CRecognizerI> MakeElevationRecognizer(std::uint32_t number,
                                                CDirConfigRecognizerI& configuration,
                                                const CMyUnkPtr<CDirectionsNetworkI>& network,
                                                const CMyUnkPtr<CIdentifiersCache>& originIds,
                                                CMyString& why);
