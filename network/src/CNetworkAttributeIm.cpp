/*
 * Holds one attribute's name, usage kind and value type, all set at construction and only read
 * here afterwards.
 */
#include "network/CNetworkAttributeIm.h"

CNetworkAttributeIm::CNetworkAttributeIm(const char16_t* name,
                                         std::uint32_t usageKind,
                                         std::uint32_t valueType)
    : m_name(name != nullptr ? name : u""), m_usageKind(usageKind), m_valueType(valueType)
{
}

const char16_t* CNetworkAttributeIm::GetName() const
{
    // An unset string gives empty text instead of null.
    return m_name.IsNull() ? u"" : m_name.GetText();
}

std::uint32_t CNetworkAttributeIm::GetUsageKind() const { return m_usageKind; }

std::uint32_t CNetworkAttributeIm::GetValueType() const { return m_valueType; }
