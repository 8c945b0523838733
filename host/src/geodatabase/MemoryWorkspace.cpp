#include "MemoryWorkspace.h"

#include "GpkgFeatureDataset.h"
#include "host/geodatabase/MemoryWorkspace.h"

#include <algorithm>

namespace rovadel::host::gdb
{
namespace
{
const IID& kWorkspaceIid = IidOf<IFeatureWorkspace>();

// One field as given, read through its faces.
struct Given
{
    std::string name;
    std::string alias;
    std::int32_t type = 0;
    std::int32_t length = 0;
    bool nullable = true;
    ComPtr<IDomain> domain;
    ComPtr<IGeometryDef> geometryDef;
};

Given Read(IField* field)
{
    Given g;
    detail::BstrOwner name;
    detail::BstrOwner alias;
    VARIANT_BOOL nullable = VARIANT_TRUE;
    if (FAILED(field->get_Name(name.Put())) || FAILED(field->get_AliasName(alias.Put())) ||
        FAILED(field->get_Type(&g.type)) || FAILED(field->get_Length(&g.length)) ||
        FAILED(field->get_IsNullable(&nullable)) || FAILED(field->get_Domain(g.domain.Put())) ||
        FAILED(field->get_GeometryDef(g.geometryDef.Put())))
        Fail(GDB_E_INVALID_FIELDS, "a field definition cannot be read");
    g.name = BstrToUtf8(name);
    g.alias = BstrToUtf8(alias);
    if (g.alias == g.name)
        g.alias.clear();
    g.nullable = nullable == VARIANT_TRUE;
    return g;
}

ComPtr<Field> Frozen(const Given& g)
{
    auto f = MakeFrozenField(g.name, g.type);
    f->alias = g.alias;
    f->length = g.type == kFieldString ? g.length : 0;
    f->nullable = g.type == kFieldObjectId ? false : g.nullable;
    f->domain = g.domain;
    f->frozen = true;
    return f;
}
} // namespace

MemoryWorkspace::~MemoryWorkspace()
{
    for (auto& table : m_tables)
        table->Detach();
}

MemoryTable* MemoryWorkspace::Find(std::string_view name) const
{
    for (const auto& table : m_tables)
        if (EqualNoCase(table->Name(), name))
            return table.Get();
    return nullptr;
}

ComPtr<MemoryTable> MemoryWorkspace::Create(const std::string& name,
                                            IFields* fields,
                                            bool feature,
                                            const std::string& shapeFieldName)
{
    CheckUsableName(name, "the table name");
    if (Find(name) != nullptr)
        Fail(GDB_E_EXISTS, "the workspace holds \"" + name + "\" already");
    if (fields == nullptr)
        Fail(E_POINTER, "no fields given");
    std::int32_t count = 0;
    if (FAILED(fields->get_FieldCount(&count)))
        Fail(GDB_E_INVALID_FIELDS, "the fields cannot be read");
    std::vector<Given> given;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ComPtr<IField> field;
        if (FAILED(fields->get_Field(i, field.Put())) || !field)
            Fail(GDB_E_INVALID_FIELDS, "field " + std::to_string(i) + " cannot be read");
        given.push_back(Read(field.Get()));
    }
    const Given* oid = nullptr;
    const Given* shape = nullptr;
    std::vector<const Given*> attributes;
    for (std::size_t i = 0; i < given.size(); ++i)
    {
        const Given& g = given[i];
        if (!IsUsableName(g.name))
            Fail(GDB_E_INVALID_FIELDS, "field " + std::to_string(i) + " has no usable name");
        for (std::size_t j = 0; j < i; ++j)
            if (EqualNoCase(given[j].name, g.name))
                Fail(GDB_E_INVALID_FIELDS, "the field \"" + g.name + "\" is given twice");
        if (g.type == kFieldObjectId)
        {
            if (oid != nullptr)
                Fail(GDB_E_INVALID_FIELDS, "more than one object-id field");
            oid = &g;
        }
        else if (g.type == kFieldGeometry)
        {
            if (!feature)
                Fail(GDB_E_INVALID_FIELDS, "a table has no shape field");
            if (shape != nullptr)
                Fail(GDB_E_INVALID_FIELDS, "more than one shape field");
            if (!shapeFieldName.empty() && !EqualNoCase(shapeFieldName, g.name))
                Fail(GDB_E_INVALID_FIELDS,
                     "the shape field is not named \"" + shapeFieldName + "\"");
            if (!g.geometryDef)
                Fail(GDB_E_INVALID_FIELDS, "the shape field has no geometry definition");
            shape = &g;
        }
        else if (g.type >= kFieldSmallInteger && g.type <= kFieldBlob)
            attributes.push_back(&g);
        else
            Fail(GDB_E_INVALID_FIELDS, "field \"" + g.name + "\" has type " +
                                           std::to_string(g.type) +
                                           ", which the geodatabase does not store");
    }
    if (oid == nullptr)
        Fail(GDB_E_INVALID_FIELDS, "an object-id field is required");
    if (feature && shape == nullptr)
        Fail(GDB_E_INVALID_FIELDS, "a feature class needs a shape field");

    auto all = MakeObject<Fields>();
    all->items.emplace_back(static_cast<IField*>(Frozen(*oid).Get()));
    std::int32_t shapeType = 0;
    bool hasZ = false;
    bool hasM = false;
    ComPtr<ISpatialReference> reference;
    if (shape != nullptr)
    {
        VARIANT_BOOL z = VARIANT_FALSE;
        VARIANT_BOOL m = VARIANT_FALSE;
        IGeometryDef* def = shape->geometryDef.Get();
        if (FAILED(def->get_GeometryType(&shapeType)) || FAILED(def->get_HasZ(&z)) ||
            FAILED(def->get_HasM(&m)) || FAILED(def->get_SpatialReference(reference.Put())))
            Fail(GDB_E_INVALID_FIELDS, "the geometry definition cannot be read");
        if (shapeType != kGeometryPoint && shapeType != kGeometryMultipoint &&
            shapeType != kGeometryPolyline && shapeType != kGeometryPolygon)
            Fail(GDB_E_INVALID_FIELDS,
                 "the geometry type " + std::to_string(shapeType) + " is not stored");
        hasZ = z == VARIANT_TRUE;
        hasM = m == VARIANT_TRUE;
        auto stored = MakeObject<GeometryDef>();
        stored->type = shapeType;
        stored->hasZ = hasZ;
        stored->hasM = hasM;
        stored->reference = reference;
        stored->frozen = true;
        auto f = Frozen(*shape);
        f->geometryDef = ComPtr<IGeometryDef>(stored.Get());
        all->items.emplace_back(static_cast<IField*>(f.Get()));
    }
    for (const Given* g : attributes)
        all->items.emplace_back(static_cast<IField*>(Frozen(*g).Get()));
    all->frozen = true;
    auto table = MakeObject<MemoryTable>(this, name, all, shapeType, hasZ, hasM, reference);
    m_tables.push_back(table);
    return table;
}

HRESULT MemoryWorkspace::get_PathName(BSTR* path) { return PutBstr(path, ""); }

HRESULT MemoryWorkspace::get_Datasets(std::int32_t type, IEnumDataset** datasets)
{
    return Guard(IidOf<IWorkspace>(),
                 [&]
                 {
                     if (datasets == nullptr)
                         return E_POINTER;
                     *datasets = nullptr;
                     std::vector<MemoryTable*> sorted;
                     for (const auto& t : m_tables)
                         sorted.push_back(t.Get());
                     std::sort(sorted.begin(), sorted.end(),
                               [](const MemoryTable* a, const MemoryTable* b)
                               { return a->Name() < b->Name(); });
                     std::vector<ComPtr<IDataset>> items;
                     for (MemoryTable* t : sorted)
                         if (type == kDatasetAny ||
                             (type == kDatasetFeatureClass && t->IsFeatureClass()) ||
                             (type == kDatasetTable && !t->IsFeatureClass()))
                             items.emplace_back(static_cast<IDataset*>(t));
                     *datasets = MakeObject<EnumDataset>(std::move(items)).Detach();
                     return S_OK;
                 });
}

HRESULT MemoryWorkspace::OpenTable(BSTR name, ITable** table)
{
    return Guard(kWorkspaceIid,
                 [&]
                 {
                     if (table == nullptr)
                         return E_POINTER;
                     *table = nullptr;
                     if (MemoryTable* t = Find(BstrToUtf8(name)))
                     {
                         *table = static_cast<ITable*>(t);
                         (*table)->AddRef();
                     }
                     return S_OK;
                 });
}

HRESULT MemoryWorkspace::OpenFeatureClass(BSTR name, IFeatureClass** featureClass)
{
    return Guard(kWorkspaceIid,
                 [&]
                 {
                     if (featureClass == nullptr)
                         return E_POINTER;
                     *featureClass = nullptr;
                     MemoryTable* t = Find(BstrToUtf8(name));
                     if (t != nullptr && t->IsFeatureClass())
                     {
                         *featureClass = static_cast<IFeatureClass*>(t);
                         (*featureClass)->AddRef();
                     }
                     return S_OK;
                 });
}

HRESULT MemoryWorkspace::OpenFeatureDataset(BSTR, IFeatureDataset** dataset)
{
    if (dataset == nullptr)
        return E_POINTER;
    *dataset = nullptr;
    return S_OK;
}

HRESULT MemoryWorkspace::CreateTable(
    BSTR name, IFields* fields, const CLSID*, const CLSID*, BSTR, ITable** table)
{
    return Guard(kWorkspaceIid,
                 [&]
                 {
                     if (table == nullptr)
                         return E_POINTER;
                     *table = nullptr;
                     return HandOut(Create(BstrToUtf8(name), fields, false, {}), table);
                 });
}

HRESULT MemoryWorkspace::CreateFeatureClass(BSTR name,
                                            IFields* fields,
                                            const CLSID*,
                                            const CLSID*,
                                            std::int32_t,
                                            BSTR shapeFieldName,
                                            BSTR,
                                            IFeatureClass** featureClass)
{
    return Guard(kWorkspaceIid,
                 [&]
                 {
                     if (featureClass == nullptr)
                         return E_POINTER;
                     *featureClass = nullptr;
                     return HandOut(
                         Create(BstrToUtf8(name), fields, true, BstrToUtf8(shapeFieldName)),
                         featureClass);
                 });
}

HRESULT MemoryWorkspace::CreateFeatureDataset(BSTR, ISpatialReference*, IFeatureDataset** dataset)
{
    if (dataset != nullptr)
        *dataset = nullptr;
    return E_NOTIMPL;
}

HRESULT MemoryWorkspace::get_Name(BSTR* name) { return PutBstr(name, ""); }

HRESULT MemoryWorkspace::get_Type(std::int32_t* type)
{
    if (type == nullptr)
        return E_POINTER;
    *type = kDatasetWorkspace;
    return S_OK;
}

HRESULT MemoryWorkspace::get_Workspace(IWorkspace** workspace)
{
    if (workspace == nullptr)
        return E_POINTER;
    *workspace = static_cast<IWorkspace*>(this);
    AddRef();
    return S_OK;
}
} // namespace rovadel::host::gdb

namespace rovadel::host
{
HRESULT CreateMemoryWorkspace(IWorkspace** workspace)
{
    if (workspace == nullptr)
        return E_POINTER;
    *workspace = nullptr;
    return gdb::Guard(IidOf<IWorkspace>(),
                      [&]
                      {
                          *workspace =
                              static_cast<IWorkspace*>(MakeObject<gdb::MemoryWorkspace>().Detach());
                          return S_OK;
                      });
}
} // namespace rovadel::host
