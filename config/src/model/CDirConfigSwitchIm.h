#pragma once

// The cases of a select token and one case.

#include "config/CDirConfigTokenI.h"
#include "core/CMyHashTable.h"
#include "model/DirConfigModelHelpers.h"

class CDirConfigSwitchIm : public CDirConfigSwitchI
{
  public:
    std::uint32_t GetCount() override;
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigCaseI>& item) override;
    std::uint32_t FindCase(std::uint32_t value, CMyUnkPtr<CDirConfigCaseI>& item) override;

    // Appends a case under its value; false (nothing added) when the value is already held.
    bool AddCase(const CMyUnkPtr<CDirConfigCaseI>& item);

  private:
    CMyHashTable<std::int32_t> m_index{10, 0.9};
    rovadel::config::detail::CDirItemList<CDirConfigCaseI> m_cases;
};

class CDirConfigCaseIm : public CDirConfigCaseI
{
  public:
    std::uint32_t GetValue() override { return static_cast<std::uint32_t>(m_value); }
    std::uint32_t GetManeuverType(std::uint32_t& maneuverType) override
    {
        maneuverType = m_maneuverType;
        return m_hasManeuverType;
    }
    const char16_t* GetResource() override { return m_resource.GetText(); }

    void SetValue(std::int32_t value) noexcept { m_value = value; }
    void SetManeuverType(std::uint32_t maneuverType) noexcept
    {
        m_maneuverType = maneuverType;
        m_hasManeuverType = 1;
    }
    void SetResource(const char16_t* stringId) { m_resource = stringId; }

  private:
    CMyString m_resource;
    std::uint32_t m_hasManeuverType = 0;
    std::uint32_t m_maneuverType = 1; // unknown maneuver
    std::int32_t m_value = -1;
};
