#pragma once

// CDirSourceSetupIm: the directions settings of one network source (name field sets, shields,
// admin-area field, attribute field records). Created with MakeMyUnk<CDirSourceSetupIm>().

#include "config/CDirSetupI.h"
#include "core/CMyArray.h"
#include "core/CMyString.h"

#include <cstdint>

class CDirSourceSetupIm : public CDirSourceSetupI
{
  public:
    struct SNameEntry
    {
        std::uint32_t key = 0;
        CMyString field;
    };
    struct SNameSet
    {
        std::uint32_t setIndex = 0;
        CMyArray<SNameEntry> entries;
    };
    struct SAttributeField
    {
        CMyString attributeName;
        CMyString firstField;
        CMyString secondField;
        std::uint32_t valueType = 0;
    };

    CDirSourceSetupIm() = default;
    ~CDirSourceSetupIm() override = default;
    CDirSourceSetupIm(const CDirSourceSetupIm&) = delete;
    CDirSourceSetupIm& operator=(const CDirSourceSetupIm&) = delete;

    std::uint32_t GetNameCount() override;
    bool GetNameField(std::int32_t set, std::uint32_t key, const char16_t*& text) override;
    std::uint32_t GetShieldFieldsKind() override;
    bool GetShieldField(const char16_t*& text) override;
    bool GetShieldTypeField(const char16_t*& text) override;
    bool GetShieldNumberField(const char16_t*& text) override;
    bool GetShieldDesc(CMyUnkPtr<CDirShieldDescI>& descriptions) override;
    bool GetAdminAreaField(const char16_t*& text) override;
    std::uint32_t GetAttributeFieldCount() override;
    void GetAttributeField(std::int32_t index,
                           const char16_t*& attributeName,
                           const char16_t*& firstField,
                           const char16_t*& secondField,
                           std::uint32_t& valueType) override;

    // Appends a new, empty name field set under the next set index and answers that index.
    std::uint32_t AddNameSet();
    // Appends an entry to the set of that set index; std::runtime_error("Generic exception") when
    // no set has it.
    void AddNameField(std::uint32_t setIndex, std::uint32_t key, const char16_t* field);
    void AddAttributeField(const char16_t* attributeName,
                           const char16_t* firstField,
                           const char16_t* secondField,
                           std::uint32_t valueType);
    void SetAdminAreaField(const char16_t* field);
    // Kind 0 (none), 1 (field) or 2 (type and number fields with descriptions).
    void SetShieldKind(std::uint32_t kind) noexcept { m_shieldKind = kind; }
    void SetShieldField(const char16_t* field);
    void SetShieldTypeField(const char16_t* field);
    void SetShieldNumberField(const char16_t* field);
    void SetShieldDesc(const CMyUnkPtr<CDirShieldDescI>& descriptions);
    std::uint32_t GetNextSetIndex() const noexcept { return m_nextSetIndex; }

  private:
    CMyArray<SNameSet> m_nameSets;
    std::uint32_t m_nextSetIndex = 0;
    std::uint32_t m_shieldKind = 0;
    CMyString m_shieldField;
    CMyString m_shieldTypeField;
    CMyString m_shieldNumberField;
    CMyUnkPtr<CDirShieldDescI> m_shieldDesc;
    CMyString m_adminAreaField;
    CMyArray<SAttributeField> m_attributeFields;
};
