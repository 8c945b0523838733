#pragma once

// CPathElementIm: the path element that the route builders fill. Create it with
// MakeMyUnk<CPathElementIm>(): a new element has no element, source or source object id, covers
// its whole edge (from 0, to 100 percent) and has no timing.

#include "route/CPathElementI.h"

#include <cstdint>

class CPathElementIm : public CPathElementI
{
  public:
    CPathElementIm() = default;

    std::uint32_t GetElementType() const override;
    bool GetElementID(std::uint32_t& id) const override;
    const SNetworkElement* GetElementRecord() const override;
    bool GetSourceID(std::uint32_t& id) const override;
    bool GetSourceOID(std::uint32_t& oid) const override;
    double GetFromPosition() const override;
    double GetToPosition() const override;
    double GetSourceFromPosition() const override;
    double GetSourceToPosition() const override;
    std::uint32_t GetDirection() const override;
    std::uint32_t GetStopIndex() const override;
    bool GetStartTime(SNullableDouble& time) const override;
    bool GetUTCShift(SNullableDouble& shift) const override;

    // The builders' setters.
    void SetElementType(std::uint32_t kind) noexcept { m_record.kind = kind; }
    // Sets the record's element id and marks it present.
    void SetElementID(std::uint32_t id) noexcept;
    void SetTraversalID(std::uint32_t id) noexcept { m_record.traversalId = id; }
    // 1 along the digitized direction, 0 against.
    void SetDirection(std::uint32_t along) noexcept { m_record.along = along; }
    // The covered span of the edge as fractions (0 to 1).
    void SetFractions(double fromFraction, double toFraction) noexcept;
    // Sets the source id (also the record's source id) and marks it present.
    void SetSourceID(std::uint32_t id) noexcept;
    void SetSourceOID(std::uint32_t oid) noexcept;
    // Positions on the source feature in percent.
    void SetSourcePositions(double fromPercent, double toPercent) noexcept;
    void SetStopIndex(std::uint32_t stop) noexcept { m_stopIndex = stop; }
    void SetStartTime(double time) noexcept { m_startTime = {time, 0}; }
    void SetUTCShift(double days) noexcept { m_utcShift = {days, 0}; }
    // The record itself, for builders that copy a whole record.
    SNetworkElement& Record() noexcept { return m_record; }

  protected:
    ~CPathElementIm() override = default;

  private:
    std::uint32_t m_hasElementId = 0;
    SNetworkElement m_record;
    std::uint32_t m_hasSourceId = 0;
    std::uint32_t m_sourceId = 0;
    std::uint32_t m_hasSourceOid = 0;
    std::uint32_t m_sourceOid = kNoElementId;
    double m_sourceFrom = 0.0;
    double m_sourceTo = 0.0;
    std::uint32_t m_stopIndex = 0;
    SNullableDouble m_startTime;
    SNullableDouble m_utcShift;
};
