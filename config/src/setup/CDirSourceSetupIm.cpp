#include "setup/CDirSourceSetupIm.h"

#include <stdexcept>

std::uint32_t CDirSourceSetupIm::GetNameCount()
{
    return static_cast<std::uint32_t>(m_nameSets.GetSize());
}

bool CDirSourceSetupIm::GetNameField(std::int32_t set, std::uint32_t key, const char16_t*& text)
{
    if (set < 0 || set >= m_nameSets.GetSize())
        return false;
    for (const SNameEntry& entry : m_nameSets[set].entries)
        if (entry.key == key)
        {
            text = entry.field.GetText();
            return true;
        }
    return false;
}

std::uint32_t CDirSourceSetupIm::GetShieldFieldsKind() { return m_shieldKind; }

bool CDirSourceSetupIm::GetShieldField(const char16_t*& text)
{
    if (m_shieldKind != 1 || m_shieldField.IsEmpty())
        return false;
    text = m_shieldField.GetText();
    return true;
}

bool CDirSourceSetupIm::GetShieldTypeField(const char16_t*& text)
{
    if (m_shieldKind != 2 || m_shieldTypeField.IsEmpty())
        return false;
    text = m_shieldTypeField.GetText();
    return true;
}

bool CDirSourceSetupIm::GetShieldNumberField(const char16_t*& text)
{
    if (m_shieldKind != 2 || m_shieldNumberField.IsEmpty())
        return false;
    text = m_shieldNumberField.GetText();
    return true;
}

bool CDirSourceSetupIm::GetShieldDesc(CMyUnkPtr<CDirShieldDescI>& descriptions)
{
    if (m_shieldDesc.IsEmpty())
        return false;
    descriptions = m_shieldDesc;
    return true;
}

bool CDirSourceSetupIm::GetAdminAreaField(const char16_t*& text)
{
    if (m_adminAreaField.IsEmpty())
        return false;
    text = m_adminAreaField.GetText();
    return true;
}

std::uint32_t CDirSourceSetupIm::GetAttributeFieldCount()
{
    return static_cast<std::uint32_t>(m_attributeFields.GetSize());
}

void CDirSourceSetupIm::GetAttributeField(std::int32_t index,
                                          const char16_t*& attributeName,
                                          const char16_t*& firstField,
                                          const char16_t*& secondField,
                                          std::uint32_t& valueType)
{
    if (index < 0 || index >= m_attributeFields.GetSize())
        return;
    const SAttributeField& record = m_attributeFields[index];
    attributeName = record.attributeName.GetText();
    firstField = record.firstField.GetText();
    secondField = record.secondField.GetText();
    valueType = record.valueType;
}

std::uint32_t CDirSourceSetupIm::AddNameSet()
{
    SNameSet set;
    set.setIndex = m_nextSetIndex;
    m_nameSets.Add(std::move(set));
    return m_nextSetIndex++;
}

void CDirSourceSetupIm::AddNameField(std::uint32_t setIndex,
                                     std::uint32_t key,
                                     const char16_t* field)
{
    for (SNameSet& set : m_nameSets)
        if (set.setIndex == setIndex)
        {
            SNameEntry entry;
            entry.key = key;
            entry.field = field;
            set.entries.Add(std::move(entry));
            return;
        }
    throw std::runtime_error("Generic exception");
}

void CDirSourceSetupIm::AddAttributeField(const char16_t* attributeName,
                                          const char16_t* firstField,
                                          const char16_t* secondField,
                                          std::uint32_t valueType)
{
    SAttributeField record;
    record.attributeName = attributeName;
    record.firstField = firstField;
    record.secondField = secondField;
    record.valueType = valueType;
    m_attributeFields.Add(std::move(record));
}

void CDirSourceSetupIm::SetAdminAreaField(const char16_t* field) { m_adminAreaField = field; }
void CDirSourceSetupIm::SetShieldField(const char16_t* field) { m_shieldField = field; }
void CDirSourceSetupIm::SetShieldTypeField(const char16_t* field) { m_shieldTypeField = field; }
void CDirSourceSetupIm::SetShieldNumberField(const char16_t* field) { m_shieldNumberField = field; }

void CDirSourceSetupIm::SetShieldDesc(const CMyUnkPtr<CDirShieldDescI>& descriptions)
{
    m_shieldDesc = descriptions;
}
