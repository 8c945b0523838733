/*
 * Answers queries about an attribute field's name, property and type, signalling through return
 * values whether an answer exists.
 */
#include "core/CAttFieldImpl.h"

#include "core/Utf16Text.h"

std::uint32_t CAttFieldImpl::GetName(char16_t* buffer, std::uint32_t n) const
{
    if (buffer == nullptr)
        return 0;
    return CopyWideTextChars(buffer, n + 1, m_name.GetText());
}

const char16_t* CAttFieldImpl::GetNamePtr() const
{
    return m_name.GetText();
}

int CAttFieldImpl::GetProperty(std::uint32_t& property) const
{
    property = m_property;
    return 1;
}

// Returns 0 and leaves the caller's pointer untouched while no type is set.
int CAttFieldImpl::GetFieldType(CMyUnkPtr<CDFieldType>& type) const
{
    if (m_type.IsEmpty())
        return 0;
    type = m_type;
    return 1;
}

CMyUnknownI* CAttFieldImpl::GetUnknown()
{
    return nullptr;
}

void CAttFieldImpl::SetName(const char16_t* name)
{
    m_name = name != nullptr ? name : u"";
}
