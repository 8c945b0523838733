/*
 * Turns tables read through COM interfaces into plain text that can be compared as strings.
 * DumpWorkspace takes the names from TableNames, opens each table by name and hands it to
 * DumpTable. DumpTable reads the fields once, for the header line and the column count, then pulls
 * rows from a cursor and passes the values it could read through ValueText, which goes on to
 * PointsOf for shapes. Failures that are checked become words in the text, or an empty list or
 * string, instead of exceptions.
 */
#include "support/geodatabase/TableDump.h"

#include "host/geometry/Geometry.h"
#include "host/geometry/PointCollection.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Crt.h"
#include "support/platform/BstrText.h"

#include <cstdio>

namespace rovadel::test
{
namespace
{
using namespace rovadel::host;

std::string Number(double value)
{
    // The longest finite result, such as "-1.2345678901234567e-308", has 24 characters, so 40
    // leave room for the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string PointsOf(IGeometry* shape)
{
    ComPtr<IVertexAccess> vertices;
    // A shape without vertex access adds nothing here, so its text ends after the type and the
    // empty mark.
    if (FAILED(shape->QueryInterface(IidOf<IVertexAccess>(), vertices.PutVoid())))
        return "";
    std::string out;
    ComPtr<IPartCollection> parts;
    // Stays 1 for a shape that has no part collection, so a single point reads as " parts 1:
    // 10,50".
    std::int32_t partCount = 1;
    if (SUCCEEDED(shape->QueryInterface(IidOf<IPartCollection>(), parts.PutVoid())))
        parts->get_PartCount(&partCount);
    std::int32_t count = 0;
    vertices->get_PointCount(&count);
    // QueryWKSPoints fills memory of the caller, so the vector gets its full size first; with no
    // points the call is skipped.
    std::vector<WKSPoint> points(static_cast<std::size_t>(count));
    if (count > 0)
        vertices->QueryWKSPoints(0, count, points.data());
    out += " parts " + std::to_string(partCount) + ":";
    for (const WKSPoint& p : points)
        out += " " + Number(p.X) + "," + Number(p.Y);
    return out;
}

std::string ValueText(const VARIANT& v)
{
    // The prefixes keep the stored type visible: a VT_I2 of 5 gives "i2:5" where a VT_I4 of 5
    // gives "5", so stores that differ in integer width do not compare equal.
    switch (v.vt)
    {
    case VT_EMPTY:
        return "empty";
    case VT_NULL:
        return "null";
    case VT_I2:
        return "i2:" + std::to_string(v.iVal);
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_R4:
        return "r4:" + Number(v.fltVal);
    case VT_R8:
        return Number(v.dblVal);
    case VT_DATE:
        return "date:" + Number(v.date);
    case VT_BSTR:
        // The length comes from the BSTR itself, so embedded nulls are kept, and a null BSTR has
        // length 0 and gives ''.
        return "'" + crt::Utf16ToUtf8(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal))) +
               "'";
    case VT_UNKNOWN:
    {
        ComPtr<IGeometry> shape;
        // The null test must come before QueryInterface. An object that is not a geometry still
        // gets a text, so the columns stay aligned.
        if (v.punkVal == nullptr ||
            FAILED(v.punkVal->QueryInterface(IidOf<IGeometry>(), shape.PutVoid())))
            return "object";
        std::int32_t type = 0;
        shape->get_GeometryType(&type);
        VARIANT_BOOL empty = VARIANT_FALSE;
        shape->get_IsEmpty(&empty);
        return "shape " + std::to_string(type) + (empty == VARIANT_TRUE ? " empty" : "") +
               PointsOf(shape.Get());
    }
    default:
        return "vt" + std::to_string(v.vt);
    }
}
} // namespace

std::string DumpTable(ITable* table)
{
    if (table == nullptr)
        return "error: no table\n";
    ComPtr<IFields> fields;
    if (FAILED(table->get_Fields(fields.Put())) || !fields)
        return "error: no fields\n";
    std::int32_t count = 0;
    fields->get_FieldCount(&count);
    std::string out;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IField> field;
        fields->get_Field(i, field.Put());
        BSTR name = nullptr;
        std::int32_t type = 0;
        field->get_Name(&name);
        field->get_Type(&type);
        out += (i > 0 ? "|" : "") + crt::Utf16ToUtf8(TakeText(name)) + ":" + std::to_string(type);
    }
    out += "\n";
    ComPtr<ICursor> cursor;
    // The header line already built stays in front of the error.
    if (FAILED(table->Search(nullptr, VARIANT_FALSE, cursor.Put())) || !cursor)
        return out + "error: no cursor\n";
    for (;;)
    {
        ComPtr<IRow> row;
        const HRESULT hr = cursor->NextRow(row.Put());
        // A success code other than S_OK, such as S_FALSE, is the normal end of the rows; only a
        // failure code adds an error line.
        if (hr != S_OK || !row)
        {
            if (FAILED(hr))
                out += "error: the cursor failed\n";
            break;
        }
        for (std::int32_t i = 0; i < count; ++i)
        {
            VARIANT v;
            // VariantClear below runs even when get_Value failed, so the variant must hold a
            // defined state from the start. The clear releases the string or object of the value
            // before the next column.
            VariantInit(&v);
            if (FAILED(row->get_Value(i, &v)))
                out += (i > 0 ? "|" : "") + std::string("error");
            else
                out += (i > 0 ? "|" : "") + ValueText(v);
            VariantClear(&v);
        }
        out += "\n";
    }
    return out;
}

std::vector<std::string> TableNames(IWorkspace* workspace)
{
    std::vector<std::string> names;
    ComPtr<IEnumDataset> datasets;
    // A null workspace or a failed query gives an empty list, which callers cannot tell from a
    // workspace without tables.
    if (workspace == nullptr || FAILED(workspace->get_Datasets(kDatasetAny, datasets.Put())) ||
        !datasets)
        return names;
    for (;;)
    {
        ComPtr<IDataset> dataset;
        if (datasets->Next(dataset.Put()) != S_OK || !dataset)
            break;
        std::int32_t type = 0;
        dataset->get_Type(&type);
        // The enumeration asks for datasets of any kind, so the other kinds are dropped here.
        if (type != kDatasetTable && type != kDatasetFeatureClass)
            continue;
        BSTR name = nullptr;
        dataset->get_Name(&name);
        names.push_back(crt::Utf16ToUtf8(TakeText(name)));
    }
    return names;
}

std::string DumpWorkspace(IWorkspace* workspace)
{
    ComPtr<IFeatureWorkspace> features;
    if (workspace == nullptr ||
        FAILED(workspace->QueryInterface(IidOf<IFeatureWorkspace>(), features.PutVoid())))
        return "error: no feature workspace\n";
    std::string out;
    for (const std::string& name : TableNames(workspace))
    {
        const std::u16string wide = crt::Utf8ToUtf16(name);
        BSTR text = SysAllocStringLen(wide.data(), static_cast<std::uint32_t>(wide.size()));
        ComPtr<ITable> table;
        features->OpenTable(text, table.Put());
        // The caller owns a string passed in, so it is freed here as soon as the call is over.
        SysFreeString(text);
        // A table that could not be opened leaves the pointer empty, and DumpTable then writes
        // "error: no table" under the name.
        out += "# " + name + "\n" + DumpTable(table.Get());
    }
    return out;
}
} // namespace rovadel::test
