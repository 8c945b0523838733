/*
 * Reads typed values from table rows and selects rows by a list of ids, turning each failure into
 * an Ensure failure so that callers need no checks of their own.
 */
#include "attributes/RowValues.h"

#include "core/CRDataType.h"
#include "core/Ensure.h"
#include "network/WhereClause.h"

namespace rovadel::route::detail
{
namespace
{
CMyUnkPtr<CRDataType> ReadValue(CRecordI& record, std::uint32_t field, std::uint32_t type)
{
    CMyUnkPtr<CRDataType> value;
    // The type is compared before the callers' static_cast, which relies on it; an integer column
    // read as a double fails here and is not converted.
    Ensure(record.GetValue(field, value) && value && value->GetTypeId() == type);
    return value;
}
} // namespace

std::int32_t ReadInt32(CRecordI& record, std::uint32_t field)
{
    const CMyUnkPtr<CRDataType> value = ReadValue(record, field, kRDTypeINT32);
    return static_cast<const CRINT32Type*>(value.Get())->GetValue();
}

double ReadDouble(CRecordI& record, std::uint32_t field)
{
    const CMyUnkPtr<CRDataType> value = ReadValue(record, field, kRDTypeFLOAT64);
    return static_cast<const CRFLOAT64Type*>(value.Get())->GetValue();
}

CMyString ReadText(CRecordI& record, std::uint32_t field)
{
    const CMyUnkPtr<CRDataType> value = ReadValue(record, field, kRDTypeString);
    // Starts as an empty text, and a null result is also read as empty, so the string is never
    // built from a null pointer.
    const char16_t* text = u"";
    static_cast<const CRStringType*>(value.Get())->GetValue(text);
    return CMyString(text != nullptr ? text : u"");
}

CMyString ReadTrimmedText(CRecordI& record, std::uint32_t field)
{
    CMyString text = ReadText(record, field);
    text.TrimRight();
    text.TrimLeft();
    return text;
}

// The browser returned is never null but is not yet positioned: callers call Reset first and take
// false as no rows.
CMyUnkPtr<CRecBrowserI>
SelectByIds(CTableI& table, const char16_t* name, const std::uint32_t* ids, std::uint32_t count)
{
    CMyString clause;
    Ensure(MakeIdListClause(name, ids, count, clause));
    CMyUnkPtr<CRecBrowserI> browser;
    Ensure(table.Select(clause.GetText(), browser) && browser);
    return browser;
}
} // namespace rovadel::route::detail
