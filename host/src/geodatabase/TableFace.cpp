/*
 * Answers the COM calls made on a table or feature class by way of a few storage hooks such as
 * RowObject, SelectIds and StoredIndexes. A typical call runs its body inside a guard, because the
 * helpers report trouble through Fail, takes ids or a row object from a hook, and hands back a
 * row, a cursor or a plain value. LayOut has to run once m_fields is made: it finds the shape
 * field, which decides whether the object passes for a feature class and what shapes are held to.
 * CheckValue and ShapeToStore prepare what a storage is about to write. Cursors and readers are
 * bound to Served(), so a face standing for another table hands out that table's objects.
 */
#include "TableFace.h"

#include "HelperObjects.h"
#include "References.h"
#include "TableCursor.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"

#include <cmath>

namespace rovadel::host::gdb
{
namespace
{
const IID& kTableIid = IidOf<ITable>();
const IID& kClassIid = IidOf<IFeatureClass>();

// Reads rows by id, answering S_FALSE for an id without a row.
class RandomReader final : public ComObject<IRandomAccessReader>
{
  public:
    // Holds its own reference, so the table stays alive for as long as a caller keeps the reader.
    explicit RandomReader(ComPtr<TableFace> table) : m_table(std::move(table)) {}
    HRESULT GetRow(std::int32_t oid, IRow** row) override
    {
        return GuardOut(m_table->CallsGdal(), IidOf<IRandomAccessReader>(), row,
                        [&]
                        {
                            // A negative id ends as S_FALSE too, because StoredRowObject turns it
                            // into null before the storage is asked.
                            ComPtr<TableRow> stored = m_table->StoredRowObject(oid);
                            if (!stored)
                                return S_FALSE;
                            *row = stored.Detach();
                            return S_OK;
                        });
    }

  private:
    ComPtr<TableFace> m_table;
};
} // namespace

void* TableFace::FindInterface(REFIID iid) noexcept
{
    // The C++ object implements the feature faces even for a plain table, and the general lookup
    // below would find them. They have to be refused first, or a caller that asks for
    // IFeatureClass to learn what it holds would take a table for a feature class.
    if (iid == IidOf<IFeatureClass>() || iid == IidOf<IGeoDataset>() ||
        iid == IidOf<IFeatureShapeReader>())
        return IsFeatureClass() ? ComObject::FindInterface(iid) : nullptr;
    if (void* p = ComObject::FindInterface(iid))
        return p;
    // IClass is not in the class's own list of interfaces; it is reached as a base of ITable,
    // which names one path to it.
    return Offer<IClass, ITable>(iid);
}

ComPtr<IFields> TableFace::FieldsObject() const
{
    return ComPtr<IFields>(static_cast<IFields*>(static_cast<IFieldsEdit*>(m_fields.Get())));
}

// The type answered is the shape's own, not the class's. A path given to a polyline class passes
// and comes back as kGeometryPath, so the storage can still tell it from a whole polyline; the
// same path given to a polygon class is refused.
std::int32_t TableFace::CheckedShapeType(IGeometry* shape) const
{
    std::int32_t type = 0;
    if (FAILED(shape->get_GeometryType(&type)))
        Fail(E_INVALIDARG, "the shape cannot be read");
    const bool fits = type == m_shapeType ||
                      (type == kGeometryPath && m_shapeType == kGeometryPolyline) ||
                      (type == kGeometryRing && m_shapeType == kGeometryPolygon);
    if (!fits)
        Fail(E_INVALIDARG, "the shape is of geometry type " + std::to_string(type) +
                               "; the class holds type " + std::to_string(m_shapeType));
    return type;
}

CheckedValue TableFace::CheckValue(std::int32_t position, const VARIANT& value) const
{
    const Field& field = FieldAt(position);
    if (field.type == kFieldObjectId)
        Fail(E_INVALIDARG, "the object id is given by the geodatabase");
    CheckedValue checked;
    // Null is settled before the type switch, so it passes for a field of whatever type except the
    // object id, with the number, text and bytes left at their defaults.
    if (VariantIsNull(value))
    {
        checked.null = true;
        return checked;
    }
    // Ends in Fail, which does not return, so a case that calls it does not run on to its break
    // with a half-filled value.
    auto mismatch = [&]()
    { Fail(DISP_E_TYPEMISMATCH, "the value does not fit the field \"" + field.name + "\""); };
    double& number = checked.number;
    switch (field.type)
    {
    case kFieldSmallInteger:
    case kFieldInteger:
    {
        // A fraction is refused, not rounded: 2.5 has the floor 2 and is a mismatch. NaN is
        // unequal even to itself and fails the same test. An infinity equals its floor, so it
        // would be the range check below that stops it, as an overflow.
        if (!VariantToNumber(value, number) || number != std::floor(number))
            mismatch();
        const auto [lo, hi] = WholeNumberRange(field.type);
        if (number < static_cast<double>(lo) || number > static_cast<double>(hi))
            Fail(DISP_E_OVERFLOW,
                 "the value is out of the range of the field \"" + field.name + "\"");
        break;
    }
    case kFieldSingle:
    case kFieldDouble:
        if (!VariantToNumber(value, number))
            mismatch();
        break;
    case kFieldString:
    {
        if (!VariantToText(value, checked.text))
            mismatch();
        // A text has no more UTF-16 units than UTF-8 bytes: only a long one is counted.
        const std::int32_t width = field.length;
        // With a width of 10, six letters é take 12 bytes, so they are converted, counted as 6
        // units and accepted; a text of 9 bytes is accepted without conversion. A width of 0 or
        // less sets no limit.
        if (width > 0 && checked.text.size() > static_cast<std::size_t>(width) &&
            static_cast<std::int32_t>(ToUtf16(checked.text).size()) > width)
            Fail(E_INVALIDARG, "the text is longer than the " + std::to_string(width) +
                                   " characters of the field \"" + field.name + "\"");
        break;
    }
    case kFieldDate:
        // Text and booleans are turned away before the conversion is tried, and NaN and the
        // infinities after it, so what gets through as a date is a finite number.
        if (value.vt == VT_BSTR || value.vt == VT_BOOL || !VariantToNumber(value, number) ||
            !std::isfinite(number))
            mismatch();
        break;
    case kFieldBlob:
        if (!BlobBytesOf(value, checked.bytes))
            mismatch();
        break;
    // A geometry field ends here as a mismatch, unless the value was null: shapes take their own
    // way, through ShapeToStore.
    default:
        mismatch();
    }
    return checked;
}

ComPtr<IGeometry> TableFace::ShapeToStore(IGeometry* shape, bool copy, std::int32_t& type) const
{
    type = CheckedShapeType(shape);
    ComPtr<ISpatialReference> reference;
    shape->get_SpatialReference(reference.Put());
    // Projection needs a reference on both sides and a difference between them. The cheap pointer
    // compare comes first and spares SameSpatialReference for a run of shapes sharing one
    // reference object. Where either side has no reference, the coordinates are kept as they are.
    const bool project = reference && m_reference && reference.Get() != m_sameReference.Get() &&
                         !SameSpatialReference(reference.Get(), m_reference.Get());
    // This is a counted pointer, not a bare address, and that matters: the remembered object
    // cannot be freed, so no later reference can turn up at the same address and be mistaken for
    // it.
    if (!project && reference && m_reference)
        m_sameReference = reference;
    // Without copy the caller's own object comes back, so whatever is then done to the result,
    // GiveAwareness for instance, is done to the caller's shape as well.
    if (!project)
        return copy ? CopyOfShape(shape, E_FAIL, "the shape cannot be copied")
                    : ComPtr<IGeometry>(shape);
    // A shape in another reference is stored projected into the class's.
    const std::string failure = "the shape cannot be projected into the class's spatial reference";
    // Project changes the shape it is called on, so it runs on a copy whatever the copy argument
    // says, and the caller's shape keeps its coordinates and reference.
    ComPtr<IGeometry> projected = CopyOfShape(shape, GDB_E_FAILED, failure);
    if (FAILED(projected->Project(m_reference.Get())))
        Fail(GDB_E_FAILED, failure);
    return projected;
}

// Awareness is set both ways: in a class without Z, a shape that is Z-aware is made unaware. A
// shape that does not offer one of the two interfaces is left alone in that respect, without a
// failure.
void TableFace::GiveAwareness(IGeometry* shape) const
{
    ComPtr<IZAware> z;
    if (SUCCEEDED(shape->QueryInterface(IidOf<IZAware>(), z.PutVoid())))
        z->put_ZAware(Vb(m_hasZ));
    ComPtr<IMAware> m;
    if (SUCCEEDED(shape->QueryInterface(IidOf<IMAware>(), m.PutVoid())))
        m->put_MAware(Vb(m_hasM));
}

// The Fields object is shared, not copied, which its being frozen allows. LayOut has to come after
// m_fields is taken over, since it derives the shape's position, type and reference from it.
void TableFace::StandFor(const TableFace& other)
{
    m_name = other.m_name;
    m_fields = other.m_fields;
    m_callsGdal = other.m_callsGdal;
    LayOut();
}

void TableFace::LayOut() noexcept
{
    m_fieldCount = static_cast<std::int32_t>(m_fields->items.size());
    m_shapePosition = -1;
    // The remembered reference was found equal to the reference the class had until now. Kept
    // across a new layout, it could make ShapeToStore skip a projection that the new reference
    // calls for.
    m_sameReference.Reset();
    for (std::int32_t i = 0; i < m_fieldCount; ++i)
        if (FieldType(i) == kFieldGeometry)
            m_shapePosition = i;
    IGeometryDef* def = m_shapePosition < 0 ? nullptr : FieldAt(m_shapePosition).geometryDef.Get();
    VARIANT_BOOL z = VARIANT_FALSE;
    VARIANT_BOOL m = VARIANT_FALSE;
    // A plain table has no definition and leaves here. The Z and M flags go through locals and are
    // taken over after all four reads have succeeded, so a failed read does not change them.
    if (def == nullptr || FAILED(def->get_GeometryType(&m_shapeType)) ||
        FAILED(def->get_HasZ(&z)) || FAILED(def->get_HasM(&m)) ||
        FAILED(def->get_SpatialReference(m_reference.Put())))
        return;
    m_hasZ = z == VARIANT_TRUE;
    m_hasM = m == VARIANT_TRUE;
}

// Two passes let an exact match win over an earlier field that differs in case: with the fields
// "Name" and "NAME", asking for "NAME" gives the second and asking for "name" gives the first.
std::int32_t TableFace::PositionOf(std::string_view name) const
{
    // The name as given first: the usual case, and the cheaper compare.
    for (std::int32_t i = 0; i < m_fieldCount; ++i)
        if (FieldName(i) == name)
            return i;
    for (std::int32_t i = 0; i < m_fieldCount; ++i)
        if (EqualNoCase(FieldName(i), name))
            return i;
    return -1;
}

FilterParts TableFace::ReadFilterParts(IQueryFilter* filter) const
{
    // Shapes and blobs are no values a clause or an order can name.
    FieldLookup lookup;
    // Answering -1 makes a shape or blob field look to the filter reader just like a name that no
    // field has.
    lookup.position = [this](std::string_view name)
    {
        const std::int32_t p = PositionOf(name);
        if (p >= 0 && (FieldType(p) == kFieldGeometry || FieldType(p) == kFieldBlob))
            return -1;
        return static_cast<int>(p);
    };
    lookup.isText = [this](int position) { return FieldType(position) == kFieldString; };
    return ReadFilter(
        filter, lookup, IsFeatureClass(),
        [this](std::string_view name) { return PositionOf(name) == m_shapePosition; },
        m_reference.Get());
}

// RowObject takes -1 as a request for a new, empty row. Without this test GetRow(-1) would hand
// out a blank row instead of failing with GDB_E_ROW_NOT_FOUND.
ComPtr<TableRow> TableFace::StoredRowObject(std::int64_t oid)
{
    return oid < 0 ? nullptr : RowObject(oid, false);
}

// The row object is made for this call and let go on return, so its shape can be handed over as
// the caller's copy without cloning it. A feature without a shape gives null, not an error.
ComPtr<IGeometry> TableFace::ShapeCopyOf(std::int32_t oid)
{
    const ComPtr<TableRow> row = FoundRow(oid, "feature ");
    ComPtr<IGeometry> shape;
    const HRESULT hr = row->get_Shape(shape.Put());
    if (FAILED(hr))
        Fail(hr, "the shape of feature " + std::to_string(oid) + " cannot be read");
    return shape;
}

// ---- IClass -------------------------------------------------------------------------------------

HRESULT TableFace::get_Fields(IFields** fields) { return FieldsObject().CopyTo(fields); }

HRESULT TableFace::FindField(BSTR name, std::int32_t* index)
{
    return GuardOut(CallsGdal(), kTableIid, index,
                    [&] { return PutOut(index, PositionOf(BstrToUtf8(name))); });
}

HRESULT TableFace::get_HasOID(VARIANT_BOOL* has) { return PutOut(has, VARIANT_TRUE); }

HRESULT TableFace::get_OIDFieldName(BSTR* name)
{
    // The object id sits at position 0 in the layout, so no search is needed.
    return GuardFor(CallsGdal(), kTableIid, [&] { return PutBstr(name, FieldName(0)); });
}

// The whole description is read and resolved to positions before CreateIndex is called, so an
// unreadable index or an unknown field leaves the storage untouched. The positions follow the
// order of the index's own fields, not that of the class.
HRESULT TableFace::AddIndex(IIndex* index)
{
    return GuardFor(
        CallsGdal(), kTableIid,
        [&]
        {
            if (index == nullptr)
                return E_POINTER;
            detail::BstrOwner nameText;
            ComPtr<IFields> fields;
            VARIANT_BOOL unique = VARIANT_FALSE;
            if (FAILED(index->get_Name(nameText.Put())) ||
                FAILED(index->get_Fields(fields.Put())) || FAILED(index->get_IsUnique(&unique)))
                Fail(E_INVALIDARG, "the index cannot be read");
            const std::string name = BstrToUtf8(nameText);
            CheckUsableName(name, "the index name");
            std::int32_t count = 0;
            if (!fields || FAILED(fields->get_FieldCount(&count)) || count < 1)
                Fail(E_INVALIDARG, "the index names no field");
            std::vector<std::int32_t> positions;
            for (std::int32_t i = 0; i < count; ++i)
            {
                ComPtr<IField> f;
                detail::BstrOwner fname;
                if (FAILED(fields->get_Field(i, f.Put())) || !f || FAILED(f->get_Name(fname.Put())))
                    Fail(E_INVALIDARG, "the index's fields cannot be read");
                const std::string wanted = BstrToUtf8(fname);
                const std::int32_t p = PositionOf(wanted);
                // For a feature class the second test refuses the shape field with the same error
                // as a missing field. For a table ShapePosition() is -1, which the first test
                // already covers.
                if (p < 0 || p == ShapePosition())
                    Fail(GDB_E_FIELD_NOT_FOUND,
                         "the class has no field \"" + wanted + "\" to index");
                positions.push_back(p);
            }
            CreateIndex(name, unique == VARIANT_TRUE, positions);
            return S_OK;
        });
}

HRESULT TableFace::get_Indexes(IIndexes** indexes)
{
    return GuardObject(
        CallsGdal(), kTableIid, indexes,
        [&]
        {
            auto list = MakeObject<Indexes>();
            for (const IndexEntry& entry : StoredIndexes())
            {
                auto fields = MakeObject<Fields>();
                // The list takes the class's own Field objects in the order of the entry:
                // positions {3, 1} give field 3 first, then field 1. The list and the index are
                // marked frozen once they are filled.
                for (const std::int32_t p : entry.positions)
                    fields->items.push_back(m_fields->items[static_cast<std::size_t>(p)]);
                fields->frozen = true;
                auto index = MakeObject<Index>();
                index->name = entry.name;
                index->unique = entry.unique;
                index->fields = ComPtr<IFields>(static_cast<IFieldsEdit*>(fields.Get()));
                index->frozen = true;
                list->items.push_back(index);
            }
            return list;
        });
}

// ---- ITable and IFeatureClass, each written once for both ---------------------------------------

ComPtr<TableRow> TableFace::FoundRow(std::int32_t oid, const char* kind)
{
    ComPtr<TableRow> stored = StoredRowObject(oid);
    if (!stored)
        FailNotFound(oid, kind);
    return stored;
}

void TableFace::FailNotFound(std::int32_t oid, const char* kind) const
{
    // The kind brings its own trailing blank: id 12, kind "feature " and a class named roads read
    // as "roads" has no feature 12.
    Fail(GDB_E_ROW_NOT_FOUND, "\"" + m_name + "\" has no " + kind + std::to_string(oid));
}

ComPtr<TableCursor> TableFace::NewCursor(std::vector<std::int64_t> ids, VARIANT_BOOL recycling)
{
    // The cursor gets ids, not rows, and its own reference to the served table, so it can outlive
    // the caller's hold on this face. Recycling needs exactly VARIANT_TRUE, which is -1; a flag of
    // 1 counts as off.
    return MakeObject<TableCursor>(ComPtr<TableFace>(&Served()), std::move(ids),
                                   recycling == VARIANT_TRUE);
}

ComPtr<TableCursor> TableFace::NewInsertCursor()
{
    return MakeObject<TableCursor>(ComPtr<TableFace>(&Served()));
}

template <class RowFace> HRESULT TableFace::NewRow(const IID& iid, bool buffer, RowFace** row)
{
    // The id -1 asks the storage for a row that is not stored yet. The face pointer takes its own
    // reference before the temporary row pointer lets go.
    return GuardObject(CallsGdal(), iid, row,
                       [&] { return ComPtr<RowFace>(RowObject(-1, buffer).Get()); });
}

HRESULT TableFace::GetRow(std::int32_t oid, IRow** row)
{
    return GuardObject(CallsGdal(), kTableIid, row, [&] { return FoundRow(oid, "row "); });
}

HRESULT TableFace::GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor)
{
    return GuardObject(CallsGdal(), kTableIid, cursor,
                       [&] { return NewCursor(ObjectIdsOf(oids), recycling); });
}

HRESULT TableFace::RowCount(IQueryFilter* filter, std::int32_t* count)
{
    return GuardOut(CallsGdal(), kTableIid, count,
                    [&]
                    {
                        // Without a filter the storage's own count is enough. With one, the ids
                        // are selected and counted, so a filtered count costs as much as the
                        // selection.
                        return PutOut(count, filter == nullptr ? StoredRowCount()
                                                               : static_cast<std::int32_t>(
                                                                     SelectIds(filter).size()));
                    });
}

HRESULT TableFace::Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor)
{
    return GuardObject(CallsGdal(), kTableIid, cursor,
                       [&] { return NewCursor(SelectIds(filter), recycling); });
}

HRESULT TableFace::CreateRow(IRow** row) { return NewRow(kTableIid, false, row); }

HRESULT TableFace::CreateRowBuffer(IRowBuffer** buffer)
{
    // Goes to IRowBuffer by way of IFeatureBuffer, the same path TableRow::FindInterface takes, so
    // both give the same pointer.
    return GuardObject(CallsGdal(), kTableIid, buffer,
                       [&] { return ComPtr<IFeatureBuffer>(RowObject(-1, true).Get()); });
}

// The buffering flag is ignored here and in the feature class's Insert: the cursor is made the
// same way for either value.
HRESULT TableFace::Insert(VARIANT_BOOL, ICursor** cursor)
{
    return GuardObject(CallsGdal(), kTableIid, cursor, [&] { return NewInsertCursor(); });
}

HRESULT TableFace::get_ShapeType(std::int32_t* type) { return PutOut(type, m_shapeType); }

HRESULT TableFace::get_ShapeFieldName(BSTR* name)
{
    return GuardFor(CallsGdal(), kClassIid,
                    [&] {
                        // A table answers an empty name. The test also keeps -1 from FieldName,
                        // where it would become a huge index into the fields.
                        return PutBstr(name, ShapePosition() < 0 ? std::string()
                                                                 : FieldName(ShapePosition()));
                    });
}

HRESULT TableFace::get_FeatureType(std::int32_t* type) { return PutOut(type, kFeatureTypeSimple); }

HRESULT TableFace::get_FeatureDataset(IFeatureDataset** dataset)
{
    return PutOut(dataset, nullptr);
}

HRESULT TableFace::GetFeature(std::int32_t oid, IFeature** feature)
{
    return GuardObject(CallsGdal(), kClassIid, feature, [&] { return FoundRow(oid, "feature "); });
}

HRESULT TableFace::GetFeatures(VARIANT oids, VARIANT_BOOL recycling, IFeatureCursor** cursor)
{
    return GuardObject(CallsGdal(), kClassIid, cursor,
                       [&] { return NewCursor(ObjectIdsOf(oids), recycling); });
}

HRESULT TableFace::FeatureCount(IQueryFilter* filter, std::int32_t* count)
{
    return RowCount(filter, count);
}

// Selects as ITable's Search does; the type of the out parameter picks the overload, and with it
// the face the cursor leaves as.
HRESULT TableFace::Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor)
{
    return GuardObject(CallsGdal(), kClassIid, cursor,
                       [&] { return NewCursor(SelectIds(filter), recycling); });
}

HRESULT TableFace::CreateFeature(IFeature** feature) { return NewRow(kClassIid, false, feature); }

HRESULT TableFace::CreateFeatureBuffer(IFeatureBuffer** buffer)
{
    return NewRow(kClassIid, true, buffer);
}

HRESULT TableFace::Insert(VARIANT_BOOL, IFeatureCursor** cursor)
{
    return GuardObject(CallsGdal(), kClassIid, cursor, [&] { return NewInsertCursor(); });
}

// ---- random access, shape reads, load mode, dataset faces ---------------------------------------

HRESULT TableFace::CreateReader(IQueryFilter*, VARIANT_BOOL, IRandomAccessReader** reader)
{
    // The filter and the recycling flag are ignored: the reader looks up whole rows by id, with a
    // row object of its own for each call.
    return GuardObject(CallsGdal(), IidOf<IRandomAccessTable>(), reader,
                       [&] { return MakeObject<RandomReader>(ComPtr<TableFace>(&Served())); });
}

HRESULT TableFace::ReadShape(std::int32_t oid, IGeometry** shape)
{
    // Asks the served table, so a storage's own ShapeCopyOf is used even when the call comes in on
    // a face that stands for that table.
    return GuardObject(CallsGdal(), IidOf<IFeatureShapeReader>(), shape,
                       [&] { return Served().ShapeCopyOf(oid); });
}

HRESULT TableFace::put_LoadOnlyMode(VARIANT_BOOL on)
{
    return GuardFor(CallsGdal(), IidOf<IClassLoad>(),
                    [&]
                    {
                        const bool want = on == VARIANT_TRUE;
                        // The hook is called on a change alone, so setting the same mode twice
                        // does not enter it twice. The flag follows the hook: if ChangeLoadMode
                        // throws, the old mode stays on record and the call can be repeated.
                        if (want != m_loadMode)
                            ChangeLoadMode(want);
                        m_loadMode = want;
                        return S_OK;
                    });
}

HRESULT TableFace::get_LoadOnlyMode(VARIANT_BOOL* on) { return PutOut(on, Vb(m_loadMode)); }

HRESULT TableFace::PrepareLoad(BSTR, std::int32_t, std::int32_t) { return S_OK; }

HRESULT TableFace::get_Name(BSTR* name)
{
    return GuardFor(CallsGdal(), IidOf<IDataset>(), [&] { return PutBstr(name, m_name); });
}

HRESULT TableFace::get_Type(std::int32_t* type)
{
    return PutOut(type, IsFeatureClass() ? kDatasetFeatureClass : kDatasetTable);
}

HRESULT TableFace::get_Workspace(IWorkspace** workspace)
{
    // E_UNEXPECTED once the workspace has gone.
    const HRESULT hr = ComPtr<IWorkspace>(WorkspaceObject()).CopyTo(workspace);
    return SUCCEEDED(hr) && *workspace == nullptr ? E_UNEXPECTED : hr;
}

HRESULT TableFace::get_Extent(IEnvelope** extent)
{
    return GuardObject(CallsGdal(), IidOf<IGeoDataset>(), extent,
                       [&]
                       {
                           ComPtr<IEnvelope> e = NewEnvelope();
                           double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
                           // With no stored shapes the new envelope goes out without coordinates
                           // put into it, but still with the class's reference.
                           if (StoredExtent(xmin, ymin, xmax, ymax))
                               e->PutCoords(xmin, ymin, xmax, ymax);
                           e->putref_SpatialReference(m_reference.Get());
                           return e;
                       });
}

HRESULT TableFace::get_SpatialReference(ISpatialReference** reference)
{
    return m_reference.CopyTo(reference);
}
} // namespace rovadel::host::gdb
