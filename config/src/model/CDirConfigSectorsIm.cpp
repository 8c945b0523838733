/*
 * Finds the range that holds a value and keeps two special sectors, none and any, apart from the
 * list of ranges.
 */
#include "model/CDirConfigSectorsIm.h"

using rovadel::config::detail::CopyReference;

std::uint32_t CDirConfigSectorsIm::GetNoneSector(CMyUnkPtr<CDirConfigSectorI>& sector)
{
    return CopyReference(m_none, sector);
}

std::uint32_t CDirConfigSectorsIm::GetAnySector(CMyUnkPtr<CDirConfigSectorI>& sector)
{
    return CopyReference(m_any, sector);
}

// Both ends belong to a range and the first match wins: with 0 to 45 and 45 to 90, the value 45
// gives index 0. The index fits GetItem. A range whose from is above its to matches nothing, and
// on a miss index is left unchanged.
std::uint32_t CDirConfigSectorsIm::FindSector(double value, std::uint32_t& index)
{
    std::uint32_t position = 0;
    for (const CMyUnkPtr<CDirConfigSectorI>& sector : m_ranges)
    {
        if (sector->GetFrom() <= value && value <= sector->GetTo())
        {
            index = position;
            return 1;
        }
        ++position;
    }
    return 0;
}

std::uint32_t CDirConfigSectorsIm::GetCount() { return m_ranges.GetCount(); }

void CDirConfigSectorsIm::GetItem(std::int32_t index, CMyUnkPtr<CDirConfigSectorI>& sector)
{
    m_ranges.GetItem(index, sector);
}

bool CDirConfigSectorsIm::HasNoneSector() const noexcept { return static_cast<bool>(m_none); }

bool CDirConfigSectorsIm::HasAnySector() const noexcept { return static_cast<bool>(m_any); }

void CDirConfigSectorsIm::SetNoneSector(const CMyUnkPtr<CDirConfigSectorI>& sector) noexcept
{
    m_none = sector;
}

void CDirConfigSectorsIm::SetAnySector(const CMyUnkPtr<CDirConfigSectorI>& sector) noexcept
{
    m_any = sector;
}

void CDirConfigSectorsIm::AddRangeSector(const CMyUnkPtr<CDirConfigSectorI>& sector)
{
    m_ranges.Add(sector);
}
