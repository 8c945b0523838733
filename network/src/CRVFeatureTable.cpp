/*
 * Exposes a host table or feature class as fields, records and browsers. Field access, counting
 * and selection first go through EnsureFieldList, which builds the field list at the first need
 * and remembers a failure, so that a table that cannot be read is not asked again before Reset or
 * BuildFieldListRetrying. Each kept field stores its host position, which the records use to read
 * their row. Selections set up a host filter, run the search and wrap the cursor in a browser;
 * that browser and the records share the table's type cache and hold the table alive.
 */
#include "CRVFeatureTable.h"

#include "CRVRecBrowser.h"
#include "CRVRecord.h"
#include "HostCalls.h"
#include "core/CMyArray.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "host/Ids.h"
#include "host/geodatabase/Fields.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/SpatialReference.h"
#include "network/FeatureTables.h"
#include "network/MapScale.h"
#include "platform/win/Crt.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

using rovadel::host::IEnvelope;
using rovadel::host::IFeatureClass;
using rovadel::host::IField;
using rovadel::host::IFields;
using rovadel::host::IGeoDataset;
using rovadel::host::IGeographicCoordinateSystem;
using rovadel::host::IGeometryDef;
using rovadel::host::IProjectedCoordinateSystem;
using rovadel::host::IQueryFilter;
using rovadel::host::ISpatialFilter;
using rovadel::host::ISpatialReference;
using rovadel::host::ITable;
using rovadel::network::detail::CreateHostObject;
using rovadel::network::detail::HostBstr;

// The field list of one build: its own counted block, so that fields handed out outlive a Reset.
class CFieldList
{
  public:
    virtual ~CFieldList() = default;
    virtual CMyUnknownI* GetUnknown() = 0;

    // Holds the kept fields only, so an index here is not the host's index; texts runs in step
    // with it, entry for entry, and both must be resized together.
    CMyArray<CAttFieldImpl> entries;
    // Whether each entry is a String field.
    CMyArray<std::uint8_t> texts;
};

namespace
{
// Metres per radian of a geographic reference: 110 km per degree.
constexpr double kMetersPerRadian = 6302535.746439056;

// The field type of a host field, or none (an empty pair) for a field the list leaves out.
CMyUnkPtr<CDFieldType> FieldTypeOf(IField& field)
{
    // An empty result means the field is left out, while a host call that fails ends the whole
    // build through Ensure: a field that cannot be read is not silently dropped.
    std::int32_t code = 0;
    Ensure(SUCCEEDED(field.get_Type(&code)));
    CMyUnkPtr<CDFieldType> type;
    switch (code)
    {
    // Both integer widths and the object id share one 32-bit type, and both float widths share the
    // 64-bit one; CVariant2RDataType does the matching widening when it reads the values.
    case rovadel::host::kFieldSmallInteger:
    case rovadel::host::kFieldInteger:
    case rovadel::host::kFieldObjectId:
        CINT32FFact().Create(type);
        break;
    case rovadel::host::kFieldSingle:
    case rovadel::host::kFieldDouble:
        CFLOAT64FFact().Create(type);
        break;
    case rovadel::host::kFieldString:
    {
        std::int32_t length = 0;
        Ensure(SUCCEEDED(field.get_Length(&length)));
        CStringFFact factory;
        factory.m_length.Set(static_cast<std::uint32_t>(length));
        factory.Create(type);
        break;
    }
    case rovadel::host::kFieldGeometry:
    {
        ComPtr<IGeometryDef> definition;
        Ensure(SUCCEEDED(field.get_GeometryDef(definition.Put())) && definition);
        std::int32_t geometryType = 0;
        Ensure(SUCCEEDED(definition->get_GeometryType(&geometryType)));
        std::uint32_t kind = 0;
        switch (geometryType)
        {
        case rovadel::host::kGeometryPoint:
            kind = 0;
            break;
        case rovadel::host::kGeometryPolyline:
            kind = 1;
            break;
        case rovadel::host::kGeometryPolygon:
            kind = 2;
            break;
        case rovadel::host::kGeometryMultipoint:
            kind = 3;
            break;
        default:
            return type;
        }
        CShpF64FFact factory;
        factory.m_geometryKind.Set(kind);
        factory.Create(type);
        break;
    }
    default:
        break;
    }
    return type;
}

// The latitude beyond which the east-west margin of a selection widens no further (1/cos of it,
// about 57): the margin stays finite near the poles.
constexpr double kWidestMarginLatitude = 89.0 * 3.141592653589793 / 180.0;

// Metres per coordinate unit of the table's spatial reference, and for a geographic reference its
// radians per unit (0 otherwise); false when it cannot be read or the reference is of neither
// kind.
bool MetersPerUnitOf(ITable& table, double& meters, double& radiansPerUnit)
{
    // Set before any return, so the projected branch leaves it at 0; SelectInExtentCore takes a
    // value above 0 as the sign that the units are angles.
    radiansPerUnit = 0.0;
    ComPtr<IGeoDataset> dataset;
    ComPtr<ISpatialReference> reference;
    if (FAILED(table.QueryInterface(IidOf<IGeoDataset>(), dataset.PutVoid())) || !dataset ||
        FAILED(dataset->get_SpatialReference(reference.Put())) || !reference)
        return false;
    ComPtr<IProjectedCoordinateSystem> projected;
    if (SUCCEEDED(reference.As(projected)) && projected)
    {
        ComPtr<rovadel::host::ILinearUnit> unit;
        return SUCCEEDED(projected->get_CoordinateUnit(unit.Put())) && unit &&
               SUCCEEDED(unit->get_MetersPerUnit(&meters));
    }
    ComPtr<IGeographicCoordinateSystem> geographic;
    if (SUCCEEDED(reference.As(geographic)) && geographic)
    {
        ComPtr<rovadel::host::IAngularUnit> unit;
        double radians = 0.0;
        if (!(SUCCEEDED(geographic->get_CoordinateUnit(unit.Put())) && unit &&
              SUCCEEDED(unit->get_RadiansPerUnit(&radians))))
            return false;
        meters = radians * kMetersPerRadian;
        radiansPerUnit = radians;
        return true;
    }
    // A reference of another kind has no unit to convert miles with: the selection fails.
    return false;
}
} // namespace

CRVFeatureTable::CRVFeatureTable(ITable* table, std::uint32_t id) : m_table(table), m_id(id) {}

CRVFeatureTable::~CRVFeatureTable() = default;

// Only Select follows this pointer; SelectInExtentCore goes on searching through m_table.
void CRVFeatureTable::SetFeatureClass(IFeatureClass* featureClass)
{
    m_featureClass = featureClass;
}

bool CRVFeatureTable::EnsureFieldList() noexcept
{
    if (m_ready != 0)
        return true;
    if (m_mayBuild == 0)
        return false;
    // Cleared before the attempt, so a failure leaves both flags at 0 and later calls return false
    // at once instead of asking the host again; m_ready is set only once the list stands.
    m_mayBuild = 0;
    try
    {
        BuildFieldList();
        m_ready = 1;
        return true;
    }
    catch (const std::exception&)
    {
        m_fields.Release();
        return false;
    }
}

bool CRVFeatureTable::BuildFieldListRetrying() noexcept
{
    // A list already built is left alone, so fields found by PeekField stay valid; only the block
    // on a new attempt is lifted.
    if (m_ready == 0)
        m_mayBuild = 1;
    return EnsureFieldList();
}

void CRVFeatureTable::BuildFieldList()
{
    Ensure(static_cast<bool>(m_table));
    ComPtr<IFields> fields;
    Ensure(SUCCEEDED(m_table->get_Fields(fields.Put())) && fields);
    std::int32_t count = 0;
    Ensure(SUCCEEDED(fields->get_FieldCount(&count)) && count >= 2);

    // Filled aside and moved into m_fields only when complete, so an exception midway leaves no
    // half-built list in use.
    CMyUnkPtr<CFieldList> list = MakeMyUnk<CFieldList>();
    list->entries.SetSize(count);
    list->texts.SetSize(count);
    std::int32_t kept = 0;
    for (std::int32_t j = 0; j < count; ++j)
    {
        ComPtr<IField> field;
        Ensure(SUCCEEDED(fields->get_Field(j, field.Put())) && field);
        CMyUnkPtr<CDFieldType> type = FieldTypeOf(*field);
        // Skipped fields close up the list: with host fields 0 (object id), 1 (a type left out)
        // and 2 (String), kept ends at 2, entry 0 carries host position 0 and entry 1 carries 2.
        if (!type)
            continue;
        HostBstr name;
        Ensure(SUCCEEDED(field->get_Name(name.Put())));
        // Written before kept moves on in the next line, so both arrays take the same slot.
        list->texts[kept] = type->GetTypeCode() == kDFieldString ? 1 : 0;
        CAttFieldImpl& entry = list->entries[kept++];
        entry.SetProperty(static_cast<std::uint32_t>(j));
        entry.SetName(name.Text());
        entry.SetFieldType(type);
    }
    list->entries.SetSize(kept);
    list->texts.SetSize(kept);
    // Made once per table and kept across Reset, so records made before and after it share one
    // cache.
    if (!m_typeCache)
        CreateDataTypeCache(m_typeCache);
    m_fields = std::move(list);
    m_lastFound = 0;
}

std::uint32_t CRVFeatureTable::GetFieldCount()
{
    if (!EnsureFieldList())
        return 0;
    return static_cast<std::uint32_t>(m_fields->entries.GetSize());
}

bool CRVFeatureTable::GetField(std::uint32_t index, CMyUnkPtr<CAttFieldI>& field)
{
    if (!EnsureFieldList() || index >= static_cast<std::uint32_t>(m_fields->entries.GetSize()))
        return false;
    // The pointer counts the list's block but points at the entry inside it, which is what keeps
    // the entry valid after Reset releases m_fields.
    field = CMyUnkPtr<CAttFieldI>(m_fields.GetUnk(),
                                  &m_fields->entries[static_cast<std::int32_t>(index)]);
    return true;
}

const CAttFieldImpl* CRVFeatureTable::PeekField(std::uint32_t index) noexcept
{
    if (!EnsureFieldList() || index >= static_cast<std::uint32_t>(m_fields->entries.GetSize()))
        return nullptr;
    return &m_fields->entries[static_cast<std::int32_t>(index)];
}

bool CRVFeatureTable::PeekFieldKind(std::uint32_t index,
                                    std::uint32_t& hostIndex,
                                    bool& text) noexcept
{
    const CAttFieldImpl* field = PeekField(index);
    if (field == nullptr || field->GetProperty(hostIndex) == 0)
        return false;
    text = m_fields->texts[static_cast<std::int32_t>(index)] != 0;
    return true;
}

bool CRVFeatureTable::FindField(const char16_t* name, std::uint32_t& index)
{
    if (!EnsureFieldList() || name == nullptr)
        return false;
    const auto count = static_cast<std::uint32_t>(m_fields->entries.GetSize());
    // With 5 fields and the last hit at 3, the order is 3, 4, 0, 1, 2. An empty list never enters
    // the loop, so the remainder is not taken by zero. Case is ignored in the compare.
    for (std::uint32_t step = 0; step < count; ++step)
    {
        // From the last found index to the end, then from 0: consecutive lookups cost one compare.
        const std::uint32_t i = (m_lastFound + step) % count;
        if (rovadel::crt::wcsicmp(m_fields->entries[static_cast<std::int32_t>(i)].GetNamePtr(),
                                  name) == 0)
        {
            m_lastFound = i;
            index = i;
            return true;
        }
    }
    return false;
}

// Gives 0 for a failed count as well as for an empty table; CountRecords tells the two apart.
std::uint32_t CRVFeatureTable::GetRecordCount()
{
    std::uint32_t count = 0;
    CountRecords(count);
    return count;
}

bool CRVFeatureTable::CountRecords(std::uint32_t& count)
{
    count = 0;
    if (!EnsureFieldList())
        return false;
    ComPtr<IQueryFilter> filter;
    CreateHostObject(rovadel::host::ids::CLSID_QueryFilter, filter);
    std::int32_t rows = 0;
    // A negative row count is taken as a failure, since the cast below would turn it into a huge
    // number.
    if (FAILED(m_table->RowCount(filter.Get(), &rows)) || rows < 0)
        return false;
    count = static_cast<std::uint32_t>(rows);
    return true;
}

bool CRVFeatureTable::Reserved1()
{
    EnsureFieldList();
    return false;
}

bool CRVFeatureTable::Reserved2()
{
    EnsureFieldList();
    return false;
}

bool CRVFeatureTable::GetRecord(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record)
{
    // The host takes a signed id: one above 2147483647 would turn negative in the cast, so it is
    // refused first.
    if (!EnsureFieldList() ||
        id > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    ComPtr<rovadel::host::IRow> row;
    if (FAILED(m_table->GetRow(static_cast<std::int32_t>(id), row.Put())) || !row)
        return false;
    record = MakeMyUnk<CRVRecord>(row.Get(), CMyUnkPtr<CTableI>(this), id, m_typeCache);
    return true;
}

bool CRVFeatureTable::Select(const char16_t* where, CMyUnkPtr<CRecBrowserI>& browser)
{
    if (!EnsureFieldList())
        return false;
    try
    {
        ComPtr<IQueryFilter> filter;
        if (FAILED(CreateHostObject(rovadel::host::ids::CLSID_QueryFilter, filter)))
            return false;
        // The clause goes to the host as written: quoted names ("Street Name") keep their quotes,
        // and the host parses values into bound values, so nothing in it is taken apart here.
        HostBstr clause(where != nullptr ? where : u"");
        if (clause.Get() == nullptr || FAILED(filter->put_WhereClause(clause.Get())))
            return false;
        ComPtr<rovadel::host::ICursor> rows;
        ComPtr<rovadel::host::IFeatureCursor> features;
        // Exactly one of the two cursors is filled; the browser reads the feature cursor when it
        // has one and the row cursor otherwise.
        if (m_featureClass)
        {
            if (FAILED(m_featureClass->Search(filter.Get(), VARIANT_FALSE, features.Put())) ||
                !features)
                return false;
        }
        else if (FAILED(m_table->Search(filter.Get(), VARIANT_FALSE, rows.Put())) || !rows)
            return false;
        browser = MakeMyUnk<CRVRecBrowser>(rows.Get(), features.Get(), CMyUnkPtr<CTableI>(this),
                                           m_typeCache);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// The field index is ignored: the search goes by the feature class's own shape field. An exception
// from the core becomes false, as in Select.
bool CRVFeatureTable::SelectInExtent(std::uint32_t,
                                     const SEnvelopeF64& extent,
                                     double distance,
                                     CMyUnkPtr<CRecBrowserI>& browser)
{
    if (!EnsureFieldList())
        return false;
    try
    {
        return SelectInExtentCore(extent, distance, browser);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CRVFeatureTable::SelectInExtentCore(const SEnvelopeF64& extent,
                                         double distance,
                                         CMyUnkPtr<CRecBrowserI>& browser)
{
    double metersPerUnit = 0.0;
    double radiansPerUnit = 0.0;
    // Written as a negated test so that a NaN is refused along with 0 and negative sizes, which
    // would spoil the division below.
    if (!MetersPerUnitOf(*m_table, metersPerUnit, radiansPerUnit) || !(metersPerUnit > 0.0))
        return false;
    // Miles to metres to coordinate units, so the margin can be added to the extent directly; the
    // extent must already be in the table's own units.
    const double d = distance * kMetersPerMile / metersPerUnit;
    // A unit of longitude is only cos(latitude) of a unit of latitude on the ground: the east-west
    // margin widens by 1/cos of the enlarged extent's largest absolute latitude, so that it
    // reaches as far on the ground as the north-south one.
    double dx = d;
    if (radiansPerUnit > 0.0)
    {
        // In degrees with top 59, bottom 58 and d 1, the latitude is 60, its cosine 0.5 and dx 2.
        // With top 89.5 the sum of 90.5 is cut to 89, giving a dx of about 57; uncut, the cosine
        // would be negative and the margin would shrink the extent.
        const double latitude =
            std::min((std::max(std::fabs(extent.top), std::fabs(extent.bottom)) + std::fabs(d)) *
                         radiansPerUnit,
                     kWidestMarginLatitude);
        dx = d / std::cos(latitude);
    }

    ComPtr<IFeatureClass> featureClass;
    // A plain table has no feature class face and cannot be searched by extent.
    if (FAILED(m_table.As(featureClass)) || !featureClass)
        return false;
    HostBstr shapeField;
    HostBstr idField;
    if (FAILED(featureClass->get_ShapeFieldName(shapeField.Put())) ||
        FAILED(featureClass->get_OIDFieldName(idField.Put())))
        return false;

    // The id and the shape are asked for by name, whatever the field list holds: the browser reads
    // each row's id, and GetShape its geometry.
    ComPtr<ISpatialFilter> filter;
    if (FAILED(CreateHostObject(rovadel::host::ids::CLSID_SpatialFilter, filter)) ||
        FAILED(filter->put_GeometryField(shapeField.Get())) ||
        FAILED(filter->AddField(idField.Get())) || FAILED(filter->AddField(shapeField.Get())))
        return false;
    for (const CAttFieldImpl& entry : m_fields->entries)
    {
        HostBstr name(entry.GetNamePtr());
        if (name.Get() == nullptr || FAILED(filter->AddField(name.Get())))
            return false;
    }

    ComPtr<IEnvelope> envelope;
    if (FAILED(CreateHostObject(rovadel::host::ids::CLSID_Envelope, envelope)))
        return false;
    ComPtr<IGeoDataset> dataset;
    ComPtr<ISpatialReference> reference;
    if (SUCCEEDED(m_table.As(dataset)) && dataset &&
        SUCCEEDED(dataset->get_SpatialReference(reference.Put())) && reference)
        envelope->putref_SpatialReference(reference.Get());
    if (FAILED(envelope->PutCoords(extent.left - dx, extent.bottom - d, extent.right + dx,
                                   extent.top + d)) ||
        FAILED(filter->putref_Geometry(envelope.Get())) || FAILED(filter->put_SearchOrder(0)) ||
        FAILED(filter->put_SpatialRel(rovadel::host::kSpatialRelEnvelopeIntersects)))
        return false;

    ComPtr<rovadel::host::ICursor> rows;
    if (FAILED(m_table->Search(filter.Get(), VARIANT_FALSE, rows.Put())) || !rows)
        return false;
    browser = MakeMyUnk<CRVRecBrowser>(rows.Get(), nullptr, CMyUnkPtr<CTableI>(this), m_typeCache);
    return true;
}

bool CRVFeatureTable::GetValueColumn(std::uint32_t, CMyUnknownIPtr&) { return false; }

// Allows one new build, which the next call that needs fields makes. Pointers from PeekField end
// here unless a field from GetField still holds the block; the type cache and the feature class
// stay.
void CRVFeatureTable::Reset()
{
    m_mayBuild = 1;
    m_ready = 0;
    m_fields.Release();
    m_lastFound = 0;
}

std::uint32_t CRVFeatureTable::GetClassId() { return m_id; }

std::uint32_t CRVFeatureTable::GetSourceId() { return m_id; }

CMyUnkPtr<CTableI> CreateFeatureTable(ITable* table, std::uint32_t id)
{
    return MakeMyUnk<CRVFeatureTable>(table, id);
}
