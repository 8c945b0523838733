/*
 * Keeps a style's time units, length units, unit switches and groups in four separate tables keyed
 * by number. Each Find method passes the result of a table lookup through CopyFound, which
 * supplies both the return value and the caller's pointer.
 */
#include "model/CDirConfigFormattingIm.h"

using rovadel::config::detail::CopyFound;

std::uint32_t CDirConfigFormattingIm::FindTimeUnit(std::uint32_t unitId,
                                                   CMyUnkPtr<CDirConfigUnitI>& unit)
{
    return CopyFound(m_timeUnits.FindValue(unitId), unit);
}

std::uint32_t CDirConfigFormattingIm::FindLengthUnit(std::uint32_t unitId,
                                                     CMyUnkPtr<CDirConfigUnitI>& unit)
{
    // Time and length units do not share a table, so the same id can stand for a different unit in
    // each.
    return CopyFound(m_lengthUnits.FindValue(unitId), unit);
}

std::uint32_t CDirConfigFormattingIm::FindUnitSwitch(std::uint32_t baseUnit,
                                                     CMyUnkPtr<CDirConfigUnitSwitchI>& unitSwitch)
{
    // The key is the base unit the switch applies to.
    return CopyFound(m_unitSwitches.FindValue(baseUnit), unitSwitch);
}

std::uint32_t CDirConfigFormattingIm::FindGroup(std::uint32_t groupId,
                                                CMyUnkPtr<CDirConfigGroupI>& group)
{
    return CopyFound(m_groups.FindValue(groupId), group);
}

void CDirConfigFormattingIm::SetTimeUnit(std::uint32_t unitId,
                                         const CMyUnkPtr<CDirConfigUnitI>& unit)
{
    // Setting an id again replaces the earlier entry; the other Set methods work the same way.
    m_timeUnits[unitId] = unit;
}

void CDirConfigFormattingIm::SetLengthUnit(std::uint32_t unitId,
                                           const CMyUnkPtr<CDirConfigUnitI>& unit)
{
    m_lengthUnits[unitId] = unit;
}

void CDirConfigFormattingIm::SetUnitSwitch(std::uint32_t baseUnit,
                                           const CMyUnkPtr<CDirConfigUnitSwitchI>& unitSwitch)
{
    m_unitSwitches[baseUnit] = unitSwitch;
}

void CDirConfigFormattingIm::SetGroup(std::uint32_t groupId,
                                      const CMyUnkPtr<CDirConfigGroupI>& group)
{
    m_groups[groupId] = group;
}
