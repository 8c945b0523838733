#pragma once

// The network section's records: configured attributes, their value maps, and the plug-ins.

#include "config/CDirConfigNetworkI.h"
#include "core/CMyStrMap.h"
#include "model/DirConfigModelHelpers.h"

// Raw values mapped to other values. A lookup answers a pointer into the stored value, so every
// text handed out stays valid and unchanged while the map lives.
class CDirValueMapIm : public CDirValueMapI
{
  public:
    std::uint32_t Lookup(const char16_t* key, const char16_t*& value) override;

    // Enters value under key; a later pair with the same key replaces the earlier.
    void SetValue(const char16_t* key, const char16_t* value);

  private:
    CMyStrMap<CMyString> m_values;
};

class CDirConfigAttributesIm : public CDirConfigAttributesI
{
  public:
    std::uint32_t GetCount() override;
    const char16_t* GetName(std::int32_t index) override;
    std::uint32_t GetDefault(std::int32_t index, const char16_t*& value) override;
    std::uint32_t GetValueMap(std::int32_t index, CMyUnkPtr<CDirValueMapI>& map) override;
    std::uint32_t
    GetOrigin(std::int32_t index, const char16_t*& name, std::uint32_t& kind) override;

    // Appends a record with that name and nothing else; answers its index.
    std::int32_t AddAttribute(const char16_t* name);
    void SetDefault(std::int32_t index, const char16_t* value);
    void SetValueMap(std::int32_t index, const CMyUnkPtr<CDirValueMapI>& map);
    void SetOrigin(std::int32_t index, const char16_t* name, std::uint32_t kind);

  private:
    struct SAttribute
    {
        CMyString name;
        CMyString defaultValue;
        std::uint32_t hasDefault = 0;
        CMyUnkPtr<CDirValueMapI> valueMap;
        std::uint32_t hasOrigin = 0;
        CMyString originName;
        std::uint32_t originKind = 0;
    };

    SAttribute* Find(std::int32_t index) noexcept;

    CMyArray<SAttribute> m_attributes;
};

class CDirConfigPluginsIm : public CDirConfigPluginsI
{
  public:
    std::uint32_t GetCount() override;
    const char16_t* GetId(std::int32_t index) override;
    double GetSensitivity(std::int32_t index) override;

    void AddPlugin(const char16_t* id, double sensitivity);

  private:
    CMyArray<CMyString> m_ids;
    CMyArray<double> m_sensitivities;
};
