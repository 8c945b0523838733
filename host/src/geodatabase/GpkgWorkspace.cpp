#include "GpkgWorkspace.h"

#include "ClassSchema.h"
#include "GpkgFeatureDataset.h"
#include "GpkgTable.h"
#include "host/geometry/SpatialReferenceFactory.h"

#include <algorithm>

namespace rovadel::host::gdb
{
namespace
{
bool IsOwnTable(std::string_view name)
{
    return EqualNoCase(name, kDatasetsTable) || EqualNoCase(name, kAliasTable);
}

// The layer type of a stored geometry type (ReadClassSchema checked it).
OGRwkbGeometryType OgrGeometryType(std::int32_t type, bool z, bool m)
{
    OGRwkbGeometryType t = wkbMultiPolygon;
    switch (type)
    {
    case kGeometryPoint:
        t = wkbPoint;
        break;
    case kGeometryMultipoint:
        t = wkbMultiPoint;
        break;
    case kGeometryPolyline:
        t = wkbMultiLineString;
        break;
    default:
        break;
    }
    if (z)
        t = OGR_GT_SetZ(t);
    if (m)
        t = OGR_GT_SetM(t);
    return t;
}

// The GDAL field type and subtype that store a host field type (a blob: binary).
std::pair<OGRFieldType, OGRFieldSubType> OgrFieldType(std::int32_t type)
{
    switch (type)
    {
    case kFieldSmallInteger:
        return {OFTInteger, OFSTInt16};
    case kFieldInteger:
        return {OFTInteger, OFSTNone};
    case kFieldSingle:
        return {OFTReal, OFSTFloat32};
    case kFieldDouble:
        return {OFTReal, OFSTNone};
    case kFieldString:
        return {OFTString, OFSTNone};
    case kFieldDate:
        return {OFTDateTime, OFSTNone};
    default:
        return {OFTBinary, OFSTNone};
    }
}

std::string DomainName(IDomain* domain)
{
    return ReadText([&](BSTR* name) { return domain->get_Name(name); }, GDB_E_INVALID_FIELDS,
                    "a domain's name cannot be read");
}
} // namespace

// ---- GpkgWorkspace ------------------------------------------------------------------------------

GpkgWorkspace::GpkgWorkspace(DatasetPtr dataset, std::string path)
    : WorkspaceFace(true, true), m_dataset(std::move(dataset)), m_directRows(*m_dataset)
{
    m_path = std::move(path);
}

GpkgWorkspace::~GpkgWorkspace()
{
    if (m_loadCount > 0)
    {
        GdalQuiet quiet;
        m_directRows.ReleaseHandles();
        m_dataset->CommitTransaction();
    }
}

OGRLayer* GpkgWorkspace::FindLayer(std::string_view name)
{
    if (name.empty() || IsOwnTable(name))
        return nullptr;
    return AnyLayer(name);
}

std::vector<std::string> GpkgWorkspace::LayerNames(bool featureClassesOnly)
{
    std::vector<std::string> names;
    for (OGRLayer* layer : m_dataset->GetLayers())
    {
        if (layer == nullptr || IsOwnTable(layer->GetName()))
            continue;
        const bool feature = layer->GetLayerDefn()->GetGeomFieldCount() > 0;
        if (!featureClassesOnly || feature)
            names.emplace_back(layer->GetName());
    }
    std::sort(names.begin(), names.end());
    return names;
}

ComPtr<GpkgTable> GpkgWorkspace::OpenLayer(OGRLayer* layer)
{
    if (layer == nullptr)
        return nullptr;
    return MakeObject<GpkgTable>(ComPtr<GpkgWorkspace>(this), layer);
}

OGRLayer* GpkgWorkspace::AnyLayer(std::string_view name)
{
    for (OGRLayer* layer : m_dataset->GetLayers())
        if (layer != nullptr && EqualNoCase(layer->GetName(), name))
            return layer;
    return nullptr;
}

OGRLayer* GpkgWorkspace::OwnTable(const char* table,
                                  std::initializer_list<const char*> columns,
                                  const std::string& what,
                                  bool create)
{
    if (OGRLayer* layer = AnyLayer(table))
        return layer;
    if (!create)
        return nullptr;
    OGRLayer* layer = m_dataset->CreateLayer(table, nullptr, wkbNone, nullptr);
    if (layer == nullptr)
        FailGdal(GDB_E_FAILED, what + " cannot be created");
    for (const char* column : columns)
    {
        OGRFieldDefn defn(column, OFTString);
        CheckOgr(layer->CreateField(&defn), what + " cannot be created");
    }
    return layer;
}

OGRLayer* GpkgWorkspace::AliasLayer(bool create)
{
    return OwnTable(kAliasTable, {"table_name", "field_name", "alias"}, "the field alias table",
                    create);
}

std::string GpkgWorkspace::FieldAlias(std::string_view table, std::string_view field)
{
    if (!m_aliases)
    {
        std::map<std::pair<std::string, std::string>, std::string> aliases;
        if (OGRLayer* layer = AliasLayer(false))
        {
            ReadLayerRows(
                *layer, "the field aliases cannot be read",
                [&](FeaturePtr f)
                {
                    aliases[{FoldName(f->GetFieldAsString("table_name")),
                             FoldName(f->GetFieldAsString("field_name"))}] =
                        f->GetFieldAsString("alias");
                },
                NothingToUndo);
        }
        m_aliases = std::move(aliases);
    }
    const auto it = m_aliases->find({FoldName(table), FoldName(field)});
    return it == m_aliases->end() ? std::string() : it->second;
}

void GpkgWorkspace::StoreFieldAlias(const std::string& table,
                                    const std::string& field,
                                    const std::string& alias)
{
    OGRLayer* layer = AliasLayer(true);
    FeaturePtr row{OGRFeature::CreateFeature(layer->GetLayerDefn())};
    row->SetField("table_name", table.c_str());
    row->SetField("field_name", field.c_str());
    row->SetField("alias", alias.c_str());
    CheckOgr(layer->CreateFeature(row.get()), "the alias of \"" + field + "\" cannot be stored");
    m_aliases.reset();
}

OGRLayer* GpkgWorkspace::DatasetsLayer(bool create)
{
    return OwnTable(kDatasetsTable, {"dataset", "class", "reference"}, "the feature dataset table",
                    create);
}

std::vector<GpkgWorkspace::FeatureDatasetEntry> GpkgWorkspace::FeatureDatasets()
{
    std::vector<FeatureDatasetEntry> out;
    OGRLayer* layer = DatasetsLayer(false);
    if (layer == nullptr)
        return out;
    auto add = [&](FeaturePtr f)
    {
        const std::string dataset = f->GetFieldAsString("dataset");
        const std::string cls = f->IsFieldSetAndNotNull(f->GetFieldIndex("class"))
                                    ? f->GetFieldAsString("class")
                                    : std::string();
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const FeatureDatasetEntry& e) { return e.name == dataset; });
        if (it == out.end())
        {
            out.push_back({dataset, {}, {}});
            it = out.end() - 1;
        }
        if (cls.empty())
            it->referenceWkt = f->GetFieldAsString("reference");
        else
            it->classes.push_back(cls);
    };
    ReadLayerRows(*layer, "the feature datasets cannot be read", add, NothingToUndo);
    std::sort(out.begin(), out.end(),
              [](const FeatureDatasetEntry& a, const FeatureDatasetEntry& b)
              { return a.name < b.name; });
    return out;
}

std::optional<GpkgWorkspace::FeatureDatasetEntry>
GpkgWorkspace::FindFeatureDataset(std::string_view name)
{
    for (auto& e : FeatureDatasets())
        if (EqualNoCase(e.name, name))
            return e;
    return std::nullopt;
}

std::string GpkgWorkspace::DatasetOfClass(std::string_view className)
{
    for (auto& e : FeatureDatasets())
        for (const std::string& c : e.classes)
            if (EqualNoCase(c, className))
                return e.name;
    return {};
}

void GpkgWorkspace::CheckNewName(const std::string& name)
{
    CheckUsableName(name, "the name");
    if (IsOwnTable(name) || FindLayer(name) != nullptr || FindFeatureDataset(name).has_value())
        Fail(GDB_E_EXISTS, "the workspace holds \"" + name + "\" already");
}

ComPtr<GpkgTable> GpkgWorkspace::CreateClass(const std::string& name,
                                             IFields* fields,
                                             bool feature,
                                             const std::string& shapeFieldName,
                                             const std::string& featureDataset,
                                             ISpatialReference* datasetReference)
{
    CheckNewName(name);
    const ClassSchema schema = ReadClassSchema(fields, feature, shapeFieldName);
    const Field* oid = &schema.Oid();
    const Field* shape = schema.Shape();
    const std::vector<Field*> attributes = schema.Attributes();

    OGRwkbGeometryType geometryType = wkbNone;
    std::unique_ptr<OGRSpatialReference> srs;
    if (shape != nullptr)
    {
        geometryType = OgrGeometryType(schema.shapeType, schema.hasZ, schema.hasM);
        srs = ToOgrReference(schema.reference ? schema.reference.Get() : datasetReference);
    }
    // Domains the fields name must be stored before the fields refer to them.
    for (const Field* s : attributes)
        if (s->domain && !StoredDomain(DomainName(s->domain.Get())))
            StoreDomain(s->domain.Get());

    CPLStringList options;
    options.SetNameValue("FID", oid->name.c_str());
    if (shape != nullptr)
    {
        options.SetNameValue("GEOMETRY_NAME", shape->name.c_str());
        options.SetNameValue("SPATIAL_INDEX", "YES");
    }
    OGRLayer* layer = m_dataset->CreateLayer(name.c_str(), srs.get(), geometryType, options.List());
    if (layer == nullptr)
        FailGdal(GDB_E_FAILED, "the class \"" + name + "\" cannot be created");
    for (const Field* s : attributes)
    {
        const auto [t, sub] = OgrFieldType(s->type);
        OGRFieldDefn defn(s->name.c_str(), t);
        defn.SetSubType(sub);
        if (s->type == kFieldString && s->length > 0)
            defn.SetWidth(s->length);
        defn.SetNullable(s->nullable ? TRUE : FALSE);
        if (!s->alias.empty())
            defn.SetAlternativeName(s->alias.c_str());
        if (s->domain)
            defn.SetDomainName(DomainName(s->domain.Get()));
        CheckOgr(layer->CreateField(&defn), "the field \"" + s->name + "\" cannot be created");
    }
    CheckOgr(layer->SyncToDisk(), "the class \"" + name + "\" cannot be written");
    for (const Field* s : attributes)
        if (!s->alias.empty())
            StoreFieldAlias(layer->GetName(), s->name, s->alias);
    if (!featureDataset.empty())
    {
        OGRLayer* datasets = DatasetsLayer(true);
        FeaturePtr row{OGRFeature::CreateFeature(datasets->GetLayerDefn())};
        row->SetField("dataset", featureDataset.c_str());
        row->SetField("class", layer->GetName());
        CheckOgr(datasets->CreateFeature(row.get()), "the feature dataset cannot record the class");
    }
    return OpenLayer(layer);
}

std::uint64_t GpkgWorkspace::Generation(const std::string& layer) const
{
    const auto it = m_generations.find(layer);
    return it == m_generations.end() ? 0 : it->second;
}

void GpkgWorkspace::Touch(const std::string& layer) { ++m_generations[layer]; }

void GpkgWorkspace::EnterLoadMode()
{
    if (m_loadCount == 0)
        CheckOgr(m_dataset->StartTransaction(FALSE), "the load-only mode cannot start");
    ++m_loadCount;
}

void GpkgWorkspace::LeaveLoadMode()
{
    if (m_loadCount == 0)
        return;
    if (--m_loadCount == 0)
        CheckOgr(m_dataset->CommitTransaction(), "the rows loaded cannot be committed");
}

ComPtr<IDomain> GpkgWorkspace::StoredDomain(std::string_view name)
{
    const std::string n(name);
    const OGRFieldDomain* stored = m_dataset->GetFieldDomain(n);
    if (stored == nullptr)
    {
        for (const std::string& candidate : m_dataset->GetFieldDomainNames())
            if (EqualNoCase(candidate, n))
                stored = m_dataset->GetFieldDomain(candidate);
        if (stored == nullptr)
            return nullptr;
    }
    auto domain = MakeObject<CodedValueDomain>();
    domain->name = stored->GetName();
    domain->description = stored->GetDescription();
    // A domain's codes are numbers or else text.
    const std::int32_t type =
        HostFieldType(stored->GetFieldType(), stored->GetFieldSubType(), false);
    domain->fieldType = IsNumberType(type) ? type : kFieldString;
    if (stored->GetDomainType() == OFDT_CODED)
    {
        const auto* coded = static_cast<const OGRCodedFieldDomain*>(stored);
        for (const OGRCodedValue* v = coded->GetEnumeration();
             v != nullptr && v->pszCode != nullptr; ++v)
        {
            CodedValueDomain::Code c;
            c.text = v->pszCode;
            c.number = CPLAtof(v->pszCode);
            c.name = v->pszValue != nullptr ? v->pszValue : "";
            domain->codes.push_back(std::move(c));
        }
        // The file keeps no order of the codes, and GDAL hands them out in the text order of
        // their values ("1000" before "50"): number codes are answered in increasing order.
        if (!domain->IsTextDomain())
            std::stable_sort(domain->codes.begin(), domain->codes.end(),
                             [](const CodedValueDomain::Code& a, const CodedValueDomain::Code& b)
                             { return a.number < b.number; });
    }
    return ComPtr<IDomain>(domain.Get());
}

void GpkgWorkspace::StoreDomain(IDomain* domain)
{
    const std::string name = DomainName(domain);
    CheckUsableName(name, "the domain name");
    if (StoredDomain(name))
        Fail(GDB_E_EXISTS, "the workspace holds a domain \"" + name + "\" already");
    std::int32_t fieldType = kFieldInteger;
    detail::BstrOwner description;
    if (FAILED(domain->get_FieldType(&fieldType)) ||
        FAILED(domain->get_Description(description.Put())))
        Fail(GDB_E_FAILED, "the domain cannot be read");
    const std::string text = BstrToUtf8(description);
    ComPtr<ICodedValueDomain> coded;
    if (FAILED(domain->QueryInterface(IidOf<ICodedValueDomain>(), coded.PutVoid())))
        Fail(E_INVALIDARG, "only coded-value domains are stored");
    std::int32_t count = 0;
    if (FAILED(coded->get_CodeCount(&count)))
        Fail(GDB_E_FAILED, "the domain's codes cannot be read");
    std::vector<std::pair<std::string, std::string>> codes; // each code's text and name
    for (std::int32_t i = 0; i < count; ++i)
    {
        VariantHolder value;
        detail::BstrOwner codeName;
        if (FAILED(coded->get_Value(i, value.Get())) || FAILED(coded->get_Name(i, codeName.Put())))
            Fail(GDB_E_FAILED, "the domain's codes cannot be read");
        std::string codeText;
        if (!VariantToText(*value, codeText))
            Fail(E_INVALIDARG, "a code of the domain is neither a number nor a text");
        codes.emplace_back(std::move(codeText), BstrToUtf8(codeName));
    }
    // Copied only once every code is read, so that a failure leaves nothing to free.
    std::vector<OGRCodedValue> values;
    for (const auto& [code, codeName] : codes)
        values.push_back(OGRCodedValue{CPLStrdup(code.c_str()), CPLStrdup(codeName.c_str())});
    // A domain holds numbers or texts: of another type, whole numbers.
    const bool held = IsNumberType(fieldType) || fieldType == kFieldString;
    const auto [ogrType, ogrSub] = OgrFieldType(held ? fieldType : kFieldInteger);
    // The domain takes the values (and frees them).
    auto stored =
        std::make_unique<OGRCodedFieldDomain>(name, text, ogrType, ogrSub, std::move(values));
    std::string failure;
    if (!m_dataset->AddFieldDomain(std::move(stored), failure))
        Fail(GDB_E_FAILED, "the domain \"" + name + "\" cannot be stored: " + failure);
}

ComPtr<TableFace> GpkgWorkspace::OpenClass(std::string_view name)
{
    return ComPtr<TableFace>(OpenLayer(FindLayer(name)).Get());
}

ComPtr<TableFace> GpkgWorkspace::CreateClass(const std::string& name,
                                             IFields* fields,
                                             bool feature,
                                             const std::string& shapeFieldName)
{
    return ComPtr<TableFace>(CreateClass(name, fields, feature, shapeFieldName, {}, nullptr).Get());
}

HRESULT GpkgWorkspace::get_Datasets(std::int32_t type, IEnumDataset** datasets)
{
    return GuardObject(
        true, IidOf<IWorkspace>(), datasets,
        [&]
        {
            std::vector<ComPtr<IDataset>> items;
            if (type == kDatasetAny || type == kDatasetFeatureDataset)
                for (auto& e : FeatureDatasets())
                    items.emplace_back(static_cast<IDataset*>(FeatureDatasetObject(e).Get()));
            if (type == kDatasetAny || type == kDatasetFeatureClass || type == kDatasetTable)
                for (const std::string& name : LayerNames(false))
                {
                    auto table = OpenLayer(FindLayer(name));
                    const bool feature = table->IsFeatureClass();
                    if (type == kDatasetAny || (type == kDatasetFeatureClass) == feature)
                        items.emplace_back(static_cast<IDataset*>(table.Get()));
                }
            return MakeObject<EnumDataset>(std::move(items));
        });
}

ComPtr<GpkgFeatureDataset> GpkgWorkspace::FeatureDatasetObject(const FeatureDatasetEntry& entry)
{
    ComPtr<ISpatialReference> reference;
    if (!entry.referenceWkt.empty())
        CreateSpatialReferenceFromText(entry.referenceWkt, reference.Put());
    return MakeObject<GpkgFeatureDataset>(ComPtr<GpkgWorkspace>(this), entry.name, reference);
}

HRESULT GpkgWorkspace::OpenFeatureDataset(BSTR name, IFeatureDataset** dataset)
{
    // Opening a name the workspace does not hold succeeds without an object.
    return GuardObject(true, IidOf<IFeatureWorkspace>(), dataset,
                       [&]
                       {
                           auto entry = FindFeatureDataset(BstrToUtf8(name));
                           return entry ? FeatureDatasetObject(*entry) : nullptr;
                       });
}

HRESULT GpkgWorkspace::CreateFeatureDataset(BSTR name,
                                            ISpatialReference* reference,
                                            IFeatureDataset** dataset)
{
    return GuardObject(
        true, IidOf<IFeatureWorkspace>(), dataset,
        [&]
        {
            const std::string n = BstrToUtf8(name);
            CheckNewName(n);
            std::string wkt;
            if (reference != nullptr)
            {
                wkt = ReadText([&](BSTR* text) { return reference->ExportToWkt(text); },
                               GDB_E_FAILED, "the spatial reference cannot be written as WKT");
            }
            OGRLayer* layer = DatasetsLayer(true);
            FeaturePtr row{OGRFeature::CreateFeature(layer->GetLayerDefn())};
            row->SetField("dataset", n.c_str());
            row->SetField("reference", wkt.c_str());
            CheckOgr(layer->CreateFeature(row.get()), "the feature dataset cannot be created");
            return MakeObject<GpkgFeatureDataset>(ComPtr<GpkgWorkspace>(this), n,
                                                  ComPtr<ISpatialReference>(reference));
        });
}

HRESULT GpkgWorkspace::AddDomain(IDomain* domain, std::int32_t* id)
{
    return Guard(IidOf<IWorkspaceDomains>(),
                 [&]
                 {
                     if (domain == nullptr || id == nullptr)
                         return E_POINTER;
                     StoreDomain(domain);
                     *id = static_cast<std::int32_t>(m_dataset->GetFieldDomainNames().size());
                     return S_OK;
                 });
}

HRESULT GpkgWorkspace::get_DomainByName(BSTR name, IDomain** domain)
{
    // A name the workspace does not hold answers S_OK and no domain.
    return GuardObject(true, IidOf<IWorkspaceDomains>(), domain,
                       [&] { return StoredDomain(BstrToUtf8(name)); });
}

HRESULT GpkgWorkspace::get_ClassCount(std::int32_t* count)
{
    return GuardOut(true, IidOf<IFeatureClassContainer>(), count,
                    [&]
                    { return PutOut(count, static_cast<std::int32_t>(LayerNames(true).size())); });
}

HRESULT GpkgWorkspace::get_Class(std::int32_t index, IFeatureClass** featureClass)
{
    return GuardOut(true, IidOf<IFeatureClassContainer>(), featureClass,
                    [&] { return ClassAt(LayerNames(true), index, featureClass); });
}

HRESULT GpkgWorkspace::ClassAt(const std::vector<std::string>& names,
                               std::int32_t index,
                               IFeatureClass** featureClass)
{
    if (index < 0 || static_cast<std::size_t>(index) >= names.size())
        return E_INVALIDARG;
    return HandOut(OpenLayer(FindLayer(names[static_cast<std::size_t>(index)])), featureClass);
}

HRESULT GpkgWorkspace::get_ClassByName(BSTR name, IFeatureClass** featureClass)
{
    return OpenFeatureClass(name, featureClass);
}
} // namespace rovadel::host::gdb
