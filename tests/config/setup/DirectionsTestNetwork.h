#pragma once

// A small in-memory network dataset for the directions setup tests: the directions settings and
// sources are plain in-memory objects described by a NetworkLayout; the tables they name live in a
// GeoPackage in GDAL's memory files. Any object can refuse any face (host::RefuseInterface on the
// object a getter answers) and any call can be made to fail (CallPlan::Fail).
//
// The workspace the dataset hands out wraps the GeoPackage, so that its calls can fail too
// ("Workspace.OpenTable", "Workspace.get_PathName", "Workspace.get_Datasets").
//
// The dataset object is also the source container: it answers IFeatureClassContainer (the source
// feature classes by name), IDataset (its workspace), INetworkDatasetMode and IClone (IsEqual
// compares the layouts' identities).

#include "host/ComObject.h"
#include "host/DirectionsSettings.h"
#include "host/geodatabase/Workspace.h"
#include "host/network/NetworkDataset.h"
#include "platform/com/ComPtr.h"
#include "support/platform/BstrText.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace setuptest
{
// Calls that fail, by "<role>.<method>" (every object of the role) or "<tag>.<method>" (one
// object), and how often each was made.
class CallPlan
{
  public:
    void Fail(const std::string& call, HRESULT hr) { m_fails[call] = hr; }
    void Clear() { m_fails.clear(); }
    // S_OK, or the failure planned for the call.
    HRESULT Enter(const std::string& role, const std::string& tag, const char* method);
    int Count(const std::string& call) const;

  private:
    std::map<std::string, HRESULT> m_fails;
    std::map<std::string, int> m_counts;
};

// Fields of one name set in the order prefix direction, prefix type, street name, suffix type,
// suffix direction, full name, highway direction, language.
struct NameSetLayout
{
    std::u16string fields[8];
    bool secondFace = true;
};

struct ShieldsLayout
{
    bool combined = false;
    std::u16string combinedField;
    std::u16string typeField;
    std::u16string numberField;
    std::vector<std::pair<std::u16string, std::u16string>> descriptions;
};

struct AttributeFieldsLayout
{
    std::u16string attribute;
    std::u16string fields[3];
};

struct LandmarkLayout
{
    bool enabled = true;
    std::u16string table;
    std::u16string second;
    std::u16string third;
    std::optional<double> distance;
    std::optional<std::int32_t> units;
};

struct SourceLayout
{
    std::int32_t id = 1;
    std::u16string name = u"Streets";
    bool hasDirections = true;
    std::u16string adminArea;
    std::vector<NameSetLayout> nameSets;
    std::optional<ShieldsLayout> shields;
    bool hasAttributeFieldList = true;
    std::vector<AttributeFieldsLayout> attributeFields;
    std::vector<LandmarkLayout> maneuverLandmarks;
    std::vector<LandmarkLayout> onRouteLandmarks;
};

// A table or feature class of the workspace; rows give integer values to the fields in order.
struct TableLayout
{
    std::u16string name;
    bool featureClass = false;
    std::u16string featureDataset; // empty: at the workspace's top level
    std::vector<std::pair<std::u16string, std::int32_t>> fields; // name, host field type
    std::vector<std::vector<std::int32_t>> rows;
};

struct NetworkLayout
{
    std::u16string identity = u"network";
    bool hasDirections = true;
    std::u16string lengthAttribute = u"Meters";
    std::u16string timeAttribute = u"Minutes";
    std::vector<std::pair<std::u16string, std::u16string>> mappings; // configuration key, attribute
    bool hasSignpostFace = false;
    std::u16string signpostClass;
    std::u16string signpostStreets;
    bool hasRoadSplitsFace = false;
    std::u16string roadSplitsTable;
    std::vector<SourceLayout> sources;
    // 0: no spatial reference.
    std::int32_t epsg = 3857;
    std::vector<TableLayout> tables;
};

// The usual network: one source "Streets" (id 1) with a primary name set on "NAME" and the
// "Streets" feature class with fields "NAME", "ALT_NAME", "TYPE", "SPEED" (integer), "LABEL"
// (text), "ADMIN".
NetworkLayout StandardNetwork();
// A signpost feature class "Signposts" and streets table "Signposts_Streets" numbered 1 to n.
void AddSignposts(NetworkLayout& layout, std::int32_t streets = 2);

class TestNetwork
{
  public:
    // Builds the objects and the workspace; throws std::runtime_error when the workspace cannot
    // be written.
    explicit TestNetwork(NetworkLayout layout);
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    CallPlan& Plan() { return *m_plan; }
    // The dataset, also the source container.
    IUnknown* Dataset() const { return m_dataset.Get(); }
    // The objects the getters answer, for refusing their faces.
    IUnknown* Directions() const { return m_directions.Get(); }
    IUnknown* Source(std::size_t index) const { return m_sources.at(index).Get(); }
    IUnknown* SourceDirections(std::size_t index) const
    {
        return m_sourceDirections.at(index).Get();
    }
    IUnknown* NameSet(std::size_t source, std::size_t set) const
    {
        return m_nameSets.at(source).at(set).Get();
    }
    // Any object by its tag: "Workspace", "Directions", "Mapping<i>", "Source:<name>",
    // "SourceDirections:<name>", "NameSet<i>", "Shields", "AttributeField<i>",
    // "ManeuverLandmarks<i>", "OnRouteLandmarks<i>" (i counts within the source); null when none.
    IUnknown* Object(const std::string& tag) const
    {
        const auto it = m_objects.find(tag);
        return it == m_objects.end() ? nullptr : it->second.Get();
    }
    rovadel::host::IWorkspace* Workspace() const { return m_workspace.Get(); }
    const std::string& Path() const { return m_path; }

  private:
    std::shared_ptr<CallPlan> m_plan;
    std::shared_ptr<const NetworkLayout> m_layout;
    std::string m_path;
    ComPtr<rovadel::host::IWorkspace> m_workspace;
    ComPtr<IUnknown> m_dataset;
    ComPtr<IUnknown> m_directions;
    std::vector<ComPtr<IUnknown>> m_sources;
    std::vector<ComPtr<IUnknown>> m_sourceDirections;
    std::vector<std::vector<ComPtr<IUnknown>>> m_nameSets;
    std::map<std::string, ComPtr<IUnknown>> m_objects;
};

using rovadel::test::TakeText;
} // namespace setuptest
