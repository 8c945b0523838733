#pragma once

// One configurable token: type, feed type, origin, sectors or cases, parameters and resources.

#include "config/CDirConfigTokenI.h"
#include "model/DirConfigModelHelpers.h"

class CDirConfigTokenIm : public CDirConfigTokenI
{
  public:
    const char16_t* GetId() override;
    std::uint32_t GetType() override;
    std::uint32_t GetFeedType() override;
    std::uint32_t GetOrigin(const char16_t*& origin) override;
    std::uint32_t GetSectors(CMyUnkPtr<CDirConfigSectorsI>& sectors) override;
    std::uint32_t GetSwitch(CMyUnkPtr<CDirConfigSwitchI>& cases) override;
    std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) override;
    std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) override;

    void SetId(const char16_t* id);
    void SetType(std::uint32_t type) noexcept;
    void SetFeedType(std::uint32_t feedType) noexcept;
    void SetOrigin(const char16_t* origin);
    void SetSectors(const CMyUnkPtr<CDirConfigSectorsI>& sectors) noexcept;
    void SetSwitch(const CMyUnkPtr<CDirConfigSwitchI>& cases) noexcept;
    void SetResource(std::uint32_t key, const char16_t* stringId);
    void SetParam(std::uint32_t id, const char16_t* value);

  private:
    std::uint32_t m_type = eTTSystem;
    std::uint32_t m_feedType = eTFTAzimuth;
    CMyString m_id;
    CMyString m_origin;
    CMyUnkPtr<CDirConfigSectorsI> m_sectors;
    CMyUnkPtr<CDirConfigSwitchI> m_switch;
    rovadel::config::detail::CDirKeyedTexts m_params;
    rovadel::config::detail::CDirKeyedTexts m_resources;
};
