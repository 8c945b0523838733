/*
 * Stores one element of a path: a network record plus source ids, source positions, stop index and
 * times. Optional ids carry a flag raised by their setter, and their getters answer false until
 * then, leaving the caller's variable alone. The times use their own null marker in the same way.
 */
#include "route/CPathElementIm.h"

std::uint32_t CPathElementIm::GetElementType() const { return m_record.kind; }

bool CPathElementIm::GetElementID(std::uint32_t& id) const
{
    if (m_hasElementId == 0)
        return false;
    id = m_record.elementId;
    return true;
}

// Points into this object, so later setter calls show through it and it must not outlive the
// element.
const SNetworkElement* CPathElementIm::GetElementRecord() const { return &m_record; }

bool CPathElementIm::GetSourceID(std::uint32_t& id) const
{
    if (m_hasSourceId == 0)
        return false;
    id = m_sourceId;
    return true;
}

bool CPathElementIm::GetSourceOID(std::uint32_t& oid) const
{
    if (m_hasSourceOid == 0)
        return false;
    oid = m_sourceOid;
    return true;
}

// The record holds fractions and the interface speaks in percent: 0.25 is answered as 25.
double CPathElementIm::GetFromPosition() const { return m_record.fromFraction * 100.0; }

double CPathElementIm::GetToPosition() const { return m_record.toFraction * 100.0; }

// Already in percent as stored, so no scaling here; SetFractions does not affect it.
double CPathElementIm::GetSourceFromPosition() const { return m_sourceFrom; }

double CPathElementIm::GetSourceToPosition() const { return m_sourceTo; }

std::uint32_t CPathElementIm::GetDirection() const { return m_record.along; }

std::uint32_t CPathElementIm::GetStopIndex() const { return m_stopIndex; }

bool CPathElementIm::GetStartTime(SNullableDouble& time) const
{
    if (m_startTime.isNull != 0)
        return false;
    time = m_startTime;
    return true;
}

bool CPathElementIm::GetUTCShift(SNullableDouble& shift) const
{
    if (m_utcShift.isNull != 0)
        return false;
    shift = m_utcShift;
    return true;
}

void CPathElementIm::SetElementID(std::uint32_t id) noexcept
{
    m_record.elementId = id;
    m_hasElementId = 1;
}

void CPathElementIm::SetFractions(double fromFraction, double toFraction) noexcept
{
    m_record.fromFraction = fromFraction;
    m_record.toFraction = toFraction;
}

// The id is written twice because GetSourceID reads the member while users of GetElementRecord
// read the record. Both must change together.
void CPathElementIm::SetSourceID(std::uint32_t id) noexcept
{
    m_sourceId = id;
    m_record.sourceId = id;
    m_hasSourceId = 1;
}

// Kept only in the member; the record is not touched.
void CPathElementIm::SetSourceOID(std::uint32_t oid) noexcept
{
    m_sourceOid = oid;
    m_hasSourceOid = 1;
}

void CPathElementIm::SetSourcePositions(double fromPercent, double toPercent) noexcept
{
    m_sourceFrom = fromPercent;
    m_sourceTo = toPercent;
}
