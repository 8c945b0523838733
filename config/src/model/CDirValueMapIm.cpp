#include "model/CDirValueMapIm.h"

std::uint32_t CDirValueMapIm::Lookup(const char16_t* key, const char16_t*& value)
{
    // A pointer into the stored value: it stays valid whatever is looked up next.
    return rovadel::config::detail::TextFound(m_values.FindValue(key), value);
}

void CDirValueMapIm::SetValue(const char16_t* key, const char16_t* value) { m_values[key] = value; }

CDirConfigAttributesIm::SAttribute* CDirConfigAttributesIm::Find(std::int32_t index) noexcept
{
    return index < 0 || index >= m_attributes.GetSize() ? nullptr : &m_attributes[index];
}

std::uint32_t CDirConfigAttributesIm::GetCount()
{
    return static_cast<std::uint32_t>(m_attributes.GetSize());
}

const char16_t* CDirConfigAttributesIm::GetName(std::int32_t index)
{
    const SAttribute* attribute = Find(index);
    return attribute != nullptr ? attribute->name.GetText() : u"";
}

std::uint32_t CDirConfigAttributesIm::GetDefault(std::int32_t index, const char16_t*& value)
{
    const SAttribute* attribute = Find(index);
    value = attribute != nullptr ? attribute->defaultValue.GetText() : u"";
    return attribute != nullptr ? attribute->hasDefault : 0u;
}

std::uint32_t CDirConfigAttributesIm::GetValueMap(std::int32_t index, CMyUnkPtr<CDirValueMapI>& map)
{
    const SAttribute* attribute = Find(index);
    if (attribute == nullptr)
    {
        map.Release();
        return 0;
    }
    return rovadel::config::detail::CopyReference(attribute->valueMap, map);
}

std::uint32_t
CDirConfigAttributesIm::GetOrigin(std::int32_t index, const char16_t*& name, std::uint32_t& kind)
{
    const SAttribute* attribute = Find(index);
    if (attribute == nullptr || attribute->hasOrigin == 0)
    {
        name = u"";
        return 0;
    }
    name = attribute->originName.GetText();
    kind = attribute->originKind;
    return 1;
}

std::int32_t CDirConfigAttributesIm::AddAttribute(const char16_t* name)
{
    SAttribute attribute;
    attribute.name = name;
    return m_attributes.Add(std::move(attribute));
}

void CDirConfigAttributesIm::SetDefault(std::int32_t index, const char16_t* value)
{
    if (SAttribute* attribute = Find(index))
    {
        attribute->defaultValue = value;
        attribute->hasDefault = 1;
    }
}

void CDirConfigAttributesIm::SetValueMap(std::int32_t index, const CMyUnkPtr<CDirValueMapI>& map)
{
    if (SAttribute* attribute = Find(index))
        attribute->valueMap = map;
}

void CDirConfigAttributesIm::SetOrigin(std::int32_t index, const char16_t* name, std::uint32_t kind)
{
    if (SAttribute* attribute = Find(index))
    {
        attribute->originName = name;
        attribute->originKind = kind;
        attribute->hasOrigin = 1;
    }
}

std::uint32_t CDirConfigPluginsIm::GetCount()
{
    return static_cast<std::uint32_t>(m_ids.GetSize());
}

const char16_t* CDirConfigPluginsIm::GetId(std::int32_t index)
{
    return index < 0 || index >= m_ids.GetSize() ? u"" : m_ids[index].GetText();
}

double CDirConfigPluginsIm::GetSensitivity(std::int32_t index)
{
    return index < 0 || index >= m_sensitivities.GetSize() ? 0.0 : m_sensitivities[index];
}

void CDirConfigPluginsIm::AddPlugin(const char16_t* id, double sensitivity)
{
    m_ids.Add(CMyString(id));
    try
    {
        m_sensitivities.Add(sensitivity);
    }
    catch (...)
    {
        m_ids.RemoveAt(m_ids.GetSize() - 1);
        throw;
    }
}
