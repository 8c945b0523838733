#include "names/CSimpleNamesListReader.h"

#include "core/CMyUnkWrap.h"
#include "core/CRDataType.h"
#include "core/CStringVisitor.h"
#include "core/Utf16Text.h"
#include "names/CNamesCache.h"
#include "network/CRecordI.h"
#include "network/CTableI.h"

#include <stdexcept>
#include <string_view>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace
{
[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

bool IsTrimmed(char16_t c) noexcept
{
    // Printable ASCII, the ends of nearly every name, is no space to either of ICU's tests.
    if (c > 0x20 && c < 0x7F)
        return false;
    if (c >= 0x1C && c <= 0x1F)
        return false;
    return u_isspace(c) || u_isWhitespace(c);
}

bool IsNullFieldName(const CMyString& name) noexcept
{
    return u_strcasecmp(name.GetText(), u"null", U_FOLD_CASE_DEFAULT) == 0;
}

// A value's text as CStringVisitor writes it; a text value's own text is read where the value
// holds it rather than copied.
class CNameTextVisitor final : public CRDataTypeVisitor
{
  public:
    // The text, or null when the value gives none; valid while the value lives.
    const char16_t* Read(CRDataType& value)
    {
        m_text = nullptr;
        value.Accept(this);
        return m_text;
    }

    std::uint32_t GetVersion() const override { return 1; }
    void VisitString(CRStringType& value) override
    {
        const char16_t* text = nullptr;
        value.GetValue(text);
        m_text = text != nullptr ? text : u"";
    }
    void VisitGeneric(CRGenericType& value) override { Written(value); }
    void VisitVoid(CRVoidType& value) override { Written(value); }
    void VisitUINT32(CRUINT32Type& value) override { Written(value); }
    void VisitINT32(CRINT32Type& value) override { Written(value); }
    void VisitFLOAT64(CRFLOAT64Type& value) override { Written(value); }

  private:
    // Any other value: its text as CStringVisitor writes it.
    void Written(CRDataType& value)
    {
        QHelperVisitors::CStringVisitor words;
        value.Accept(&words);
        if (!words.HasValue())
            return;
        m_words = words.GetText();
        m_text = m_words.GetText();
    }

    const char16_t* m_text = nullptr;
    CMyString m_words;
};
} // namespace

std::u16string_view TrimNameValue(const char16_t* value, char16_t (&buffer)[kNameValueUnits + 1])
{
    const char16_t* text = value != nullptr ? value : u"";
    // A text that fits is trimmed where it is; a longer one is copied, cut at a whole character.
    std::uint32_t n = 0;
    while (n <= kNameValueUnits && text[n] != u'\0')
        ++n;
    if (n > kNameValueUnits)
    {
        n = CopyWideTextChars(buffer, kNameValueUnits + 1, text);
        text = buffer;
    }
    std::uint32_t first = 0;
    std::uint32_t last = n;
    while (first < last && IsTrimmed(text[first]))
        ++first;
    while (last > first && IsTrimmed(text[last - 1]))
        --last;
    return std::u16string_view(text + first, last - first);
}

CSimpleNamesListReader::CSimpleNamesListReader() = default;

CSimpleNamesListReader::~CSimpleNamesListReader() = default;

void CSimpleNamesListReader::Init(const CMyUnkPtr<CTableI>& table,
                                  const CMyUnkPtr<CNameGenI>& generator,
                                  const CMyUnkPtr<CNamesCache>& texts)
{
    m_table = table;
    m_generator = generator;
    m_texts = texts;
    m_pool.SetCapacity(5);
    m_baseKeys = CRoadNameStaticImpl::BaseNameKeys(*generator);
    m_bindings.RemoveAll();
    const std::uint32_t fields = generator->GetFieldCount();
    m_bindings.SetSize(static_cast<std::int32_t>(fields));
    for (std::uint32_t f = 0; f < fields; ++f)
    {
        CMyArray<SComponentRecord>& records = m_bindings[static_cast<std::int32_t>(f)];
        const std::uint32_t components = generator->GetFieldComponentCount(f);
        for (std::uint32_t p = 0; p < components; ++p)
        {
            SComponentRecord record;
            record.key = generator->GetComponentID(f, p);
            CMyString fieldName;
            generator->GetComponentValue(f, record.key, fieldName);
            if (!fieldName.IsEmpty() && !IsNullFieldName(fieldName))
            {
                std::uint32_t index = 0;
                if (!table || !table->FindField(fieldName.GetText(), index))
                    ThrowUserError();
                record.fieldIndex = index;
                if (!generator->GetValueMap(f, record.key, record.valueMap))
                    record.valueMap.Release();
                // Only the bound components are kept: a row passes over no unbound one.
                records.Add(std::move(record));
            }
        }
    }
}

bool CSimpleNamesListReader::Fetch(std::uint32_t objectId)
{
    if (m_bindings.IsEmpty() || !m_table)
        return false;
    m_row.Release();
    return m_table->GetRecord(objectId, m_row) && m_row;
}

void CSimpleNamesListReader::Release() { m_row.Release(); }

std::uint32_t CSimpleNamesListReader::GetEntryCount()
{
    return static_cast<std::uint32_t>(m_bindings.GetSize());
}

CMyUnkPtr<CRoadNameStaticImpl> CSimpleNamesListReader::TakeRoadName()
{
    CMyUnkPtr<CRoadNameStaticImpl> name = m_pool.TakeFree();
    if (!name)
    {
        name = MakeMyUnk<CRoadNameStaticImpl>(*m_texts);
        m_pool.Add(name);
    }
    name->Refill(m_baseKeys);
    return name;
}

bool CSimpleNamesListReader::Read(std::int32_t field, CMyUnkPtr<CRoadNameI>& name)
{
    if (field < 0 || field >= m_bindings.GetSize() || !m_row)
        return false;
    CMyUnkPtr<CRoadNameStaticImpl> taken;
    CNameTextVisitor reader;
    const CMyArray<SComponentRecord>& records = m_bindings[field];
    for (std::int32_t i = 0; i < records.GetSize(); ++i)
    {
        const SComponentRecord& record = records[i];
        CMyUnkPtr<CRDataType> value;
        const char16_t* text = nullptr;
        // A text kept in place is the String GetValue would give, read without making it.
        if (m_row->PeekText(record.fieldIndex, text))
            text = text != nullptr ? text : u"";
        else
        {
            if (!m_row->GetValue(record.fieldIndex, value) || !value)
                ThrowUserError();
            text = reader.Read(*value);
            if (text == nullptr)
                continue;
        }
        const char16_t* mapped = nullptr;
        if (record.valueMap && record.valueMap->Lookup(text, mapped) && mapped != nullptr)
            text = mapped;
        char16_t buffer[kNameValueUnits + 1];
        const std::u16string_view trimmed = TrimNameValue(text, buffer);
        if (trimmed.empty())
            continue;
        if (!taken)
            taken = TakeRoadName();
        taken->SetComponent(record.key, trimmed);
    }
    if (!taken)
        return false;
    name = taken;
    return true;
}

void CSimpleNamesListReader::ClearCache() { m_pool.Clear(); }
