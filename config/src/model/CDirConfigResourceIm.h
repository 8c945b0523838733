#pragma once

// One language's strings and lookup mappings, and one lookup mapping.

#include "config/CDirConfigResourceI.h"
#include "core/CMyStrMap.h"
#include "model/DirConfigModelHelpers.h"

class CDirConfigResourceIm : public CDirConfigResourceI
{
  public:
    const char16_t* GetId() override;
    const char16_t* GetDescription() override;
    std::uint32_t IsDefault() override;
    std::uint32_t GetString(const char16_t* id, const char16_t*& text) override;
    std::uint32_t GetLookupMapping(const char16_t* id, CMyUnkPtr<CDirConfigMapI>& map) override;

    void SetId(const char16_t* id);
    void SetDescription(const char16_t* description);
    void SetDefault(std::uint32_t isDefault) noexcept;
    // Each replaces an entry held under the same id.
    void SetString(const char16_t* id, const char16_t* text);
    void SetLookupMapping(const char16_t* id, const CMyUnkPtr<CDirConfigMapI>& map);

  private:
    std::uint32_t m_default = 0;
    CMyString m_id;
    CMyString m_description;
    CMyStrMap<CMyString> m_strings;
    CMyStrMap<CMyUnkPtr<CDirConfigMapI>> m_mappings;
};

class CDirConfigMapIm : public CDirConfigMapI
{
  public:
    std::uint32_t GetCount() override;
    const char16_t* GetValue(std::int32_t index) override;
    std::uint32_t FindKey(const char16_t* key, std::uint32_t& index) override;
    std::uint32_t GetDefaultValue(const char16_t*& value) override;

    void AddPair(const char16_t* key, const char16_t* value);
    void SetDefaultValue(const char16_t* value);

  private:
    CMyArray<CMyString> m_keysAndValues; // key 0, value 0, key 1, value 1, ...
    std::uint32_t m_hasDefault = 0;
    CMyString m_defaultValue;
};
