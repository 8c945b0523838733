/*
 * Turns row cells and numeric codes into plain values. A cell is read into a VARIANT whose type
 * tag decides which member is used, while codes go through a switch, a table or an offset. The
 * measure reader builds on the double reader and the unit factor, and leaves 0.0 where the others
 * return an error. No state is kept between calls, so the functions can be called in any order.
 */
#include "agents/RowValues.h"

#include "com/NameTables.h"
#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Tables.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"

#include <iterator>

using namespace rovadel::host;

// The factor is stored only for a listed code: 5280.0 times the factor of code 3 gives 1.0. Codes
// such as 2 or 5 return false and leave *factor untouched, while code 0 succeeds with 0.0.
bool GetUnitConversionFactor(std::int32_t unit, double* factor)
{
    double f = 0.0;
    switch (unit)
    {
    case 0:
        f = 0.0;
        break;
    case 1:
        f = 1.0 / 63360.0;
        break;
    case 3:
        f = 1.0 / 5280.0;
        break;
    case 4:
        f = 1.0 / 1760.0;
        break;
    case 6:
        f = 1853.0 / 1609.33;
        break;
    case 7:
        f = 1.0 / 1609330.0;
        break;
    case 8:
        f = 1.0 / 160933.0;
        break;
    case 9:
        f = 1.0 / 1609.33;
        break;
    case 10:
        f = 1.0 / 1.60933;
        break;
    case 11:
        f = 110000.0 / 1609.33;
        break;
    case 12:
        f = 1.0 / 16093.3;
        break;
    case 21:
        f = 60.0;
        break;
    case 22:
        f = 3600.0;
        break;
    case 23:
        f = 86400.0;
        break;
    default:
        return false;
    }
    *factor = f;
    return true;
}

HRESULT MapStringType(std::uint32_t code, std::int32_t* type)
{
    // By generator string type (generator/DirStringTags.h): the general texts (0, the schedule 6,
    // 19 and the landmark 20) share one public type, and the cross street and the exit come after
    // branch and toward.
    static constexpr std::int32_t kPublic[] = {
        tovuDSTGeneral,          tovuDSTDepart,      tovuDSTArrive,
        tovuDSTLength,           tovuDSTTime,        tovuDSTSummary,
        tovuDSTGeneral,          tovuDSTTimeWindow,  tovuDSTViolationTime,
        tovuDSTWaitTime,         tovuDSTServiceTime, tovuDSTEstimatedArrivalTime,
        tovuDSTCumulativeLength, tovuDSTStreetName,  tovuDSTAltName,
        tovuDSTCrossStreet,      tovuDSTExit,        tovuDSTBranch,
        tovuDSTToward,           tovuDSTGeneral,     tovuDSTGeneral};
    // The table has 21 entries, so code 20 is the last one accepted; code 21 fails and leaves
    // *type unwritten.
    if (code >= std::size(kPublic))
        return E_UNEXPECTED;
    *type = kPublic[code];
    return S_OK;
}

std::int32_t MapManeuverType(std::uint32_t code) noexcept
{
    // Code 2 becomes 1 and 32 becomes 31; 0, 1 and everything from 33 up give 0.
    return code >= 2 && code <= 32 ? static_cast<std::int32_t>(code) - 1 : 0;
}

HRESULT ReadDoubleFieldValue(IRowBuffer* row, std::int32_t field, double* value)
{
    if (row == nullptr)
        return E_POINTER;
    rovadel::com::VariantOwner v;
    const HRESULT hr = row->get_Value(field, v.Get());
    if (FAILED(hr))
        return hr;
    switch (v->vt)
    {
    case VT_I2:
        *value = v->iVal;
        return S_OK;
    case VT_I4:
        *value = v->lVal;
        return S_OK;
    case VT_R4:
        *value = v->fltVal;
        return S_OK;
    case VT_R8:
        *value = v->dblVal;
        return S_OK;
    // VARIANT_TRUE is -1, so a plain conversion would give -1.0 here.
    case VT_BOOL:
        *value = v->boolVal == VARIANT_TRUE ? 1.0 : 0.0;
        return S_OK;
    // Null and empty cells end here as well, so they are not mistaken for a stored zero.
    default:
        return DIRECTIONS_E_BAD_VALUE_TYPE;
    }
}

HRESULT ReadIntegerFieldValue(IRowBuffer* row, std::int32_t field, std::int32_t* value)
{
    // The unsigned local selects the other overload, so this does not call itself; a read of
    // 0xFFFFFFFF comes back as -1.
    std::uint32_t read = 0;
    const HRESULT hr = ReadIntegerFieldValue(row, static_cast<std::uint32_t>(field), &read);
    if (SUCCEEDED(hr))
        *value = static_cast<std::int32_t>(read);
    return hr;
}

HRESULT ReadDateFieldValue(const char16_t* name, IRowBuffer* row, double* date)
{
    if (row == nullptr)
        return E_POINTER;
    ComPtr<IFields> fields;
    std::int32_t index = -1;
    if (FAILED(row->get_Fields(fields.Put())) || !fields ||
        FAILED(fields->FindField(rovadel::com::BstrOwner(name), &index)) || index < 0)
        return DIRECTIONS_E_FIELD_MISSING;
    rovadel::com::VariantOwner v;
    const HRESULT hr = row->get_Value(index, v.Get());
    if (FAILED(hr))
        return hr;
    // Only a true date cell is accepted; text or a plain number is not converted.
    if (v->vt != VT_DATE)
        return DIRECTIONS_E_BAD_VALUE_TYPE;
    *date = v->date;
    return S_OK;
}

void ReadMeasureFieldValue(IClass* table,
                           const char16_t* name,
                           std::int32_t unit,
                           IRowBuffer* row,
                           double* value)
{
    *value = 0.0;
    // The index is found in the table but used on the row, so both must have the same field order.
    std::int32_t index = -1;
    if (table == nullptr || FAILED(table->FindField(rovadel::com::BstrOwner(name), &index)) ||
        index < 0)
        return;
    double read = 0.0;
    if (FAILED(ReadDoubleFieldValue(row, index, &read)))
        return;
    // With unit 3, 2640.0 becomes 0.5. Zero and negative values stay as read, and so does a value
    // whose unit has no factor.
    if (read > 0.0)
    {
        double factor = 0.0;
        if (GetUnitConversionFactor(unit, &factor))
            read *= factor;
    }
    *value = read;
}

namespace
{
template <class I> ComPtr<I> CreateGeometry(REFCLSID clsid, HRESULT* failure)
{
    ComPtr<I> object;
    const HRESULT hr = rovadel::com::CreateRunningObject(clsid, object);
    // The status is reported on success too; a caller that passes null has only the returned
    // pointer to test.
    if (failure != nullptr)
        *failure = hr;
    return object;
}
} // namespace

ComPtr<IPoint> CreatePointObject(HRESULT* failure)
{
    return CreateGeometry<IPoint>(ids::CLSID_Point, failure);
}

ComPtr<IEnvelope> CreateEnvelopeObject(HRESULT* failure)
{
    return CreateGeometry<IEnvelope>(ids::CLSID_Envelope, failure);
}
