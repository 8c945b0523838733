#include "model/CDirConfigTokenIm.h"

using rovadel::config::detail::CopyReference;
using rovadel::config::detail::TextIfNotEmpty;

const char16_t* CDirConfigTokenIm::GetId() { return m_id.GetText(); }

std::uint32_t CDirConfigTokenIm::GetType() { return m_type; }

std::uint32_t CDirConfigTokenIm::GetFeedType() { return m_feedType; }

std::uint32_t CDirConfigTokenIm::GetOrigin(const char16_t*& origin)
{
    return TextIfNotEmpty(m_origin, origin);
}

std::uint32_t CDirConfigTokenIm::GetSectors(CMyUnkPtr<CDirConfigSectorsI>& sectors)
{
    if (m_type != eTTSector)
    {
        sectors.Release();
        return 0;
    }
    return CopyReference(m_sectors, sectors);
}

std::uint32_t CDirConfigTokenIm::GetSwitch(CMyUnkPtr<CDirConfigSwitchI>& cases)
{
    if (m_type != eTTSelect)
    {
        cases.Release();
        return 0;
    }
    return CopyReference(m_switch, cases);
}

std::uint32_t CDirConfigTokenIm::GetResource(std::uint32_t key, const char16_t*& stringId)
{
    return m_resources.Lookup(key, stringId);
}

std::uint32_t CDirConfigTokenIm::GetParam(std::uint32_t id, const char16_t*& value)
{
    return m_params.Lookup(id, value);
}

void CDirConfigTokenIm::SetId(const char16_t* id) { m_id = id; }

void CDirConfigTokenIm::SetType(std::uint32_t type) noexcept { m_type = type; }

void CDirConfigTokenIm::SetFeedType(std::uint32_t feedType) noexcept { m_feedType = feedType; }

void CDirConfigTokenIm::SetOrigin(const char16_t* origin) { m_origin = origin; }

void CDirConfigTokenIm::SetSectors(const CMyUnkPtr<CDirConfigSectorsI>& sectors) noexcept
{
    m_sectors = sectors;
}

void CDirConfigTokenIm::SetSwitch(const CMyUnkPtr<CDirConfigSwitchI>& cases) noexcept
{
    m_switch = cases;
}

void CDirConfigTokenIm::SetResource(std::uint32_t key, const char16_t* stringId)
{
    m_resources.Set(key, stringId);
}

void CDirConfigTokenIm::SetParam(std::uint32_t id, const char16_t* value)
{
    m_params.Set(id, value);
}
