#pragma once

// The recognizers that read the network alone: the restriction recognizer (where the route enters
// an element, junction or turn on which a restriction attribute holds) and the turning-arc
// recognizer (every turning-arc element that begins at its edge's start).

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "generator/Recognizers.h"
#include "route/TurnGeometry.h"

#include <cstdint>

class CDirectionsNetworkI;

// Reports, per restriction attribute of the network in attribute order, where the route enters
// an element, junction or turn on which it holds (attribute 11: the attribute's index).
class CRestrictionRecognizer : public CRecognizerBase
{
  public:
    explicit CRestrictionRecognizer(std::uint32_t recognizerId) noexcept;
    ~CRestrictionRecognizer() override;

    // Collects the network's restriction attributes. False, with the reason in why, when there
    // is none or reading them fails.
    bool Initialize(const CMyUnkPtr<CDirectionsNetworkI>& network, CMyString& why);

    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override;

  private:
    bool Holds(std::uint32_t element, std::uint32_t attribute) const;
    bool EntersRestriction(std::uint32_t index, std::uint32_t attribute) const;

    std::uint32_t m_recognizerId;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyVector<std::uint32_t> m_restrictions;
    std::uint32_t m_valid = 0;
};

// Reports each turning-arc element (road class 11) that begins at its edge's start as a maneuver:
// attributes 16 (curve angle), 19, 21 (the next element of the route part), 24 (azimuth) and 13.
class CTurningArcRecognizer : public CRecognizerBase
{
  public:
    explicit CTurningArcRecognizer(std::uint32_t recognizerId) noexcept;
    ~CTurningArcRecognizer() override;

    // Binds the turn-angle helper (TURNANGLE, SHAPE) and the road-group helper (ROADGROUP).
    // False, with the reason in why, when either cannot be bound.
    bool Initialize(const CMyUnkPtr<CDirectionsNetworkI>& network, CMyString& why);

    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override;

  private:
    std::uint32_t m_recognizerId;
    SRoadGroupRef m_roadGroup;
    STurnAngleState m_turns;
};
