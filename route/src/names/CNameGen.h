#pragma once

// CNameGen: the name fields of one network source with a source setup (see CNameGenI). Create it
// with MakeMyUnk<CNameGen>() and Init it with the source setup.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "route/CNameGenI.h"

#include <cstdint>

class CDirSourceSetupI;

class CNameGen : public CNameGenI
{
  public:
    CNameGen();
    ~CNameGen() override;

    // Builds the field list: "Shield" when the shield kind is not 0, then "Name" and "Name%lu"
    // for each alternate name field set.
    void Init(const CMyUnkPtr<CDirSourceSetupI>& setup);

    std::uint32_t GetComponentKind(std::uint32_t k) override;
    std::uint32_t GetFieldCount() override;
    void GetFieldName(std::uint32_t f, CMyString& name) override;
    std::uint32_t GetComponentCount() override;
    void GetComponentValue(std::uint32_t f, std::uint32_t k, CMyString& value) override;
    std::uint32_t GetFieldComponentCount(std::uint32_t f) override;
    std::uint32_t GetComponentID(std::uint32_t f, std::uint32_t p) override;
    bool GetValueMap(std::uint32_t f, std::uint32_t k, CMyUnkPtr<CNameValueMapI>& map) override;
    std::uint32_t GetFieldCountForSlot(std::uint32_t slot) override;
    std::uint32_t MapFieldIndex(std::uint32_t slot, std::uint32_t position) override;
    void GetMappedFieldName(std::uint32_t slot, std::uint32_t position, CMyString& name) override;

  private:
    bool IsShieldField(std::uint32_t f) const noexcept { return m_hasShield != 0 && f == 0; }

    CMyUnkPtr<CDirSourceSetupI> m_setup;
    std::uint32_t m_shieldKind = 0;
    std::uint32_t m_hasShield = 0;
    CMyArray<CMyString> m_fieldNames;
    std::uint32_t m_shieldField = kNoNameField;
    std::uint32_t m_firstNameField = 0;
};
