#include "FieldObjects.h"

#include "GdbSupport.h"
#include "References.h"

#include <algorithm>

namespace rovadel::host::gdb
{
namespace
{
const IID& kFieldIid = IidOf<IField>();

HRESULT Frozen()
{
    Fail(E_ACCESSDENIED, "the definition belongs to a stored table and cannot be changed");
}

// Hands out the item at index of a list: E_POINTER for null out, E_INVALIDARG past the end.
template <class I, class Item>
HRESULT HandItem(const std::vector<Item>& items, std::int32_t index, I** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return E_INVALIDARG;
    return ComPtr<I>(items[static_cast<std::size_t>(index)].Get()).CopyTo(out);
}

// A change of an editable definition, refused once the definition belongs to a stored table.
template <class Change> HRESULT Edit(const IID& iid, bool frozen, Change&& change) noexcept
{
    return Guard(iid,
                 [&]
                 {
                     if (frozen)
                         return Frozen();
                     change();
                     return S_OK;
                 });
}

ComPtr<GeometryDef> CopyDefinition(IGeometryDef* source)
{
    auto copy = MakeObject<GeometryDef>();
    if (source == nullptr)
        return copy;
    VARIANT_BOOL z = VARIANT_FALSE;
    VARIANT_BOOL m = VARIANT_FALSE;
    if (FAILED(source->get_GeometryType(&copy->type)) || FAILED(source->get_HasZ(&z)) ||
        FAILED(source->get_HasM(&m)) ||
        FAILED(source->get_SpatialReference(copy->reference.Put())) ||
        FAILED(source->get_GridCount(&copy->gridCount)))
        Fail(E_FAIL, "the geometry definition cannot be read");
    copy->hasZ = z == VARIANT_TRUE;
    copy->hasM = m == VARIANT_TRUE;
    return copy;
}
} // namespace

// ---- GeometryDef --------------------------------------------------------------------------------

const CLSID& GeometryDef::ObjectClassId() const noexcept { return ids::CLSID_GeometryDef; }

HRESULT GeometryDef::get_GeometryType(std::int32_t* value) { return PutOut(value, type); }
HRESULT GeometryDef::get_HasZ(VARIANT_BOOL* value) { return PutOut(value, Vb(hasZ)); }
HRESULT GeometryDef::get_HasM(VARIANT_BOOL* value) { return PutOut(value, Vb(hasM)); }
HRESULT GeometryDef::get_SpatialReference(ISpatialReference** value)
{
    return reference.CopyTo(value);
}
HRESULT GeometryDef::get_GridCount(std::int32_t* value) { return PutOut(value, gridCount); }
HRESULT GeometryDef::put_GeometryType(std::int32_t value)
{
    return Edit(IidOf<IGeometryDefEdit>(), frozen,
                [&]
                {
                    if (value < kGeometryPoint || value > kGeometryPolygon)
                        Fail(E_INVALIDARG,
                             "a shape field holds points, multipoints, polylines or polygons");
                    type = value;
                });
}
HRESULT GeometryDef::put_HasZ(VARIANT_BOOL value)
{
    return Edit(IidOf<IGeometryDefEdit>(), frozen, [&] { hasZ = value == VARIANT_TRUE; });
}
HRESULT GeometryDef::put_HasM(VARIANT_BOOL value)
{
    return Edit(IidOf<IGeometryDefEdit>(), frozen, [&] { hasM = value == VARIANT_TRUE; });
}
HRESULT GeometryDef::putref_SpatialReference(ISpatialReference* value)
{
    return Edit(IidOf<IGeometryDefEdit>(), frozen, [&] { reference = value; });
}
HRESULT GeometryDef::put_GridCount(std::int32_t value)
{
    return Edit(IidOf<IGeometryDefEdit>(), frozen, [&] { gridCount = value; });
}
HRESULT GeometryDef::Clone(IClone** copy)
{
    return GuardObject(true, IidOf<IClone>(), copy, [&] { return CopyDefinition(this); });
}
HRESULT GeometryDef::Assign(IClone* source)
{
    return Guard(IidOf<IClone>(),
                 [&]
                 {
                     if (source == nullptr)
                         return E_POINTER;
                     if (frozen)
                         return Frozen();
                     ComPtr<IGeometryDef> def;
                     if (FAILED(source->QueryInterface(IidOf<IGeometryDef>(), def.PutVoid())))
                         return E_INVALIDARG;
                     auto c = CopyDefinition(def.Get());
                     type = c->type;
                     hasZ = c->hasZ;
                     hasM = c->hasM;
                     reference = c->reference;
                     gridCount = c->gridCount;
                     return S_OK;
                 });
}
HRESULT GeometryDef::IsEqual(IClone* other, VARIANT_BOOL* equal)
{
    return GuardOut(true, IidOf<IClone>(), equal,
                    [&]
                    {
                        *equal = VARIANT_FALSE;
                        ComPtr<IGeometryDef> def;
                        if (other == nullptr ||
                            FAILED(other->QueryInterface(IidOf<IGeometryDef>(), def.PutVoid())))
                            return S_OK;
                        auto c = CopyDefinition(def.Get());
                        *equal = Vb(c->type == type && c->hasZ == hasZ && c->hasM == hasM &&
                                    (c->reference.Get() == reference.Get() ||
                                     SameSpatialReference(c->reference.Get(), reference.Get())));
                        return S_OK;
                    });
}
HRESULT GeometryDef::IsIdentical(IClone* other, VARIANT_BOOL* identical)
{
    return PutOut(identical, Vb(other == static_cast<IClone*>(this)));
}

// ---- Field --------------------------------------------------------------------------------------

void* Field::FindInterface(REFIID iid) noexcept
{
    if (void* p = ComObject::FindInterface(iid))
        return p;
    return Offer<IFieldEdit, IObjectIdFieldEdit>(iid);
}

const CLSID& Field::ObjectClassId() const noexcept { return ids::CLSID_Field; }

HRESULT Field::get_Name(BSTR* value)
{
    return GuardCalls(kFieldIid, [&] { return PutBstr(value, name); });
}
HRESULT Field::get_AliasName(BSTR* value)
{
    return GuardCalls(kFieldIid, [&] { return PutBstr(value, alias.empty() ? name : alias); });
}
HRESULT Field::get_Type(std::int32_t* value) { return PutOut(value, type); }
HRESULT Field::get_Length(std::int32_t* value)
{
    if (type == kFieldString)
        return PutOut(value, length);
    static constexpr std::int32_t kSizes[] = {2, 4, 4, 8, 0, 8, 4, 0, 0};
    return PutOut(value, type >= 0 && type <= kFieldBlob ? kSizes[type] : 0);
}
HRESULT Field::get_IsNullable(VARIANT_BOOL* value) { return PutOut(value, Vb(nullable)); }
HRESULT Field::get_Domain(IDomain** value) { return domain.CopyTo(value); }
HRESULT Field::get_GeometryDef(IGeometryDef** value) { return geometryDef.CopyTo(value); }
HRESULT Field::put_Name(BSTR value)
{
    return Edit(IidOf<IFieldEdit>(), frozen, [&] { name = BstrToUtf8(value); });
}
HRESULT Field::put_AliasName(BSTR value)
{
    return Edit(IidOf<IFieldEdit>(), frozen, [&] { alias = BstrToUtf8(value); });
}
HRESULT Field::put_Type(std::int32_t value)
{
    return Edit(IidOf<IFieldEdit>(), frozen,
                [&]
                {
                    if (value < kFieldSmallInteger || value > kFieldBlob)
                        Fail(E_INVALIDARG, "field type " + std::to_string(value) +
                                               " is not one the geodatabase stores");
                    type = value;
                });
}
HRESULT Field::put_Length(std::int32_t value)
{
    return Edit(IidOf<IFieldEdit>(), frozen,
                [&]
                {
                    if (value < 0)
                        Fail(E_INVALIDARG, "a field length cannot be negative");
                    length = value;
                });
}
HRESULT Field::put_IsNullable(VARIANT_BOOL value)
{
    return Edit(IidOf<IFieldEdit>(), frozen, [&] { nullable = value == VARIANT_TRUE; });
}
HRESULT Field::putref_Domain(IDomain* value)
{
    return Edit(IidOf<IFieldEdit>(), frozen, [&] { domain = value; });
}
HRESULT Field::putref_GeometryDef(IGeometryDef* value)
{
    return Edit(IidOf<IFieldEdit>(), frozen, [&] { geometryDef = value; });
}
HRESULT Field::Clone(IClone** copy)
{
    return GuardObject(true, IidOf<IClone>(), copy,
                       [&]
                       {
                           auto c = MakeObject<Field>();
                           c->name = name;
                           c->alias = alias;
                           c->type = type;
                           c->length = length;
                           c->nullable = nullable;
                           c->domain = domain;
                           if (geometryDef)
                               c->geometryDef =
                                   ComPtr<IGeometryDef>(CopyDefinition(geometryDef.Get()).Get());
                           return c;
                       });
}
HRESULT Field::Assign(IClone* source)
{
    return Guard(IidOf<IClone>(),
                 [&]
                 {
                     if (source == nullptr)
                         return E_POINTER;
                     if (frozen)
                         return Frozen();
                     ComPtr<IField> f;
                     if (FAILED(source->QueryInterface(IidOf<IField>(), f.PutVoid())))
                         return E_INVALIDARG;
                     if (!ReadField(f.Get(), *this))
                         Fail(E_FAIL, "the field to copy cannot be read");
                     if (geometryDef)
                         geometryDef =
                             ComPtr<IGeometryDef>(CopyDefinition(geometryDef.Get()).Get());
                     return S_OK;
                 });
}
HRESULT Field::IsEqual(IClone* other, VARIANT_BOOL* equal)
{
    return GuardOut(true, IidOf<IClone>(), equal,
                    [&]
                    {
                        *equal = VARIANT_FALSE;
                        ComPtr<IField> f;
                        if (other == nullptr ||
                            FAILED(other->QueryInterface(IidOf<IField>(), f.PutVoid())))
                            return S_OK;
                        detail::BstrOwner n;
                        std::int32_t t = 0;
                        if (FAILED(f->get_Name(n.Put())) || FAILED(f->get_Type(&t)))
                            return S_OK;
                        *equal = Vb(BstrToUtf8(n) == name && t == type);
                        return S_OK;
                    });
}
HRESULT Field::IsIdentical(IClone* other, VARIANT_BOOL* identical)
{
    return PutOut(identical, Vb(other == static_cast<IClone*>(this)));
}

Field& AddFrozenField(Fields& fields, const std::string& name, std::int32_t type)
{
    auto f = MakeObject<Field>();
    f->name = name;
    f->type = type;
    f->frozen = true;
    fields.items.emplace_back(static_cast<IField*>(f.Get()));
    return *f;
}

bool ReadField(IField* field, Field& definition)
{
    // The texts of a field of ours in ASCII are what its BSTRs would give back, without them.
    const auto ascii = [](const std::string& s)
    { return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; }); };
    const auto* own = dynamic_cast<const Field*>(field);
    const bool texts = own != nullptr && ascii(own->name) && ascii(own->alias);
    detail::BstrOwner n;
    detail::BstrOwner a;
    VARIANT_BOOL nul = VARIANT_TRUE;
    ComPtr<IGeometryDef> def;
    if ((!texts && (FAILED(field->get_Name(n.Put())) || FAILED(field->get_AliasName(a.Put())))) ||
        FAILED(field->get_Type(&definition.type)) ||
        FAILED(field->get_Length(&definition.length)) || FAILED(field->get_IsNullable(&nul)) ||
        FAILED(field->get_Domain(definition.domain.Put())) ||
        FAILED(field->get_GeometryDef(def.Put())))
        return false;
    if (texts)
    {
        definition.name = own->name;
        definition.alias = own->alias.empty() ? own->name : own->alias;
    }
    else
    {
        definition.name = BstrToUtf8(n);
        definition.alias = BstrToUtf8(a);
    }
    definition.nullable = nul == VARIANT_TRUE;
    definition.geometryDef = std::move(def);
    return true;
}

ComPtr<IGeometryDef>
MakeFrozenGeometryDef(std::int32_t type, bool hasZ, bool hasM, ComPtr<ISpatialReference> reference)
{
    auto def = MakeObject<GeometryDef>();
    def->type = type;
    def->hasZ = hasZ;
    def->hasM = hasM;
    def->reference = std::move(reference);
    def->frozen = true;
    return ComPtr<IGeometryDef>(def.Get());
}

// ---- Fields -------------------------------------------------------------------------------------

void* Fields::FindInterface(REFIID iid) noexcept
{
    if (void* p = ComObject::FindInterface(iid))
        return p;
    return Offer<IFields, IFieldsEdit>(iid);
}

const CLSID& Fields::ObjectClassId() const noexcept { return ids::CLSID_Fields; }

HRESULT Fields::get_FieldCount(std::int32_t* count)
{
    return PutOut(count, static_cast<std::int32_t>(items.size()));
}
HRESULT Fields::get_Field(std::int32_t index, IField** field)
{
    return HandItem(items, index, field);
}
HRESULT Fields::FindField(BSTR name, std::int32_t* index)
{
    return GuardOut(false, IidOf<IFields>(), index,
                    [&]
                    {
                        *index = -1;
                        const std::string wanted = BstrToUtf8(name);
                        for (std::size_t i = 0; i < items.size(); ++i)
                        {
                            // Our own fields' names as they hold them; any other's asked for.
                            std::string asked;
                            const auto* own = dynamic_cast<const Field*>(items[i].Get());
                            if (own == nullptr)
                            {
                                detail::BstrOwner n;
                                if (FAILED(items[i]->get_Name(n.Put())))
                                    continue;
                                asked = BstrToUtf8(n);
                            }
                            if (EqualNoCase(own != nullptr ? own->name : asked, wanted))
                            {
                                *index = static_cast<std::int32_t>(i);
                                break;
                            }
                        }
                        return S_OK;
                    });
}
HRESULT Fields::AddField(IField* field)
{
    if (field == nullptr)
        return E_POINTER;
    return Edit(IidOf<IFieldsEdit>(), frozen, [&] { items.emplace_back(field); });
}
HRESULT Fields::DeleteAllFields()
{
    return Edit(IidOf<IFieldsEdit>(), frozen, [&] { items.clear(); });
}

// ---- Index, Indexes -----------------------------------------------------------------------------

const CLSID& Index::ObjectClassId() const noexcept { return ids::CLSID_Index; }

HRESULT Index::get_Name(BSTR* value)
{
    return Guard(IidOf<IIndex>(), [&] { return PutBstr(value, name); });
}
HRESULT Index::get_Fields(IFields** value) { return fields.CopyTo(value); }
HRESULT Index::get_IsUnique(VARIANT_BOOL* value) { return PutOut(value, Vb(unique)); }
HRESULT Index::put_Name(BSTR value)
{
    return Edit(IidOf<IIndexEdit>(), frozen, [&] { name = BstrToUtf8(value); });
}
HRESULT Index::putref_Fields(IFields* value)
{
    return Edit(IidOf<IIndexEdit>(), frozen, [&] { fields = value; });
}
HRESULT Index::put_IsUnique(VARIANT_BOOL value)
{
    return Edit(IidOf<IIndexEdit>(), frozen, [&] { unique = value == VARIANT_TRUE; });
}

HRESULT Indexes::get_IndexCount(std::int32_t* count)
{
    return PutOut(count, static_cast<std::int32_t>(items.size()));
}
HRESULT Indexes::get_Index(std::int32_t index, IIndex** result)
{
    return HandItem(items, index, result);
}
HRESULT Indexes::FindIndex(BSTR name, IIndex** result)
{
    return GuardObject(true, IidOf<IIndexes>(), result,
                       [&]
                       {
                           const std::string wanted = BstrToUtf8(name);
                           for (const auto& item : items)
                               if (EqualNoCase(item->name, wanted))
                                   return ComPtr<IIndex>(item.Get());
                           return ComPtr<IIndex>(); // none of that name: no index
                       });
}
} // namespace rovadel::host::gdb
