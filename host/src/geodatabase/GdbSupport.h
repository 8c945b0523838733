#pragma once

// Shared helpers of the geodatabase: the failure type and the boundary that turns it into an
// HRESULT with error information, GDAL handle owners, text, VARIANT and date conversions.

#include "AutomationOwners.h"
#include "gdal/GdalPart.h"
#include "host/GeodatabaseIds.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"

#include <cpl_error.h>
#include <cstddef>
#include <cstdint>
#include <gdal_priv.h>
#include <memory>
#include <new>
#include <ogrsf_frmts.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rovadel::host::gdb
{
// A failure with its HRESULT and a message for people (UTF-8).
class GdbError : public std::runtime_error
{
  public:
    GdbError(HRESULT hr, const std::string& message) : std::runtime_error(message), m_hr(hr) {}
    HRESULT Result() const noexcept { return m_hr; }

  private:
    HRESULT m_hr;
};

[[noreturn]] void Fail(HRESULT hr, const std::string& message);
// Fails with GDAL's last message appended to what.
[[noreturn]] void FailGdal(HRESULT hr, const std::string& what);
// Fails with GDAL's message unless err is OGRERR_NONE.
void CheckOgr(OGRErr err, const std::string& what);

// Records the outcome of one public call (the message of a failure, cleared on success) and sets
// the thread's error information for failures.
void RecordFailure(const std::string& message, const IID& iid);
void RecordSuccess();
std::string LastErrorText();

// Silences GDAL's own printing while a call runs; its messages are carried in our errors instead.
// Nothing to silence while GDAL is not loaded: a call that loads it silences it there.
class GdalQuiet
{
  public:
    GdalQuiet() : m_gdal(detail::GdalIfLoaded())
    {
        if (m_gdal != nullptr)
            m_gdal->quiet();
    }
    ~GdalQuiet()
    {
        if (m_gdal != nullptr)
            m_gdal->unquiet();
    }
    GdalQuiet(const GdalQuiet&) = delete;
    GdalQuiet& operator=(const GdalQuiet&) = delete;

  private:
    const detail::GdalPart* m_gdal;
};

// The boundary of every public method: runs body (which answers an HRESULT) and turns what it
// throws into the HRESULT, with the message kept for LastGeodatabaseError and error information.
// GuardCalls is the boundary of objects that call no GDAL; Guard also keeps GDAL's own printing
// quiet while body runs.
template <class Body> HRESULT GuardCalls(const IID& iid, Body&& body) noexcept
{
    try
    {
        const HRESULT hr = body();
        if (SUCCEEDED(hr))
            RecordSuccess();
        return hr;
    }
    catch (const GdbError& e)
    {
        RecordFailure(e.what(), iid);
        return e.Result();
    }
    catch (const std::bad_alloc&)
    {
        RecordFailure("out of memory", iid);
        return E_OUTOFMEMORY;
    }
    catch (HRESULT hr)
    {
        RecordFailure("", iid);
        return hr;
    }
    catch (std::uint32_t hr) // a code written as an unsigned literal is the same HRESULT
    {
        RecordFailure("", iid);
        return static_cast<HRESULT>(hr);
    }
    catch (const std::exception& e)
    {
        RecordFailure(e.what(), iid);
        return E_FAIL;
    }
    catch (...)
    {
        RecordFailure("unknown failure", iid);
        return E_FAIL;
    }
}

template <class Body> HRESULT Guard(const IID& iid, Body&& body) noexcept
{
    GdalQuiet quiet;
    return GuardCalls(iid, std::forward<Body>(body));
}

// The boundary of an object that may call GDAL or not: Guard when callsGdal, GuardCalls otherwise.
template <class Body> HRESULT GuardFor(bool callsGdal, const IID& iid, Body&& body) noexcept
{
    if (callsGdal)
        return Guard(iid, std::forward<Body>(body));
    return GuardCalls(iid, std::forward<Body>(body));
}

// The boundary of a method with an out-parameter: E_POINTER for null out; else *out is emptied
// (null, zero, an empty VARIANT) before body runs under GuardFor, so that a failure answers none.
template <class Out, class Body>
HRESULT GuardOut(bool callsGdal, const IID& iid, Out* out, Body&& body) noexcept
{
    if (out == nullptr)
        return E_POINTER;
    *out = Out{};
    return GuardFor(callsGdal, iid, std::forward<Body>(body));
}

// GuardOut for a method that answers an object: make answers it (a ComPtr; null: none), handed
// out in *out as Out.
template <class Out, class Make>
HRESULT GuardObject(bool callsGdal, const IID& iid, Out** out, Make&& make) noexcept
{
    return GuardOut(callsGdal, iid, out,
                    [&]
                    {
                        *out = static_cast<Out*>(make().Detach());
                        return S_OK;
                    });
}

// GDAL handle owners.
struct DatasetCloser
{
    void operator()(GDALDataset* dataset) const noexcept
    {
        if (dataset != nullptr)
            GDALClose(GDALDataset::ToHandle(dataset));
    }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;
using FeaturePtr = OGRFeatureUniquePtr;
using GeometryPtr = OGRGeometryUniquePtr;

// Reads every row of a layer from its start into visit, then calls undo (which takes back what was
// set on the layer for this read, also when the read throws) and leaves the layer at its start; a
// failed read fails with what.
template <class Visit, class Undo>
void ReadLayerRows(OGRLayer& layer, const std::string& what, Visit&& visit, Undo&& undo)
{
    layer.ResetReading();
    try
    {
        CPLErrorReset();
        while (FeaturePtr f{layer.GetNextFeature()})
            visit(std::move(f));
    }
    catch (...)
    {
        undo();
        throw;
    }
    const bool failed = CPLGetLastErrorType() >= CE_Failure;
    CheckOgr(undo(), what);
    layer.ResetReading();
    if (failed)
        FailGdal(GDB_E_FAILED, what);
}
inline OGRErr NothingToUndo() { return OGRERR_NONE; }
// The host field type of an OGR field type, or -1 where the host has none (lists). A boolean is a
// small integer where booleanIsSmall, else an integer.
std::int32_t HostFieldType(OGRFieldType type, OGRFieldSubType subtype, bool booleanIsSmall);
// Whether a host field type holds numbers: a small or long integer, a single or a double.
inline bool IsNumberType(std::int32_t t) { return t >= kFieldSmallInteger && t <= kFieldDouble; }

// Text (the platform's conversions; unpaired surrogates and invalid UTF-8 become U+FFFD).
inline std::string ToUtf8(std::u16string_view text) { return crt::Utf16ToUtf8(text); }
inline std::u16string ToUtf16(std::string_view text) { return crt::Utf8ToUtf16(text); }
std::string BstrToUtf8(BSTR text);
// A new BSTR; throws std::bad_alloc.
BSTR NewBstr(std::string_view utf8);
BSTR NewBstr(std::u16string_view text);
// The text a call writes into its BSTR out-parameter, as UTF-8; fails with hr and failure when the
// call fails.
template <class Call> std::string ReadText(Call&& call, HRESULT hr, const std::string& failure)
{
    detail::BstrOwner text;
    if (FAILED(call(text.Put())))
        Fail(hr, failure);
    return BstrToUtf8(text);
}
// Hands a new reference to object out as I (out not null).
template <class I, class T> HRESULT HandOut(const ComPtr<T>& object, I** out)
{
    *out = static_cast<I*>(object.Get());
    (*out)->AddRef();
    return S_OK;
}
// Writes value into *out (E_POINTER for null out).
template <class T> HRESULT PutOut(T* out, std::type_identity_t<T> value)
{
    if (out == nullptr)
        return E_POINTER;
    *out = value;
    return S_OK;
}
// A bool is answered as VARIANT_TRUE or VARIANT_FALSE (Vb), never as 1.
HRESULT PutOut(VARIANT_BOOL* out, bool value) = delete;
inline VARIANT_BOOL Vb(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }
// Writes a new BSTR into *out (E_POINTER for null out).
HRESULT PutBstr(BSTR* out, std::string_view utf8);
// A name quoted as an SQL identifier ('"' doubled within).
std::string QuotedName(std::string_view name);
// Table and field names of the store compare ignoring case (ASCII letters, as SQLite does).
std::string FoldName(std::string_view name);
// Compares ignoring case (full Unicode case folding).
bool EqualNoCase(std::string_view a, std::string_view b);
// The longest name (UTF-16 units) of a new table, class, feature dataset, field, domain or index.
inline constexpr std::size_t kMaxNameLength = 128;
// Whether name may name a new table, class, feature dataset, field, domain or index: 1 to
// kMaxNameLength characters, no control characters (U+0000 to U+001F, U+007F to U+009F) and no
// '"'. Blanks and other punctuation are allowed: a name reaches SQL only quoted as an identifier
// and GDAL quotes it in its own statements.
bool IsUsableName(std::string_view name);
// Fails with GDB_E_INVALID_NAME ("<what> "<name>" is no usable name ...") unless IsUsableName.
void CheckUsableName(std::string_view name, const char* what);

// VARIANT owner: cleared on destruction.
using VariantHolder = detail::VariantOwner;

// A civil date and time of day.
struct CivilTime
{
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    double second = 0.0;
};

// OLE automation dates (days since 1899-12-30; for dates before it the fraction counts forward
// from the day's start, as OLE has it). Times are kept to the millisecond.
double OleDateFromCivil(const CivilTime& time);
CivilTime OleDateToCivil(double date);
} // namespace rovadel::host::gdb

namespace rovadel::host::gdb
{
// Reads a number from v (integers, floats, booleans, dates, numeric text); false for others.
bool VariantToNumber(const VARIANT& v, double& out);
// Reads text from v (BSTR as it is; numbers as NumberText writes them); false for others.
bool VariantToText(const VARIANT& v, std::string& out);
// A number written locale-independently: a whole number without a fraction, another in the
// shortest form that reads back as it.
std::string NumberText(double number);
// Writes number into value (empty before) as a field of that type keeps it: VT_I2, VT_I4, VT_R4 or
// VT_R8 (whole numbers in the field's range, as a value check leaves them); false for a field type
// that keeps no number of these.
bool PutNumber(std::int32_t fieldType, double number, VARIANT* value);
// True for VT_EMPTY and VT_NULL.
bool VariantIsNull(const VARIANT& v);
// The object ids of a VARIANT of VT_ARRAY | VT_I4 (or VT_ARRAY | VT_VARIANT of numbers), or of one
// VT_I4 or VT_I2 id, in the order given; E_INVALIDARG for anything else.
std::vector<std::int64_t> ObjectIdsOf(const VARIANT& oids);
} // namespace rovadel::host::gdb
