/*
 * Turns a plain NetworkLayout into a network dataset that tests can read through COM-style
 * interfaces. The TestNetwork constructor first writes the layout's tables into a real GeoPackage,
 * then builds fakes for the dataset, its workspace, directions and sources, which answer from
 * layout values or forward to that GeoPackage. The fakes share one CallPlan: a method that opens
 * with ENTER reports its role, tag and name there before doing any work, so a test can count the
 * call or make it fail. Setup errors surface as exceptions through Check, while calls on the
 * finished fakes answer with an HRESULT.
 */
#include "DirectionsTestNetwork.h"

#include "host/NetworkIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReferenceFactory.h"

#include <atomic>
#include <stdexcept>

namespace host = rovadel::host;

namespace setuptest
{
// Counts the call before looking for a planned result, so a call that is made to fail is counted
// too. With role "Source", tag "Source:Streets" and method "get_ID", it raises both
// "Source.get_ID" and "Source:Streets.get_ID".
HRESULT CallPlan::Enter(const std::string& role, const std::string& tag, const char* method)
{
    const std::string byRole = role + "." + method;
    const std::string byTag = tag + "." + method;
    ++m_counts[byRole];
    // Objects bound with the same role and tag, such as the dataset, yield one key twice; without
    // this test a single call would count as two.
    if (byTag != byRole)
        ++m_counts[byTag];
    // The tag is looked up first, so a plan for one object overrides the plan for its role. With a
    // failure set for "NameSet.get_Language" and S_OK for "NameSet1.get_Language", the calls of
    // NameSet1 alone would go through.
    if (auto it = m_fails.find(byTag); it != m_fails.end())
        return it->second;
    if (auto it = m_fails.find(byRole); it != m_fails.end())
        return it->second;
    return S_OK;
}

// Uses find rather than operator[], so asking about a call that was never made gives 0 and adds no
// entry to the map.
int CallPlan::Count(const std::string& call) const
{
    const auto it = m_counts.find(call);
    return it == m_counts.end() ? 0 : it->second;
}

namespace
{
// Hands out a fresh BSTR that the caller must free with SysFreeString. The length is passed
// explicitly, so the text is not cut at an embedded null, and a null result can be reported as a
// failed allocation.
HRESULT PutText(const std::u16string& text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Lends an object out under the COM rule that the caller owns the returned reference. An empty
// pointer is not an error: the result is S_OK with null in out, so a reader has to test the
// pointer as well as the HRESULT.
template <class I> HRESULT PutObject(const ComPtr<I>& object, I** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = object.Get();
    // This reference belongs to the caller; without it, the caller's Release would take away the
    // one the fake still holds.
    if (*out != nullptr)
        (*out)->AddRef();
    return S_OK;
}

// Returns from the enclosing method when the plan holds a failure, so it stands ahead of any write
// to an output. Planned success codes, S_FALSE included, are dropped and the method runs on. It
// reads m_plan, m_role and m_tag, so it works only inside a class derived from FakeBase.
#define ENTER(method)                                                                              \
    do                                                                                             \
    {                                                                                              \
        const HRESULT planned_ = m_plan->Enter(m_role, m_tag, method);                             \
        if (FAILED(planned_))                                                                      \
            return planned_;                                                                       \
    } while (false)

// What every fake shares: the plan, its role and its own tag.
struct FakeBase
{
    // Shared with TestNetwork and the other fakes, so the counts land in one place and the plan
    // lives as long as its last holder.
    std::shared_ptr<CallPlan> m_plan;
    // Names the kind of object, such as "NameSet"; several fakes can carry the same role.
    std::string m_role;
    // Narrows the role down to one object, such as "NameSet1", and also serves as its key in
    // TestNetwork's m_objects.
    std::string m_tag;
    // Must run before the first call that goes through ENTER, because that macro dereferences
    // m_plan without a null test.
    void Bind(std::shared_ptr<CallPlan> plan, std::string role, std::string tag)
    {
        m_plan = std::move(plan);
        m_role = std::move(role);
        m_tag = std::move(tag);
    }
};

// A fixed collection that keeps a reference to its items. They are stored as IUnknown, so one
// class serves name sets, mappings, attribute fields and landmarks, and a reader queries each item
// for the interface it wants.
class FakeList final : public host::ComObject<host::IObjectList>, public FakeBase
{
  public:
    std::vector<ComPtr<IUnknown>> items;

    HRESULT get_Count(std::int32_t* count) override
    {
        ENTER("get_Count");
        if (count == nullptr)
            return E_POINTER;
        *count = static_cast<std::int32_t>(items.size());
        return S_OK;
    }
    HRESULT get_Item(std::int32_t index, IUnknown** item) override
    {
        ENTER("get_Item");
        if (item == nullptr)
            return E_POINTER;
        // Indexes count from zero: with two items, 0 and 1 are valid, while -1 and 2 give
        // E_INVALIDARG.
        if (index < 0 || static_cast<std::size_t>(index) >= items.size())
            return E_INVALIDARG;
        return PutObject(items[static_cast<std::size_t>(index)], item);
    }
};

// Binds the list with its role as tag, so lists of the same kind share one key. A failure planned
// for "NameSets.get_Count" therefore hits the name set list of each source.
ComPtr<host::IObjectList> MakeList(const std::shared_ptr<CallPlan>& plan,
                                   const std::string& role,
                                   std::vector<ComPtr<IUnknown>> items)
{
    auto list = host::MakeObject<FakeList>();
    list->Bind(plan, role, role);
    list->items = std::move(items);
    return ComPtr<host::IObjectList>(list.Get());
}

class FakeMapping final : public host::ComObject<host::IDirectionsAttributeMapping>, public FakeBase
{
  public:
    std::u16string key;
    std::u16string attribute;
    HRESULT get_Key(BSTR* name) override
    {
        ENTER("get_Key");
        return PutText(key, name);
    }
    HRESULT get_AttributeName(BSTR* name) override
    {
        ENTER("get_AttributeName");
        return PutText(attribute, name);
    }
};

// Carries four interfaces, but the TestNetwork constructor refuses the signpost and road split
// ones when the layout does not ask for them. Its getters read the shared layout directly, so
// layout must be set before the object is used.
class FakeDirections final : public host::ComObject<host::INetworkDirections,
                                                    host::INetworkDirectionsAttributeMappings,
                                                    host::INetworkDirectionsSignposts,
                                                    host::INetworkDirectionsRoadSplits>,
                             public FakeBase
{
  public:
    // Shared ownership keeps the texts alive even when a test holds on to this object after the
    // TestNetwork is gone.
    std::shared_ptr<const NetworkLayout> layout;
    ComPtr<host::IObjectList> mappings;

    HRESULT get_LengthAttributeName(BSTR* name) override
    {
        ENTER("get_LengthAttributeName");
        return PutText(layout->lengthAttribute, name);
    }
    HRESULT get_TimeAttributeName(BSTR* name) override
    {
        ENTER("get_TimeAttributeName");
        return PutText(layout->timeAttribute, name);
    }
    HRESULT get_RoadClassAttributeName(BSTR* name) override
    {
        ENTER("get_RoadClassAttributeName");
        return PutText(u"", name);
    }
    HRESULT get_DefaultOutputLengthUnits(std::int32_t* units) override
    {
        ENTER("get_DefaultOutputLengthUnits");
        *units = host::kUnitsMiles;
        return S_OK;
    }
    HRESULT get_AttributeMappings(host::IObjectList** list) override
    {
        ENTER("get_AttributeMappings");
        return PutObject(mappings, list);
    }
    HRESULT get_SignpostFeatureClassName(BSTR* name) override
    {
        ENTER("get_SignpostFeatureClassName");
        return PutText(layout->signpostClass, name);
    }
    HRESULT get_SignpostStreetsTableName(BSTR* name) override
    {
        ENTER("get_SignpostStreetsTableName");
        return PutText(layout->signpostStreets, name);
    }
    HRESULT get_RoadSplitsTableName(BSTR* name) override
    {
        ENTER("get_RoadSplitsTableName");
        return PutText(layout->roadSplitsTable, name);
    }
};

// Answers eight field names from one array. Each getter only picks a slot and passes its own name
// to Field, which does the planning and the copying.
class FakeNameSet final : public host::ComObject<host::IStreetNameFields, host::IStreetNameFields2>,
                          public FakeBase
{
  public:
    // The slots of set.fields run in this order: prefix direction, prefix type, street name,
    // suffix type, suffix direction, full name, highway direction, language. Code that fills a
    // NameSetLayout depends on these positions.
    NameSetLayout set;
    // The method text becomes part of the plan key, so it has to match the getter's name exactly
    // or a planned failure for that getter would not be found. The index must be within 0 to 7.
    HRESULT Field(const char* method, int index, BSTR* name)
    {
        ENTER(method);
        return PutText(set.fields[index], name);
    }
    HRESULT get_PrefixDirectionFieldName(BSTR* n) override
    {
        return Field("get_PrefixDirectionFieldName", 0, n);
    }
    HRESULT get_PrefixTypeFieldName(BSTR* n) override
    {
        return Field("get_PrefixTypeFieldName", 1, n);
    }
    HRESULT get_StreetNameFieldName(BSTR* n) override
    {
        return Field("get_StreetNameFieldName", 2, n);
    }
    HRESULT get_SuffixTypeFieldName(BSTR* n) override
    {
        return Field("get_SuffixTypeFieldName", 3, n);
    }
    HRESULT get_SuffixDirectionFieldName(BSTR* n) override
    {
        return Field("get_SuffixDirectionFieldName", 4, n);
    }
    HRESULT get_FullNameFieldName(BSTR* n) override { return Field("get_FullNameFieldName", 5, n); }
    HRESULT get_HighwayDirectionFieldName(BSTR* n) override
    {
        return Field("get_HighwayDirectionFieldName", 6, n);
    }
    HRESULT get_LanguageFieldName(BSTR* n) override { return Field("get_LanguageFieldName", 7, n); }

  protected:
    // Hides IStreetNameFields2 when the layout says secondFace is false, so a test can present a
    // name set that has only the first interface. The answer depends on set, which must therefore
    // be filled before anyone queries the object.
    void* FindInterface(REFIID iid) noexcept override
    {
        if (!set.secondFace && iid == IidOf<host::IStreetNameFields2>())
            return nullptr;
        return ComObject::FindInterface(iid);
    }
};

// Returns the combined, type and number field names whatever the combined flag says; picking the
// ones that apply is left to the reader.
class FakeShields final : public host::ComObject<host::IShields>, public FakeBase
{
  public:
    ShieldsLayout shields;
    HRESULT get_UseCombinedField(VARIANT_BOOL* combined) override
    {
        ENTER("get_UseCombinedField");
        *combined = shields.combined ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_CombinedFieldName(BSTR* name) override
    {
        ENTER("get_CombinedFieldName");
        return PutText(shields.combinedField, name);
    }
    HRESULT get_TypeFieldName(BSTR* name) override
    {
        ENTER("get_TypeFieldName");
        return PutText(shields.typeField, name);
    }
    HRESULT get_NumberFieldName(BSTR* name) override
    {
        ENTER("get_NumberFieldName");
        return PutText(shields.numberField, name);
    }
    HRESULT get_ShieldDescriptionCount(std::int32_t* count) override
    {
        ENTER("get_ShieldDescriptionCount");
        *count = static_cast<std::int32_t>(shields.descriptions.size());
        return S_OK;
    }
    HRESULT get_ShieldType(std::int32_t index, BSTR* type) override
    {
        ENTER("get_ShieldType");
        return PutText(shields.descriptions.at(static_cast<std::size_t>(index)).first, type);
    }
    HRESULT get_ShieldDescription(std::int32_t index, BSTR* description) override
    {
        ENTER("get_ShieldDescription");
        return PutText(shields.descriptions.at(static_cast<std::size_t>(index)).second,
                       description);
    }
};

// Ties one network attribute to three field names, reached by index.
class FakeAttributeField final : public host::ComObject<host::IAttributeFieldMapping>,
                                 public FakeBase
{
  public:
    AttributeFieldsLayout mapping;
    HRESULT get_AttributeName(BSTR* name) override
    {
        ENTER("get_AttributeName");
        return PutText(mapping.attribute, name);
    }
    HRESULT get_FieldName(std::int32_t index, BSTR* name) override
    {
        ENTER("get_FieldName");
        // The bounds are checked before the array is read: 0, 1 and 2 name a field, while 3 gives
        // E_INVALIDARG.
        if (index < 0 || index > 2)
            return E_INVALIDARG;
        return PutText(mapping.fields[index], name);
    }
};

// One landmark table with its texts and search settings. Maneuver and on-route landmarks both use
// this class and differ only in their tags.
class FakeLandmark final : public host::ComObject<host::ILandmarkDescriptor>, public FakeBase
{
  public:
    LandmarkLayout landmark;
    HRESULT get_Enabled(VARIANT_BOOL* enabled) override
    {
        ENTER("get_Enabled");
        *enabled = landmark.enabled ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_TableName(BSTR* name) override
    {
        ENTER("get_TableName");
        return PutText(landmark.table, name);
    }
    HRESULT get_SecondText(BSTR* text) override
    {
        ENTER("get_SecondText");
        return PutText(landmark.second, text);
    }
    HRESULT get_ThirdText(BSTR* text) override
    {
        ENTER("get_ThirdText");
        return PutText(landmark.third, text);
    }
    // An unset distance is reported as 0.0 with S_FALSE, a distance set to zero as 0.0 with S_OK.
    // SUCCEEDED accepts both, so a caller has to compare with S_OK to tell them apart.
    HRESULT get_SearchDistance(double* distance) override
    {
        ENTER("get_SearchDistance");
        *distance = landmark.distance.value_or(0.0);
        return landmark.distance ? S_OK : S_FALSE;
    }
    // Follows the same rule as the distance: S_FALSE with kUnitsUnknown means that the layout gave
    // no units.
    HRESULT get_SearchDistanceUnits(std::int32_t* units) override
    {
        ENTER("get_SearchDistanceUnits");
        *units = landmark.units.value_or(host::kUnitsUnknown);
        return landmark.units ? S_OK : S_FALSE;
    }
};

// The directions settings of one source, holding child fakes that the TestNetwork constructor
// fills in. Name sets and landmarks are lists even when they have no items, whereas shields stay
// null when the layout has none.
class FakeSourceDirections final : public host::ComObject<host::INetworkSourceDirections,
                                                          host::ISourceAttributeFieldMappings,
                                                          host::ISourceLandmarks>,
                                   public FakeBase
{
  public:
    std::u16string adminArea;
    ComPtr<host::IObjectList> nameSets;
    ComPtr<host::IShields> shields;
    // Null when the layout has no attribute field list, which differs from a list that is there
    // but empty; readers can meet both.
    ComPtr<host::IObjectList> attributeFields;
    ComPtr<host::IObjectList> maneuverLandmarks;
    ComPtr<host::IObjectList> onRouteLandmarks;

    HRESULT get_AdminAreaFieldName(BSTR* name) override
    {
        ENTER("get_AdminAreaFieldName");
        return PutText(adminArea, name);
    }
    HRESULT get_StreetNameFields(host::IObjectList** sets) override
    {
        ENTER("get_StreetNameFields");
        return PutObject(nameSets, sets);
    }
    HRESULT get_Shields(host::IShields** out) override
    {
        ENTER("get_Shields");
        return PutObject(shields, out);
    }
    HRESULT get_AttributeFieldMappings(host::IObjectList** out) override
    {
        ENTER("get_AttributeFieldMappings");
        return PutObject(attributeFields, out);
    }
    HRESULT get_ManeuverLandmarks(host::IObjectList** out) override
    {
        ENTER("get_ManeuverLandmarks");
        return PutObject(maneuverLandmarks, out);
    }
    HRESULT get_OnRouteLandmarks(host::IObjectList** out) override
    {
        ENTER("get_OnRouteLandmarks");
        return PutObject(onRouteLandmarks, out);
    }
};

class FakeSource final : public host::ComObject<host::INetworkSource>, public FakeBase
{
  public:
    std::int32_t id = 0;
    std::u16string name;
    // Left null when the source has no directions; get_Directions then succeeds and returns null.
    ComPtr<host::INetworkSourceDirections> directions;

    HRESULT get_ID(std::int32_t* out) override
    {
        ENTER("get_ID");
        *out = id;
        return S_OK;
    }
    HRESULT get_Name(BSTR* out) override
    {
        ENTER("get_Name");
        return PutText(name, out);
    }
    // Reports an edge source for each entry, since the layout is not consulted here.
    HRESULT get_ElementType(std::int32_t* type) override
    {
        ENTER("get_ElementType");
        *type = host::kElementEdge;
        return S_OK;
    }
    HRESULT get_Directions(host::INetworkSourceDirections** out) override
    {
        ENTER("get_Directions");
        return PutObject(directions, out);
    }
};

// The GeoPackage workspace behind a face whose calls can be made to fail.
class FakeWorkspace final : public host::ComObject<host::IWorkspace, host::IFeatureWorkspace>,
                            public FakeBase
{
  public:
    // This and features are two interfaces of the same GeoPackage workspace. Both must be set
    // before use, because the forwarding calls do not test them.
    ComPtr<host::IWorkspace> inner;
    ComPtr<host::IFeatureWorkspace> features;

    HRESULT get_PathName(BSTR* path) override
    {
        ENTER("get_PathName");
        return inner->get_PathName(path);
    }
    HRESULT get_Datasets(std::int32_t type, host::IEnumDataset** datasets) override
    {
        ENTER("get_Datasets");
        return inner->get_Datasets(type, datasets);
    }
    HRESULT OpenTable(BSTR name, host::ITable** table) override
    {
        ENTER("OpenTable");
        return features->OpenTable(name, table);
    }
    HRESULT OpenFeatureClass(BSTR name, host::IFeatureClass** featureClass) override
    {
        ENTER("OpenFeatureClass");
        return features->OpenFeatureClass(name, featureClass);
    }
    // Forwards without ENTER, so this call is neither counted nor open to a planned failure.
    HRESULT OpenFeatureDataset(BSTR name, host::IFeatureDataset** dataset) override
    {
        return features->OpenFeatureDataset(name, dataset);
    }
    // The three create calls are refused on the fake. The tables are written earlier through the
    // real workspace, so readers of the fake find them in place.
    HRESULT
    CreateTable(BSTR, host::IFields*, const CLSID*, const CLSID*, BSTR, host::ITable**) override
    {
        return E_NOTIMPL;
    }
    HRESULT CreateFeatureClass(BSTR,
                               host::IFields*,
                               const CLSID*,
                               const CLSID*,
                               std::int32_t,
                               BSTR,
                               BSTR,
                               host::IFeatureClass**) override
    {
        return E_NOTIMPL;
    }
    HRESULT CreateFeatureDataset(BSTR, host::ISpatialReference*, host::IFeatureDataset**) override
    {
        return E_NOTIMPL;
    }
};

// The root that readers start from: it leads to the sources, the directions, the spatial reference
// and the workspace. The parts it does not model answer with zero, null or E_NOTIMPL.
class FakeDataset final : public host::ComObject<host::INetworkDatasetMode,
                                                 host::INetworkSpatialReference,
                                                 host::IFeatureClassContainer,
                                                 host::IDataset,
                                                 host::IClone>,
                          public FakeBase
{
  public:
    // Serves both as the dataset's name and as the value that IsEqual compares.
    std::u16string identity;
    ComPtr<host::INetworkDirections> directions;
    std::vector<ComPtr<host::INetworkSource>> sources;
    // Set only when the layout has a nonzero EPSG code; otherwise the constructor refuses
    // INetworkSpatialReference on this object.
    ComPtr<host::ISpatialReference> reference;
    // Holds the FakeWorkspace rather than the real one, so access through it passes the plan.
    ComPtr<host::IWorkspace> workspace;

    // INetworkDataset
    HRESULT get_Name(BSTR* name) override { return PutText(identity, name); }
    HRESULT get_AttributeCount(std::int32_t* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT get_Attribute(std::int32_t, host::INetworkAttribute**) override { return E_INVALIDARG; }
    HRESULT get_AttributeByName(BSTR, host::INetworkAttribute** attribute) override
    {
        *attribute = nullptr;
        return S_FALSE;
    }
    HRESULT get_SourceCount(std::int32_t* count) override
    {
        ENTER("get_SourceCount");
        *count = static_cast<std::int32_t>(sources.size());
        return S_OK;
    }
    HRESULT get_Source(std::int32_t index, host::INetworkSource** source) override
    {
        ENTER("get_Source");
        if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
            return E_INVALIDARG;
        return PutObject(sources[static_cast<std::size_t>(index)], source);
    }
    // Lookup by name or by ID is not provided; sources are reached by index through
    // get_SourceCount and get_Source.
    HRESULT get_SourceByName(BSTR, host::INetworkSource** source) override
    {
        *source = nullptr;
        return E_NOTIMPL;
    }
    HRESULT get_SourceByID(std::int32_t, host::INetworkSource** source) override
    {
        *source = nullptr;
        return E_NOTIMPL;
    }
    HRESULT get_Directions(host::INetworkDirections** out) override
    {
        ENTER("get_Directions");
        return PutObject(directions, out);
    }
    HRESULT get_TimeZoneAttributeName(BSTR* name) override { return PutText(u"", name); }
    HRESULT get_SupportsTurns(VARIANT_BOOL* supports) override
    {
        *supports = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Mode(std::int32_t* mode) override
    {
        *mode = host::kNetworkModeGrouped;
        return S_OK;
    }
    // INetworkSpatialReference
    HRESULT get_SpatialReference(host::ISpatialReference** out) override
    {
        ENTER("get_SpatialReference");
        return PutObject(reference, out);
    }
    // IFeatureClassContainer
    HRESULT get_ClassCount(std::int32_t* count) override
    {
        *count = 0;
        return E_NOTIMPL;
    }
    HRESULT get_Class(std::int32_t, host::IFeatureClass** featureClass) override
    {
        *featureClass = nullptr;
        return E_NOTIMPL;
    }
    // Opens the class through the fake workspace, so one call counts as both
    // "Dataset.get_ClassByName" and "Workspace.OpenFeatureClass", and a failure planned for either
    // one reaches the caller.
    HRESULT get_ClassByName(BSTR name, host::IFeatureClass** featureClass) override
    {
        ENTER("get_ClassByName");
        ComPtr<host::IFeatureWorkspace> features = workspace.As<host::IFeatureWorkspace>();
        return features->OpenFeatureClass(name, featureClass);
    }
    // IDataset
    HRESULT get_Type(std::int32_t* type) override
    {
        *type = host::kDatasetNetworkDataset;
        return S_OK;
    }
    HRESULT get_Workspace(host::IWorkspace** out) override
    {
        ENTER("get_Workspace");
        return PutObject(workspace, out);
    }
    // IClone
    HRESULT Clone(host::IClone**) override { return E_NOTIMPL; }
    HRESULT Assign(host::IClone*) override { return E_NOTIMPL; }
    // Two datasets are equal when their identity texts match, even if they belong to different
    // TestNetwork objects. The dynamic_cast gives null for a null or foreign object, which then
    // compares as not equal.
    HRESULT IsEqual(host::IClone* other, VARIANT_BOOL* equal) override
    {
        ENTER("IsEqual");
        auto* fake = dynamic_cast<FakeDataset*>(other);
        *equal = fake != nullptr && fake->identity == identity ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Compares addresses, not contents. The cast to IClone matters because an object with several
    // interface bases has a different address for each of them.
    HRESULT IsIdentical(host::IClone* other, VARIANT_BOOL* identical) override
    {
        *identical = other == static_cast<host::IClone*>(this) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

  protected:
    // INetworkDataset is not in the list given to ComObject; the class has it only through
    // INetworkDatasetMode. Without this second step, a query for the plain interface would find
    // nothing.
    void* FindInterface(REFIID iid) noexcept override
    {
        if (void* p = ComObject::FindInterface(iid))
            return p;
        return Offer<host::INetworkDataset, host::INetworkDatasetMode>(iid);
    }
};

// Turns a failed HRESULT into an exception whose text names the step and adds the last geodatabase
// error. Success codes such as S_FALSE pass.
void Check(HRESULT hr, const char* what)
{
    if (FAILED(hr))
        throw std::runtime_error(std::string("test network: ") + what + ": " +
                                 host::LastGeodatabaseError());
}

// Builds a field through its edit interface and returns it through the read interface. The
// reference matters only for geometry fields, and callers pass null for the others.
ComPtr<host::IField>
MakeField(const std::u16string& name, std::int32_t type, host::ISpatialReference* reference)
{
    ComPtr<host::IFieldEdit> field;
    Check(host::CreateFieldObject(field.Put()), "field");
    BSTR text = SysAllocString(name.c_str());
    field->put_Name(text);
    SysFreeString(text);
    field->put_Type(type);
    if (type == host::kFieldString)
        field->put_Length(80);
    // Geometry is always a polyline here. With a null reference, the definition is left without a
    // spatial reference instead of failing.
    if (type == host::kFieldGeometry)
    {
        ComPtr<host::IGeometryDefEdit> definition;
        Check(host::CreateGeometryDef(definition.Put()), "geometry definition");
        definition->put_GeometryType(host::kGeometryPolyline);
        if (reference != nullptr)
            definition->putref_SpatialReference(reference);
        field->putref_GeometryDef(definition.As<host::IGeometryDef>().Get());
    }
    return field.As<host::IField>();
}

// Creates one table or feature class and then fills in its rows. It is given the real workspace,
// so nothing done here shows up in the call counts.
void WriteTable(host::IWorkspace* workspace,
                const TableLayout& table,
                host::ISpatialReference* reference)
{
    ComPtr<host::IFeatureWorkspace> features;
    Check(ComPtr<host::IWorkspace>(workspace).As(features), "feature workspace");
    ComPtr<host::IFieldsEdit> fields;
    Check(host::CreateFieldsObject(fields.Put()), "fields");
    // The object ID goes first, then the shape if there is one, then the layout's own fields. A
    // layout field's position in its list is therefore not its position in the table.
    fields->AddField(MakeField(u"OBJECTID", host::kFieldObjectId, nullptr).Get());
    if (table.featureClass)
        fields->AddField(MakeField(u"Shape", host::kFieldGeometry, reference).Get());
    for (const auto& [name, type] : table.fields)
        fields->AddField(MakeField(name, type, nullptr).Get());
    BSTR name = SysAllocString(table.name.c_str());
    BSTR shape = SysAllocString(u"Shape");
    ComPtr<host::ITable> written;
    // Results are collected here instead of being checked at once, so that the strings below are
    // freed on the failure path too.
    HRESULT hr = S_OK;
    if (!table.featureClass)
        hr = features->CreateTable(name, fields.Get(), nullptr, nullptr, nullptr, written.Put());
    else
    {
        ComPtr<host::IFeatureClass> featureClass;
        if (!table.featureDataset.empty())
        {
            BSTR datasetName = SysAllocString(table.featureDataset.c_str());
            ComPtr<host::IFeatureDataset> dataset;
            hr = features->OpenFeatureDataset(datasetName, dataset.Put());
            // An open that succeeds but yields no dataset means it has yet to be created. A later
            // table that names the same feature dataset can then join it.
            if (SUCCEEDED(hr) && !dataset)
                hr = features->CreateFeatureDataset(datasetName, reference, dataset.Put());
            SysFreeString(datasetName);
            if (SUCCEEDED(hr))
                hr = dataset->CreateFeatureClass(
                    name, fields.Get(), &host::ids::CLSID_FeatureObject, nullptr,
                    host::kFeatureTypeSimple, shape, nullptr, featureClass.Put());
        }
        else
            hr = features->CreateFeatureClass(name, fields.Get(), &host::ids::CLSID_FeatureObject,
                                              nullptr, host::kFeatureTypeSimple, shape, nullptr,
                                              featureClass.Put());
        // From here on, feature classes and plain tables are both handled as ITable, so the row
        // loop needs no second form.
        if (SUCCEEDED(hr))
            hr = featureClass.As(written);
    }
    // Freed before Check, because a throw there would skip these lines.
    SysFreeString(name);
    SysFreeString(shape);
    Check(hr, "create table");
    for (const auto& values : table.rows)
    {
        ComPtr<host::IRow> row;
        Check(written->CreateRow(row.Put()), "create row");
        // Values pair with the layout's fields by position, and the shorter list ends the loop:
        // two values against three fields leave the third one unset.
        for (std::size_t i = 0; i < values.size() && i < table.fields.size(); ++i)
        {
            BSTR fieldName = SysAllocString(table.fields[i].first.c_str());
            std::int32_t index = -1;
            // Looked up by name because the table also holds OBJECTID and perhaps Shape. In
            // Signposts_Streets, SignpostID is entry 0 of the layout but not the first field
            // added.
            written->FindField(fieldName, &index);
            SysFreeString(fieldName);
            VARIANT value;
            VariantInit(&value);
            // Each value is written as a 32-bit integer, so layout rows are meant for integer
            // fields.
            value.vt = VT_I4;
            value.lVal = values[i];
            Check(row->put_Value(index, value), "value");
        }
        // Stored once per row, after its values are in place.
        Check(row->Store(), "store row");
    }
}
} // namespace

// The baseline that tests can adjust: one source with one name set, and a Streets feature class
// without rows. The name set refers to the NAME and TYPE columns by text, so renaming a column
// means changing both places.
NetworkLayout StandardNetwork()
{
    NetworkLayout layout;
    SourceLayout source;
    NameSetLayout primary;
    // Slot 2 is what get_StreetNameFieldName reads and slot 1 is what get_PrefixTypeFieldName
    // reads; the other six keep their defaults.
    primary.fields[2] = u"NAME";
    primary.fields[1] = u"TYPE";
    source.nameSets.push_back(primary);
    layout.sources.push_back(source);
    TableLayout streets;
    streets.name = u"Streets";
    streets.featureClass = true;
    streets.fields = {{u"NAME", host::kFieldString},   {u"ALT_NAME", host::kFieldString},
                      {u"TYPE", host::kFieldString},   {u"SPEED", host::kFieldInteger},
                      {u"LABEL", host::kFieldString},  {u"ADMIN", host::kFieldString},
                      {u"WEIGHT", host::kFieldDouble}, {u"OPENED", host::kFieldDate}};
    layout.tables.push_back(streets);
    return layout;
}

// Switches on the signpost interface and adds the two tables it names. The flag is needed as well
// as the names, since without it the constructor refuses that interface. The table names appear
// twice here and must stay in step.
void AddSignposts(NetworkLayout& layout, std::int32_t streets)
{
    layout.hasSignpostFace = true;
    layout.signpostClass = u"Signposts";
    layout.signpostStreets = u"Signposts_Streets";
    TableLayout signposts;
    signposts.name = u"Signposts";
    signposts.featureClass = true;
    signposts.fields = {{u"ExitName", host::kFieldString}};
    layout.tables.push_back(signposts);
    TableLayout table;
    table.name = u"Signposts_Streets";
    table.fields = {{u"SignpostID", host::kFieldInteger}, {u"Sequence", host::kFieldInteger}};
    // Rows all belong to signpost 1 and are numbered from 1, so streets = 3 gives {1, 1}, {1, 2},
    // {1, 3}. Zero or less leaves the table empty.
    for (std::int32_t n = 1; n <= streets; ++n)
        table.rows.push_back({1, n});
    layout.tables.push_back(table);
}

// Works in a fixed order: class registration, workspace, tables, then the fakes that refer to
// them. If a step throws, the destructor body does not run, and the members built so far release
// what they hold.
TestNetwork::TestNetwork(NetworkLayout layout) : m_plan(std::make_shared<CallPlan>())
{
    // The table layer makes its query filters through the class registry.
    Check(host::RegisterGeodatabaseClasses(), "geodatabase classes");
    // Static and atomic, so networks built in one process get different paths even from several
    // threads; the first is number 1. The /vsimem/ prefix is GDAL's in-memory file system, which
    // keeps the file off the disk.
    static std::atomic<int> counter{0};
    m_path = "/vsimem/rovadel_setup_" + std::to_string(++counter) + ".gpkg";
    Check(host::CreateGeoPackageWorkspace(m_path, m_workspace.Put()), "workspace");
    ComPtr<host::ISpatialReference> reference;
    // An EPSG code of 0 means no spatial reference: the pointer stays null, and the feature
    // classes are written without one.
    if (layout.epsg != 0)
        Check(host::CreateSpatialReferenceFromEpsg(layout.epsg, reference.Put()),
              "spatial reference");
    for (const TableLayout& table : layout.tables)
        WriteTable(m_workspace.Get(), table, reference.Get());

    auto dataset = host::MakeObject<FakeDataset>();
    dataset->Bind(m_plan, "Dataset", "Dataset");
    dataset->identity = layout.identity;
    auto workspace = host::MakeObject<FakeWorkspace>();
    workspace->Bind(m_plan, "Workspace", "Workspace");
    workspace->inner = m_workspace;
    Check(m_workspace.As(workspace->features), "feature workspace");
    dataset->workspace = ComPtr<host::IWorkspace>(workspace.Get());
    // The cast picks one interface base, because each base brings its own IUnknown and a direct
    // conversion would be ambiguous.
    m_objects["Workspace"] = ComPtr<IUnknown>(static_cast<host::IWorkspace*>(workspace.Get()));
    // Without a reference, the dataset lacks the interface altogether instead of returning a null
    // reference, so readers see a failed query.
    if (layout.epsg != 0)
        dataset->reference = reference;
    else
        host::RefuseInterface<host::INetworkSpatialReference>(
            static_cast<host::IDataset*>(dataset.Get()));

    // The layout is moved from here, so later code must read s and not layout. The uses of tables,
    // identity and epsg above have to stay above this line.
    auto shared = std::make_shared<NetworkLayout>(std::move(layout));
    const NetworkLayout& s = *shared;
    // When skipped, the dataset's directions stay null, and get_Directions on it returns S_OK with
    // null.
    if (s.hasDirections)
    {
        auto directions = host::MakeObject<FakeDirections>();
        directions->Bind(m_plan, "Directions", "Directions");
        directions->layout = shared;
        std::vector<ComPtr<IUnknown>> mappings;
        for (std::size_t i = 0; i < s.mappings.size(); ++i)
        {
            auto mapping = host::MakeObject<FakeMapping>();
            mapping->Bind(m_plan, "Mapping", "Mapping" + std::to_string(i));
            mapping->key = s.mappings[i].first;
            mapping->attribute = s.mappings[i].second;
            mappings.emplace_back(static_cast<host::IDirectionsAttributeMapping*>(mapping.Get()));
            m_objects[mapping->m_tag] = mappings.back();
        }
        directions->mappings = MakeList(m_plan, "Mappings", std::move(mappings));
        // The refusals below are applied through this pointer, which is then kept as m_directions,
        // so tests get the object with its interfaces already settled.
        IUnknown* identity = static_cast<host::INetworkDirections*>(directions.Get());
        if (!s.hasSignpostFace)
            host::RefuseInterface<host::INetworkDirectionsSignposts>(identity);
        if (!s.hasRoadSplitsFace)
            host::RefuseInterface<host::INetworkDirectionsRoadSplits>(identity);
        dataset->directions = ComPtr<host::INetworkDirections>(directions.Get());
        m_directions = ComPtr<IUnknown>(identity);
        m_objects["Directions"] = m_directions;
    }

    // Indexed first by source and then by name set, in layout order.
    m_nameSets.resize(s.sources.size());
    for (std::size_t i = 0; i < s.sources.size(); ++i)
    {
        const SourceLayout& src = s.sources[i];
        auto source = host::MakeObject<FakeSource>();
        // Narrows each UTF-16 unit to one char, so an ASCII name stays readable: u"Streets" gives
        // the tag "Source:Streets".
        const std::string tag(src.name.begin(), src.name.end());
        source->Bind(m_plan, "Source", "Source:" + tag);
        source->id = src.id;
        source->name = src.name;
        auto directions = host::MakeObject<FakeSourceDirections>();
        directions->Bind(m_plan, "SourceDirections", "SourceDirections:" + tag);
        directions->adminArea = src.adminArea;
        std::vector<ComPtr<IUnknown>> sets;
        for (std::size_t k = 0; k < src.nameSets.size(); ++k)
        {
            auto set = host::MakeObject<FakeNameSet>();
            set->Bind(m_plan, "NameSet", "NameSet" + std::to_string(k));
            set->set = src.nameSets[k];
            sets.emplace_back(static_cast<host::IStreetNameFields*>(set.Get()));
            m_nameSets[i].push_back(sets.back());
            // Name set numbers restart at 0 for each source and the key has no source in it, so
            // the entry belongs to the last source that has this number. m_nameSets keeps them
            // apart by source.
            m_objects[set->m_tag] = sets.back();
        }
        directions->nameSets = MakeList(m_plan, "NameSets", std::move(sets));
        if (src.shields)
        {
            auto shields = host::MakeObject<FakeShields>();
            shields->Bind(m_plan, "Shields", "Shields");
            shields->shields = *src.shields;
            directions->shields = ComPtr<host::IShields>(shields.Get());
            m_objects[shields->m_tag] =
                ComPtr<IUnknown>(static_cast<host::IShields*>(shields.Get()));
        }
        // The flag, not the number of entries, decides whether a list exists: true with no entries
        // gives an empty list, false leaves the pointer null.
        if (src.hasAttributeFieldList)
        {
            std::vector<ComPtr<IUnknown>> fields;
            for (std::size_t k = 0; k < src.attributeFields.size(); ++k)
            {
                auto field = host::MakeObject<FakeAttributeField>();
                field->Bind(m_plan, "AttributeField", "AttributeField" + std::to_string(k));
                field->mapping = src.attributeFields[k];
                fields.emplace_back(static_cast<host::IAttributeFieldMapping*>(field.Get()));
                m_objects[field->m_tag] = fields.back();
            }
            directions->attributeFields = MakeList(m_plan, "AttributeFields", std::move(fields));
        }
        // Builds one landmark list and registers its items. The role passed in names the list and
        // prefixes the item tags, while the items share the role "Landmark": the second maneuver
        // landmark is "ManeuverLandmarks1", yet a plan for "Landmark.get_TableName" covers both
        // kinds.
        const auto landmarks = [&](const std::vector<LandmarkLayout>& list, const std::string& role)
        {
            std::vector<ComPtr<IUnknown>> items;
            for (std::size_t k = 0; k < list.size(); ++k)
            {
                auto landmark = host::MakeObject<FakeLandmark>();
                landmark->Bind(m_plan, "Landmark", role + std::to_string(k));
                landmark->landmark = list[k];
                items.emplace_back(static_cast<host::ILandmarkDescriptor*>(landmark.Get()));
                m_objects[landmark->m_tag] = items.back();
            }
            return MakeList(m_plan, role, std::move(items));
        };
        directions->maneuverLandmarks = landmarks(src.maneuverLandmarks, "ManeuverLandmarks");
        directions->onRouteLandmarks = landmarks(src.onRouteLandmarks, "OnRouteLandmarks");
        // Without the flag, the source returns null, but the directions object is still recorded
        // below, so m_sourceDirections and m_sources line up by index.
        if (src.hasDirections)
            source->directions = ComPtr<host::INetworkSourceDirections>(directions.Get());
        m_sourceDirections.emplace_back(
            static_cast<host::INetworkSourceDirections*>(directions.Get()));
        dataset->sources.emplace_back(source.Get());
        m_sources.emplace_back(static_cast<host::INetworkSource*>(source.Get()));
        m_objects[source->m_tag] = m_sources.back();
        m_objects[directions->m_tag] = m_sourceDirections.back();
    }
    // The layout lives as long as the objects that read it.
    m_layout = shared;
    m_dataset = ComPtr<IUnknown>(static_cast<host::IDataset*>(dataset.Get()));
}

// Drops the fakes before the real workspace they forward to. Objects that a test still holds stay
// alive through their own references, and the layout and the plan, being members, are released
// only after this body.
TestNetwork::~TestNetwork()
{
    m_dataset = nullptr;
    m_directions = nullptr;
    m_sources.clear();
    m_sourceDirections.clear();
    m_nameSets.clear();
    m_objects.clear();
    m_workspace = nullptr;
}
} // namespace setuptest
