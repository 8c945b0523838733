/*
 * Presents a loaded network description to COM callers as small read-only objects. MakeAttribute,
 * MakeSource and MakeDirections are the entry points, and the getters of the objects they return
 * create the child objects on demand. Each describing object pairs a share of the network's state
 * with a reference to one part of its description, so nothing is copied up front and that part
 * must stay where it is while objects exist. Collections travel as an ObjectList of IUnknown
 * pointers. Optional settings that are absent come back as a null pointer, an empty VARIANT or
 * S_FALSE, not as an error.
 */
#include "network/NetworkSchema.h"

#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"

namespace rovadel::host::network
{
namespace
{
using rovadel::com::PutOut;
using rovadel::com::RunAtBoundary;

// A fixed list handed to callers: the items are set once in the constructor and no method adds or
// removes any. It knows them only as IUnknown, so a caller queries each item for the interface it
// expects. It needs no Holder, since the items that point into the network's state hold it
// themselves.
class ObjectList final : public ComObject<IObjectList>
{
  public:
    explicit ObjectList(std::vector<ComPtr<IUnknown>> items) : m_items(std::move(items)) {}

    HRESULT get_Count(std::int32_t* count) override
    {
        return PutOut(count, static_cast<std::int32_t>(m_items.size()));
    }
    HRESULT get_Item(std::int32_t index, IUnknown** item) override
    {
        // The order matters: the pointer is tested before it is written, and the result is cleared
        // before the index is judged, so a refused index leaves null and not a stale pointer.
        if (item == nullptr)
            return E_POINTER;
        *item = nullptr;
        // Positions count from 0. With three items, 0 to 2 are accepted, while -1 and 3 give
        // E_INVALIDARG; an empty list refuses every index.
        if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
            return E_INVALIDARG;
        return m_items[static_cast<std::size_t>(index)].CopyTo(item);
    }

  private:
    std::vector<ComPtr<IUnknown>> m_items;
};

// Lets objects of different classes share one vector by reducing each to IUnknown.
template <class I> ComPtr<IUnknown> AsUnknown(const ComPtr<I>& p)
{
    // The template keyword is required because the type of p depends on I; without it the parser
    // would take the < as a comparison.
    return p.template As<IUnknown>();
}

// Takes the items by value so that a caller can move its vector in. An empty vector still yields a
// list, with a count of 0; a getter that wants null for "nothing stored" has to return before it
// gets here.
HRESULT PutList(IObjectList** out, std::vector<ComPtr<IUnknown>> items)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    // The lambda moves from items, so it may run only once.
    return RunAtBoundary(
        [&] { return MakeObject<ObjectList>(std::move(items)).As<IObjectList>().CopyTo(out); });
}

// Objects that keep the network's state alive while they point into it.
class Holder
{
  protected:
    // Takes the pointer by value: passing m_data on to a child gives the child its own share and
    // leaves the parent's intact. A child therefore remains usable after the object that made it
    // is released.
    explicit Holder(NetworkDataPtr data) : m_data(std::move(data)) {}
    NetworkDataPtr m_data;
};

class ParameterObject final : public ComObject<INetworkAttributeParameter>, Holder
{
  public:
    // p must be an element inside the state that data holds, never a temporary, because only its
    // address is kept. The same holds for the reference each of the other Holder classes takes.
    ParameterObject(NetworkDataPtr data, const ParameterDescription& p)
        : Holder(std::move(data)), m_p(p)
    {
    }

    HRESULT get_Name(BSTR* name) override { return PutText(name, m_p.name); }
    HRESULT get_Usage(std::int32_t* usage) override { return PutOut(usage, m_p.usage); }
    HRESULT get_Value(VARIANT* value) override
    {
        if (value == nullptr)
            return E_POINTER;
        // VariantInit only marks the VARIANT as empty and frees nothing, so the caller must not
        // pass one that still owns a string or an object.
        VariantInit(value);
        // A parameter without a stored value answers S_OK with VT_EMPTY, which keeps it distinct
        // from one whose value is 0.0.
        if (m_p.value)
        {
            value->vt = VT_R8;
            value->dblVal = *m_p.value;
        }
        return S_OK;
    }

  private:
    const ParameterDescription& m_p;
};

// One object answers all three attribute interfaces, so a caller holding INetworkAttribute reaches
// the parameters by querying the same object.
class AttributeObject final
    : public ComObject<INetworkAttribute, INetworkAttribute2, INetworkAttributeParameters>,
      Holder
{
  public:
    AttributeObject(NetworkDataPtr data, const AttributeDescription& a)
        : Holder(std::move(data)), m_a(a)
    {
    }

    HRESULT get_Name(BSTR* name) override { return PutText(name, m_a.name); }
    HRESULT get_ID(std::int32_t* id) override { return PutOut(id, m_a.id); }
    HRESULT get_DataType(std::int32_t* type) override { return PutOut(type, m_a.dataType); }
    HRESULT get_UsageType(std::int32_t* usage) override { return PutOut(usage, m_a.usage); }
    HRESULT get_Units(std::int32_t* units) override { return PutOut(units, m_a.units); }
    HRESULT get_UseByDefault(VARIANT_BOOL* use) override
    {
        // VARIANT_TRUE is -1, not 1, so the bool is translated explicitly.
        return PutOut(use, m_a.useByDefault ? VARIANT_TRUE : VARIANT_FALSE);
    }
    HRESULT get_ParameterCount(std::int32_t* count) override
    {
        return PutOut(count, static_cast<std::int32_t>(m_a.parameters.size()));
    }
    // The index is a place in the vector, not a stored sequence number. Load sorts the parameters
    // by Sequence, so two stored with 5 and 9 are found at 0 and 1. Each call makes a new object,
    // so two calls with one index should not be expected to return the same pointer.
    HRESULT get_Parameter(std::int32_t index, INetworkAttributeParameter** parameter) override
    {
        if (parameter == nullptr)
            return E_POINTER;
        *parameter = nullptr;
        if (index < 0 || static_cast<std::size_t>(index) >= m_a.parameters.size())
            return E_INVALIDARG;
        return RunAtBoundary(
            [&]
            {
                return MakeObject<ParameterObject>(m_data,
                                                   m_a.parameters[static_cast<std::size_t>(index)])
                    .As<INetworkAttributeParameter>()
                    .CopyTo(parameter);
            });
    }

  private:
    const AttributeDescription& m_a;
};

// The getters rely on fixed places in NameFieldSet::fields, 0 for the prefix direction up to 7 for
// the language. The kNameFields tables in NetworkStore.cpp write and read the columns in this same
// order, so a change of order must be made in all of them together.
class NameFieldsObject final : public ComObject<IStreetNameFields, IStreetNameFields2>, Holder
{
  public:
    NameFieldsObject(NetworkDataPtr data, const NameFieldSet& s) : Holder(std::move(data)), m_s(s)
    {
    }

    HRESULT get_PrefixDirectionFieldName(BSTR* name) override
    {
        return PutText(name, m_s.fields[0]);
    }
    HRESULT get_PrefixTypeFieldName(BSTR* name) override { return PutText(name, m_s.fields[1]); }
    HRESULT get_StreetNameFieldName(BSTR* name) override { return PutText(name, m_s.fields[2]); }
    HRESULT get_SuffixTypeFieldName(BSTR* name) override { return PutText(name, m_s.fields[3]); }
    HRESULT get_SuffixDirectionFieldName(BSTR* name) override
    {
        return PutText(name, m_s.fields[4]);
    }
    HRESULT get_FullNameFieldName(BSTR* name) override { return PutText(name, m_s.fields[5]); }
    HRESULT get_HighwayDirectionFieldName(BSTR* name) override
    {
        return PutText(name, m_s.fields[6]);
    }
    HRESULT get_LanguageFieldName(BSTR* name) override { return PutText(name, m_s.fields[7]); }

  private:
    const NameFieldSet& m_s;
};

// Describes either one combined field or separate type and number fields. All three names can be
// read in both cases; the caller consults get_UseCombinedField to learn which apply.
class ShieldsObject final : public ComObject<IShields>, Holder
{
  public:
    ShieldsObject(NetworkDataPtr data, const ShieldsDescription& s)
        : Holder(std::move(data)), m_s(s)
    {
    }

    HRESULT get_UseCombinedField(VARIANT_BOOL* combined) override
    {
        return PutOut(combined,
                      static_cast<VARIANT_BOOL>(m_s.combined ? VARIANT_TRUE : VARIANT_FALSE));
    }
    HRESULT get_CombinedFieldName(BSTR* name) override { return PutText(name, m_s.combinedField); }
    HRESULT get_TypeFieldName(BSTR* name) override { return PutText(name, m_s.typeField); }
    HRESULT get_NumberFieldName(BSTR* name) override { return PutText(name, m_s.numberField); }
    HRESULT get_ShieldDescriptionCount(std::int32_t* count) override
    {
        return PutOut(count, static_cast<std::int32_t>(m_s.descriptions.size()));
    }
    HRESULT get_ShieldType(std::int32_t index, BSTR* type) override
    {
        // The index is tested first, but a null pointer still takes precedence in the result: a
        // bad index with a null type gives E_POINTER, not E_INVALIDARG.
        if (index < 0 || static_cast<std::size_t>(index) >= m_s.descriptions.size())
            return type == nullptr ? E_POINTER : E_INVALIDARG;
        return PutText(type, m_s.descriptions[static_cast<std::size_t>(index)].first);
    }
    HRESULT get_ShieldDescription(std::int32_t index, BSTR* description) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_s.descriptions.size())
            return description == nullptr ? E_POINTER : E_INVALIDARG;
        // Type and description are the two halves of one pair, so the same index in get_ShieldType
        // gives the type this text belongs to.
        return PutText(description, m_s.descriptions[static_cast<std::size_t>(index)].second);
    }

  private:
    const ShieldsDescription& m_s;
};

class FieldMappingObject final : public ComObject<IAttributeFieldMapping>, Holder
{
  public:
    FieldMappingObject(NetworkDataPtr data, const AttributeFieldsDescription& m)
        : Holder(std::move(data)), m_m(m)
    {
    }

    HRESULT get_AttributeName(BSTR* name) override { return PutText(name, m_m.attribute); }
    HRESULT get_FieldName(std::int32_t index, BSTR* name) override
    {
        // An attribute maps to exactly three field names, stored in the columns Field0 to Field2,
        // so the bound is fixed and there is no count to ask for.
        if (index < 0 || index > 2)
            return name == nullptr ? E_POINTER : E_INVALIDARG;
        return PutText(name, m_m.fields[index]);
    }

  private:
    const AttributeFieldsDescription& m_m;
};

class LandmarkObject final : public ComObject<ILandmarkDescriptor>, Holder
{
  public:
    LandmarkObject(NetworkDataPtr data, const LandmarkDescription& l)
        : Holder(std::move(data)), m_l(l)
    {
    }

    HRESULT get_Enabled(VARIANT_BOOL* enabled) override
    {
        return PutOut(enabled,
                      static_cast<VARIANT_BOOL>(m_l.enabled ? VARIANT_TRUE : VARIANT_FALSE));
    }
    HRESULT get_TableName(BSTR* name) override { return PutText(name, m_l.table); }
    HRESULT get_SecondText(BSTR* text) override { return PutText(text, m_l.secondText); }
    HRESULT get_ThirdText(BSTR* text) override { return PutText(text, m_l.thirdText); }
    HRESULT get_SearchDistance(double* distance) override
    {
        if (distance == nullptr)
            return E_POINTER;
        *distance = m_l.distance.value_or(0.0);
        // S_FALSE tells a caller that the 0.0 just written stands for "no distance stored".
        // SUCCEEDED accepts both codes, so the caller must compare with S_OK to tell them apart.
        return m_l.distance ? S_OK : S_FALSE;
    }
    HRESULT get_SearchDistanceUnits(std::int32_t* units) override
    {
        if (units == nullptr)
            return E_POINTER;
        *units = m_l.distanceUnits;
        // Units count only together with a distance. A distance of 50 with unknown units gives
        // S_OK from get_SearchDistance but S_FALSE here, and so do known units without a distance.
        // The stored code is written in either case.
        return m_l.distance && m_l.distanceUnits != kUnitsUnknown ? S_OK : S_FALSE;
    }

  private:
    const LandmarkDescription& m_l;
};

class SourceDirectionsObject final
    : public ComObject<INetworkSourceDirections, ISourceAttributeFieldMappings, ISourceLandmarks>,
      Holder
{
  public:
    SourceDirectionsObject(NetworkDataPtr data, const SourceDirectionsDescription& d)
        : Holder(std::move(data)), m_d(d)
    {
    }

    HRESULT get_AdminAreaFieldName(BSTR* name) override
    {
        return PutText(name, m_d.adminAreaField);
    }
    // A source without name sets gives an empty list, unlike get_AttributeFieldMappings, which
    // gives null. A null sets is answered by PutList.
    HRESULT get_StreetNameFields(IObjectList** sets) override
    {
        return RunAtBoundary(
            [&]
            {
                std::vector<ComPtr<IUnknown>> items;
                for (const NameFieldSet& s : m_d.nameSets)
                    items.push_back(AsUnknown(MakeObject<NameFieldsObject>(m_data, s)));
                return PutList(sets, std::move(items));
            });
    }
    HRESULT get_Shields(IShields** shields) override
    {
        if (shields == nullptr)
            return E_POINTER;
        *shields = nullptr;
        // No shield settings is a normal state: the caller gets S_OK with a null pointer and must
        // test the pointer before using it.
        if (!m_d.shields)
            return S_OK;
        return RunAtBoundary(
            [&] {
                return MakeObject<ShieldsObject>(m_data, *m_d.shields)
                    .As<IShields>()
                    .CopyTo(shields);
            });
    }
    HRESULT get_AttributeFieldMappings(IObjectList** mappings) override
    {
        if (mappings == nullptr)
            return E_POINTER;
        *mappings = nullptr;
        // Nothing stored is reported as null with S_OK, so a list returned from here has at least
        // one item.
        if (m_d.attributeFields.empty())
            return S_OK;
        return RunAtBoundary(
            [&]
            {
                std::vector<ComPtr<IUnknown>> items;
                for (const AttributeFieldsDescription& m : m_d.attributeFields)
                    items.push_back(AsUnknown(MakeObject<FieldMappingObject>(m_data, m)));
                return PutList(mappings, std::move(items));
            });
    }
    HRESULT get_ManeuverLandmarks(IObjectList** descriptors) override
    {
        return Landmarks(0, descriptors);
    }
    HRESULT get_OnRouteLandmarks(IObjectList** descriptors) override
    {
        return Landmarks(1, descriptors);
    }

  private:
    // Both landmark getters share this filter: kind 0 is for maneuvers and 1 for landmarks on the
    // route. Stored order is kept, so kinds 0, 1, 0 put the first and third in the maneuver list
    // and the second in the other. An entry of another kind appears in neither, and no match gives
    // an empty list.
    HRESULT Landmarks(std::int32_t kind, IObjectList** out)
    {
        return RunAtBoundary(
            [&]
            {
                std::vector<ComPtr<IUnknown>> items;
                for (const LandmarkDescription& l : m_d.landmarks)
                    if (l.kind == kind)
                        items.push_back(AsUnknown(MakeObject<LandmarkObject>(m_data, l)));
                return PutList(out, std::move(items));
            });
    }

    const SourceDirectionsDescription& m_d;
};

class SourceObject final : public ComObject<INetworkSource, INetworkSourceClassId>, Holder
{
  public:
    SourceObject(NetworkDataPtr data, const SourceDescription& s) : Holder(std::move(data)), m_s(s)
    {
    }

    HRESULT get_ID(std::int32_t* id) override { return PutOut(id, m_s.id); }
    HRESULT get_Name(BSTR* name) override { return PutText(name, m_s.name); }
    HRESULT get_ElementType(std::int32_t* type) override { return PutOut(type, m_s.elementType); }
    HRESULT get_Directions(INetworkSourceDirections** directions) override
    {
        if (directions == nullptr)
            return E_POINTER;
        *directions = nullptr;
        // A source may have no directions settings; that is S_OK with a null pointer, not a
        // failure.
        if (!m_s.directions)
            return S_OK;
        return RunAtBoundary(
            [&]
            {
                return MakeObject<SourceDirectionsObject>(m_data, *m_s.directions)
                    .As<INetworkSourceDirections>()
                    .CopyTo(directions);
            });
    }
    HRESULT get_ClassID(std::int32_t* id) override
    {
        // A class id of 0 means none was set, and the source id stands in: id 3 with class id 0
        // answers 3. NetworkStore.cpp applies the same rule when it writes ClassID and when it
        // builds the topology's input, so the two must stay in step.
        return PutOut(id, m_s.classId != 0 ? m_s.classId : m_s.id);
    }

  private:
    const SourceDescription& m_s;
};

// The pair holds the configuration name first and the attribute name second, as Load fills it.
class MappingObject final : public ComObject<IDirectionsAttributeMapping>, Holder
{
  public:
    MappingObject(NetworkDataPtr data, const std::pair<std::u16string, std::u16string>& m)
        : Holder(std::move(data)), m_m(m)
    {
    }

    HRESULT get_Key(BSTR* configurationName) override
    {
        return PutText(configurationName, m_m.first);
    }
    HRESULT get_AttributeName(BSTR* name) override { return PutText(name, m_m.second); }

  private:
    const std::pair<std::u16string, std::u16string>& m_m;
};

class DirectionsObject final : public ComObject<INetworkDirections,
                                                INetworkDirectionsAttributeMappings,
                                                INetworkDirectionsSignposts,
                                                INetworkDirectionsRoadSplits>,
                               Holder
{
  public:
    DirectionsObject(NetworkDataPtr data, const DirectionsDescription& d)
        : Holder(std::move(data)), m_d(d)
    {
    }

    HRESULT get_LengthAttributeName(BSTR* name) override
    {
        return PutText(name, m_d.lengthAttribute);
    }
    HRESULT get_TimeAttributeName(BSTR* name) override { return PutText(name, m_d.timeAttribute); }
    HRESULT get_RoadClassAttributeName(BSTR* name) override
    {
        return PutText(name, m_d.roadClassAttribute);
    }
    HRESULT get_DefaultOutputLengthUnits(std::int32_t* units) override
    {
        return PutOut(units, m_d.defaultLengthUnits);
    }
    HRESULT get_AttributeMappings(IObjectList** mappings) override
    {
        if (mappings == nullptr)
            return E_POINTER;
        *mappings = nullptr;
        // As with a source's field mappings, no entries means null with S_OK. Otherwise the list
        // follows the vector, which Load has sorted by Sequence.
        if (m_d.attributeMappings.empty())
            return S_OK;
        return RunAtBoundary(
            [&]
            {
                std::vector<ComPtr<IUnknown>> items;
                for (const auto& m : m_d.attributeMappings)
                    items.push_back(AsUnknown(MakeObject<MappingObject>(m_data, m)));
                return PutList(mappings, std::move(items));
            });
    }
    HRESULT get_SignpostFeatureClassName(BSTR* name) override
    {
        return PutText(name, m_d.signpostFeatureClass);
    }
    HRESULT get_SignpostStreetsTableName(BSTR* name) override
    {
        return PutText(name, m_d.signpostStreetsTable);
    }
    HRESULT get_RoadSplitsTableName(BSTR* name) override
    {
        return PutText(name, m_d.roadSplitsTable);
    }

  protected:
    // Of the objects here only this one overrides the class id; the others keep what ComObject
    // answers.
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_NetworkDirections; }

  private:
    const DirectionsDescription& m_d;
};
} // namespace

// The attribute must belong to data's own description: the object refers to it in place, and data
// keeps only that state alive, not a copy made elsewhere.
ComPtr<INetworkAttribute> MakeAttribute(const NetworkDataPtr& data, const AttributeDescription& a)
{
    return MakeObject<AttributeObject>(data, a).As<INetworkAttribute>();
}

ComPtr<INetworkSource> MakeSource(const NetworkDataPtr& data, const SourceDescription& s)
{
    return MakeObject<SourceObject>(data, s).As<INetworkSource>();
}

ComPtr<INetworkDirections> MakeDirections(const NetworkDataPtr& data)
{
    // The result is null when the network was stored without directions settings, so callers must
    // test it. data itself must not be null, as it is dereferenced here.
    if (!data->description.directions)
        return nullptr;
    return MakeObject<DirectionsObject>(data, *data->description.directions)
        .As<INetworkDirections>();
}
} // namespace rovadel::host::network
