/*
 * Stores each error's message and context as one record, so that one index reads both, and answers
 * an index out of range with an empty text.
 */
#include "parser/CXmlParsingErrors.h"

#include <utility>

void CXmlParsingErrors::Add(const char16_t* message, const char16_t* context)
{
    // The record is filled before the list is touched, so a text copy that throws adds nothing.
    SRecord record;
    record.message = message != nullptr ? message : u"";
    record.context = context;
    m_records.Add(std::move(record));
}

void CXmlParsingErrors::Clear() noexcept { m_records.RemoveAll(); }

std::uint32_t CXmlParsingErrors::GetCount() const noexcept
{
    return static_cast<std::uint32_t>(m_records.GetSize());
}

const char16_t* CXmlParsingErrors::GetMessage(std::int32_t index) const noexcept
{
    return index < 0 || index >= m_records.GetSize() ? u"" : m_records[index].message.GetText();
}

const char16_t* CXmlParsingErrors::GetContext(std::int32_t index) const noexcept
{
    return index < 0 || index >= m_records.GetSize() ? u"" : m_records[index].context.GetText();
}
