/*
 * Implements three small COM objects that keep their state in plain members: a list of codes with
 * its field type, the parts of a query with an optional spatial half, and a byte buffer that grows
 * at its end. The text setters pass through SetText, whose overload follows the kept string's
 * type. AddCode and DeleteCode share Convert and CodeText, so a code is matched in the same form
 * in which it was checked. PutBlob wraps bytes in a new stream inside a VARIANT, and BlobBytesOf
 * takes them out again.
 */
#include "HelperObjects.h"

#include "GdbSupport.h"
#include "platform/com/OutParams.h"

#include <cmath>
#include <cstring>

namespace rovadel::host::gdb
{
namespace
{
using com::PutText;

// A null BSTR counts as empty text. The length comes from SysStringLen rather than from a search
// for the NUL, so a NUL inside the text does not cut it short.
std::u16string TextOf(BSTR b)
{
    return b == nullptr ? std::u16string() : std::u16string(b, SysStringLen(b));
}

// Keeps the text put into a property: as it is, or as UTF-8.
HRESULT SetText(std::u16string& kept, BSTR text)
{
    kept = TextOf(text);
    return S_OK;
}
// Overload resolution picks the form: the domain's members are std::string and take this one, the
// filter's are std::u16string and keep their UTF-16 units unchanged.
HRESULT SetText(std::string& kept, BSTR text)
{
    kept = BstrToUtf8(text);
    return S_OK;
}
} // namespace

// ---- CodedValueDomain ---------------------------------------------------------------------------

const CLSID& CodedValueDomain::ObjectClassId() const noexcept
{
    return ids::CLSID_CodedValueDomain;
}

HRESULT CodedValueDomain::get_Name(BSTR* value)
{
    return Guard(IidOf<IDomain>(), [&] { return PutBstr(value, name); });
}
HRESULT CodedValueDomain::put_Name(BSTR value)
{
    return Guard(IidOf<IDomain>(), [&] { return SetText(name, value); });
}
HRESULT CodedValueDomain::get_FieldType(std::int32_t* value) { return PutOut(value, fieldType); }
HRESULT CodedValueDomain::put_FieldType(std::int32_t value)
{
    return Guard(IidOf<IDomain>(),
                 [&]
                 {
                     if (!IsNumberType(value) && value != kFieldString)
                         Fail(E_INVALIDARG,
                              "a coded-value domain holds integers, numbers or strings");
                     // A code fills either its text or its number, as the field type asks, so a
                     // domain with codes cannot pass between strings and numbers. With the codes 1
                     // and 2 under kFieldInteger, a change to kFieldString compares true with
                     // false and fails; a change to another number type compares false with false
                     // and passes. An empty domain may change freely.
                     if (!codes.empty() && (value == kFieldString) != IsTextDomain())
                         Fail(E_INVALIDARG, "the domain's codes do not fit the new field type");
                     fieldType = value;
                     return S_OK;
                 });
}
HRESULT CodedValueDomain::get_Type(std::int32_t* kind) { return PutOut(kind, kDomainCodedValue); }
HRESULT CodedValueDomain::get_Description(BSTR* value)
{
    return Guard(IidOf<IDomain>(), [&] { return PutBstr(value, description); });
}
HRESULT CodedValueDomain::put_Description(BSTR value)
{
    return Guard(IidOf<IDomain>(), [&] { return SetText(description, value); });
}
HRESULT CodedValueDomain::get_CodeCount(std::int32_t* count)
{
    return PutOut(count, static_cast<std::int32_t>(codes.size()));
}
HRESULT CodedValueDomain::get_Name(std::int32_t index, BSTR* value)
{
    return Guard(IidOf<ICodedValueDomain>(),
                 [&]
                 {
                     if (value == nullptr)
                         return E_POINTER;
                     // Indexes run from 0 to the number of codes less one; the sign is tested
                     // before the cast to an unsigned type.
                     if (index < 0 || static_cast<std::size_t>(index) >= codes.size())
                         return E_INVALIDARG;
                     return PutBstr(value, codes[static_cast<std::size_t>(index)].name);
                 });
}
HRESULT CodedValueDomain::get_Value(std::int32_t index, VARIANT* value)
{
    return GuardOut(true, IidOf<ICodedValueDomain>(), value,
                    [&]
                    {
                        if (index < 0 || static_cast<std::size_t>(index) >= codes.size())
                            return E_INVALIDARG;
                        const Code& c = codes[static_cast<std::size_t>(index)];
                        // PutNumber answers false when the field type is not a number type, which
                        // leaves the text case.
                        if (!PutNumber(fieldType, c.number, value))
                        {
                            // The type tag is set after the string exists, so the value does not
                            // claim a BSTR before there is one.
                            value->bstrVal = NewBstr(c.text);
                            value->vt = VT_BSTR;
                        }
                        return S_OK;
                    });
}

// Fills the one member of code that the field type uses and leaves the other at its default. On
// false, code may be partly filled and must not be kept.
bool CodedValueDomain::Convert(const VARIANT& value, Code& code) const
{
    if (IsTextDomain())
        return VariantToText(value, code.text);
    // Booleans are turned away before the conversion, so that true does not end up as a number.
    // Infinities need a test of their own, since an infinity equals its own floor and would pass
    // the whole-number test below.
    if (value.vt == VT_BOOL || !VariantToNumber(value, code.number) || !std::isfinite(code.number))
        return false;
    // Integer domains take a number of any VARIANT type as long as it is whole: 2.0 equals its
    // floor and passes, 2.5 has the floor 2 and is refused.
    if ((fieldType == kFieldSmallInteger || fieldType == kFieldInteger) &&
        code.number != std::floor(code.number))
        return false;
    return true;
}

// The common form in which AddCode and DeleteCode compare codes, whatever VARIANT type the caller
// used.
std::string CodedValueDomain::CodeText(const Code& code) const
{
    return IsTextDomain() ? code.text : NumberText(code.number);
}

HRESULT CodedValueDomain::AddCode(VARIANT value, BSTR codeName)
{
    return Guard(IidOf<ICodedValueDomain>(),
                 [&]
                 {
                     Code c;
                     // Null is refused here for text and number domains alike, before Convert
                     // looks at the value.
                     if (VariantIsNull(value) || !Convert(value, c))
                         Fail(E_INVALIDARG, "the code does not fit the domain's field type");
                     // Two codes are the same when their texts are, so in an integer domain a 3
                     // passed as an integer and a 3.0 passed as a double collide. Names are not
                     // compared and may repeat.
                     for (const Code& existing : codes)
                         if (CodeText(existing) == CodeText(c))
                             Fail(E_INVALIDARG,
                                  "the domain holds the code " + CodeText(c) + " already");
                     c.name = BstrToUtf8(codeName);
                     // The list is touched last, so a refused code leaves it as it was.
                     codes.push_back(std::move(c));
                     return S_OK;
                 });
}

// Answers S_FALSE, not an error, both for a value that does not fit the field type and for one the
// domain does not hold.
HRESULT CodedValueDomain::DeleteCode(VARIANT value)
{
    return Guard(IidOf<ICodedValueDomain>(),
                 [&]
                 {
                     Code c;
                     if (!Convert(value, c))
                         return S_FALSE;
                     for (auto it = codes.begin(); it != codes.end(); ++it)
                         if (CodeText(*it) == CodeText(c))
                         {
                             codes.erase(it);
                             // Returns at once, because the erase has invalidated the iterator;
                             // AddCode admits no second code with the same text.
                             return S_OK;
                         }
                     return S_FALSE;
                 });
}

// ---- QueryFilter --------------------------------------------------------------------------------

void* QueryFilter::FindInterface(REFIID iid) noexcept
{
    // The class derives from ISpatialFilter even when it was made as a plain query filter, so a
    // plain one has to refuse that interface here, before Offer would grant it.
    if (iid == IidOf<ISpatialFilter>())
        return m_spatial ? static_cast<ISpatialFilter*>(this) : nullptr;
    return Offer<IQueryFilter, ISpatialFilter>(iid);
}

// Follows the same flag as FindInterface, so the reported class agrees with the interfaces
// answered.
const CLSID& QueryFilter::ObjectClassId() const noexcept
{
    return m_spatial ? ids::CLSID_SpatialFilter : ids::CLSID_QueryFilter;
}

HRESULT QueryFilter::get_WhereClause(BSTR* clause)
{
    return Guard(IidOf<IQueryFilter>(), [&] { return PutText(clause, m_where); });
}
HRESULT QueryFilter::put_WhereClause(BSTR clause)
{
    return Guard(IidOf<IQueryFilter>(), [&] { return SetText(m_where, clause); });
}
HRESULT QueryFilter::get_SubFields(BSTR* fields)
{
    return Guard(IidOf<IQueryFilter>(), [&] { return PutText(fields, m_subFields); });
}
HRESULT QueryFilter::put_SubFields(BSTR fields)
{
    return Guard(IidOf<IQueryFilter>(),
                 [&]
                 {
                     m_subFields = TextOf(fields);
                     // A null or empty list means every field and is kept as "*", the value
                     // AddField looks for.
                     if (m_subFields.empty())
                         m_subFields.assign(1, u'*');
                     return S_OK;
                 });
}
HRESULT QueryFilter::AddField(BSTR name)
{
    return Guard(IidOf<IQueryFilter>(),
                 [&]
                 {
                     const std::u16string n = TextOf(name);
                     if (n.empty())
                         return E_INVALIDARG;
                     // The first name replaces "*" and later ones are appended: "*" becomes "A",
                     // then "A,B". Repeated names are not looked for.
                     if (m_subFields == u"*")
                         m_subFields = n;
                     else
                         m_subFields += u"," + n;
                     return S_OK;
                 });
}
HRESULT QueryFilter::get_PostfixClause(BSTR* clause)
{
    return Guard(IidOf<IQueryFilter>(), [&] { return PutText(clause, m_postfix); });
}
HRESULT QueryFilter::put_PostfixClause(BSTR clause)
{
    return Guard(IidOf<IQueryFilter>(), [&] { return SetText(m_postfix, clause); });
}
// Keeps a reference to the caller's object, not a copy, so later changes to that geometry show
// through the filter.
HRESULT QueryFilter::putref_Geometry(IGeometry* geometry)
{
    m_geometry = geometry;
    return S_OK;
}
HRESULT QueryFilter::get_Geometry(IGeometry** geometry) { return m_geometry.CopyTo(geometry); }
HRESULT QueryFilter::put_GeometryField(BSTR name)
{
    return Guard(IidOf<ISpatialFilter>(), [&] { return SetText(m_geometryField, name); });
}
HRESULT QueryFilter::get_GeometryField(BSTR* name)
{
    return Guard(IidOf<ISpatialFilter>(), [&] { return PutText(name, m_geometryField); });
}
HRESULT QueryFilter::put_SearchOrder(std::int32_t order)
{
    m_searchOrder = order;
    return S_OK;
}
HRESULT QueryFilter::get_SearchOrder(std::int32_t* order) { return PutOut(order, m_searchOrder); }
// Two relations are accepted; for another value the call fails and the relation set before stays.
HRESULT QueryFilter::put_SpatialRel(std::int32_t relation)
{
    if (relation != kSpatialRelIntersects && relation != kSpatialRelEnvelopeIntersects)
        return E_INVALIDARG;
    m_spatialRel = relation;
    return S_OK;
}
HRESULT QueryFilter::get_SpatialRel(std::int32_t* relation)
{
    return PutOut(relation, m_spatialRel);
}

// ---- MemoryBlobStream ---------------------------------------------------------------------------

const CLSID& MemoryBlobStream::ObjectClassId() const noexcept
{
    return ids::CLSID_MemoryBlobStream;
}

HRESULT MemoryBlobStream::get_Size(std::uint32_t* size)
{
    return PutOut(size, static_cast<std::uint32_t>(bytes.size()));
}
HRESULT MemoryBlobStream::ImportFromMemory(const std::uint8_t* data, std::uint32_t size)
{
    // Checked before the clear, so a refused import keeps the old bytes. A null pointer with size
    // 0 is allowed and empties the stream.
    if (data == nullptr && size > 0)
        return E_POINTER;
    bytes.clear();
    return Write(data, size);
}
// Appends at the end; the stream has no position that could be moved.
HRESULT MemoryBlobStream::Write(const std::uint8_t* data, std::uint32_t size)
{
    return Guard(IidOf<IMemoryBlobStream>(),
                 [&]
                 {
                     if (data == nullptr && size > 0)
                         return E_POINTER;
                     bytes.insert(bytes.end(), data, data + size);
                     return S_OK;
                 });
}
// Copies as much as fits and reports how much that was; a short buffer is not an error. With 10
// bytes held and a capacity of 4, four bytes are copied, copied is 4 and the result is S_OK.
HRESULT
MemoryBlobStream::ExportToMemory(std::uint8_t* data, std::uint32_t capacity, std::uint32_t* copied)
{
    if (copied == nullptr || (data == nullptr && capacity > 0))
        return E_POINTER;
    const std::size_t n = std::min<std::size_t>(capacity, bytes.size());
    // With nothing to copy either pointer may be null, which memcpy does not allow even for a
    // length of 0.
    if (n > 0)
        std::memcpy(data, bytes.data(), n);
    *copied = static_cast<std::uint32_t>(n);
    return S_OK;
}

void PutBlob(const std::uint8_t* data, std::size_t size, VARIANT* value)
{
    auto stream = MakeObject<MemoryBlobStream>();
    // No bytes give an empty stream, not a null value.
    if (data != nullptr && size > 0)
        stream->bytes.assign(data, data + size);
    value->vt = VT_UNKNOWN;
    // Detach hands the new object's reference to the VARIANT, and clearing the VARIANT releases
    // it.
    value->punkVal = static_cast<IMemoryBlobStream*>(stream.Detach());
}

// When it answers false, out may already have been resized, so its content counts only on true.
bool BlobBytesOf(const VARIANT& value, std::vector<std::uint8_t>& out)
{
    if (value.vt == VT_UNKNOWN && value.punkVal != nullptr)
    {
        ComPtr<IMemoryBlobStream> stream;
        if (FAILED(value.punkVal->QueryInterface(IidOf<IMemoryBlobStream>(), stream.PutVoid())))
            return false;
        std::uint32_t size = 0;
        if (FAILED(stream->get_Size(&size)))
            return false;
        out.resize(size);
        std::uint32_t copied = 0;
        if (FAILED(stream->ExportToMemory(out.data(), size, &copied)))
            return false;
        // Trimmed to what was really copied, in case the stream gave fewer bytes than it had
        // announced.
        out.resize(copied);
        return true;
    }
    if (value.vt == (VT_ARRAY | VT_UI1) && value.parray != nullptr)
    {
        SAFEARRAY* a = value.parray;
        // With a single dimension, the element count of the first bound is the whole number of
        // bytes; the lower bound plays no part.
        if (SafeArrayGetDim(a) != 1)
            return false;
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(a, &data)))
            return false;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.assign(bytes, bytes + a->rgsabound[0].cElements);
        // The bytes have been copied to out by now, so the array is unlocked before the return.
        SafeArrayUnaccessData(a);
        return true;
    }
    return false;
}
} // namespace rovadel::host::gdb
