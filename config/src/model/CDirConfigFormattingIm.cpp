#include "model/CDirConfigFormattingIm.h"

namespace
{

template <class T>
std::uint32_t FindIn(const CMyIntMap<CMyUnkPtr<T>>& map, std::uint32_t key, CMyUnkPtr<T>& out)
{
    const CMyUnkPtr<T>* held = map.FindValue(key);
    if (held == nullptr)
    {
        out.Release();
        return 0;
    }
    return rovadel::config::detail::CopyReference(*held, out);
}

} // namespace

std::uint32_t CDirConfigFormattingIm::FindTimeUnit(std::uint32_t unitId,
                                                   CMyUnkPtr<CDirConfigUnitI>& unit)
{
    return FindIn(m_timeUnits, unitId, unit);
}

std::uint32_t CDirConfigFormattingIm::FindLengthUnit(std::uint32_t unitId,
                                                     CMyUnkPtr<CDirConfigUnitI>& unit)
{
    return FindIn(m_lengthUnits, unitId, unit);
}

std::uint32_t CDirConfigFormattingIm::FindUnitSwitch(std::uint32_t baseUnit,
                                                     CMyUnkPtr<CDirConfigUnitSwitchI>& unitSwitch)
{
    return FindIn(m_unitSwitches, baseUnit, unitSwitch);
}

std::uint32_t CDirConfigFormattingIm::FindGroup(std::uint32_t groupId,
                                                CMyUnkPtr<CDirConfigGroupI>& group)
{
    return FindIn(m_groups, groupId, group);
}

void CDirConfigFormattingIm::SetTimeUnit(std::uint32_t unitId,
                                         const CMyUnkPtr<CDirConfigUnitI>& unit)
{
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
