#pragma once

// NetworkBuilder: a network dataset drawn as an ASCII map. Letters are junctions and digits are
// shape points, on a grid of a given cell size in metres (x grows to the right, y upwards, the
// map's last line at y = 0). Ways are listed by their points with their tags; the builder writes
// the network into a GeoPackage under /vsimem/ and opens it.
//
//   NetworkBuilder net;
//   net.Map(R"(
//       a--b--c
//          |
//          d
//   )", 100.0);
//   net.Way("abc", Tags().Name(u"Main Street").Speed(50));
//   net.Way("bd", Tags().Name(u"Side Road").OneWay("FT"));
//   ComPtr<INetworkDataset> dataset = net.Build();
//
// Every way becomes one feature of its edge source ("Streets" unless Tags().Source() names
// another), with the fields "Name", "RoadClass", "Oneway", "KPH", "Ref" and "TZ". Every letter
// used by a way is a feature of the junction source "Junctions". The attributes: "Length" (cost,
// metres), "Minutes" (cost, minutes from "KPH"), "Oneway" (restriction, prohibited), "RoadClass"
// (descriptor), "Hierarchy" (hierarchy, from "RoadClass") and, with time zones, "TimeZoneID"
// (descriptor, from "TZ"). The directions settings name "Length", "Minutes" and "RoadClass";
// every edge source has "Name" as street name and full name and "Ref" as combined shield field
// (NameSets and Shields give other name fields and shields).
// Source ids: the edge sources from 1 in order of first use, then "Junctions", then "Turns" (when
// there are turns). Signposts go into the feature class "Signposts" ("ExitName", "Branch0" to
// "Branch2", "Toward0" to "Toward2") and the streets table "SignpostSeq" ("SignpostID",
// "Sequence", "EdgeFCID", "EdgeFID", "EdgeFrmPos", "EdgeToPos"), which the directions settings
// name. Road splits go into the table "RoadSplits" ("EdgeFCID", "EdgeFID", "EdgeFrmPos",
// "EdgeToPos" and the same four of "Branch0" to "Branch2"), which the directions settings name.
// Landmark tables are point feature classes (line ones when a landmark has two or more points)
// with the fields "Name" (text) and "Level" (integer, NULL when not given); an edge source's
// landmark lists name them (SourceLandmarks).

#include "host/network/NetworkDataset.h"
#include "host/network/NetworkDescription.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rovadel::test
{
// A street name in the parts that a name field set holds (any part may be empty).
struct NameParts
{
    std::u16string prefixDirection;
    std::u16string prefixType;
    std::u16string street;
    std::u16string suffixType;
    std::u16string suffixDirection;
    std::u16string fullName;
    std::u16string highwayDirection;

    NameParts& PrefixDirection(std::u16string text) { return Set(prefixDirection, text); }
    NameParts& PrefixType(std::u16string text) { return Set(prefixType, text); }
    NameParts& Street(std::u16string text) { return Set(street, text); }
    NameParts& SuffixType(std::u16string text) { return Set(suffixType, text); }
    NameParts& SuffixDirection(std::u16string text) { return Set(suffixDirection, text); }
    NameParts& FullName(std::u16string text) { return Set(fullName, text); }
    NameParts& HighwayDirection(std::u16string text) { return Set(highwayDirection, text); }

  private:
    NameParts& Set(std::u16string& part, std::u16string& text)
    {
        part = std::move(text);
        return *this;
    }
};

// The tags of a way, with defaults: road class 1 (local street), 50 km/h, two-way.
class Tags
{
  public:
    Tags& Name(std::u16string name)
    {
        m_name = std::move(name);
        return *this;
    }
    Tags& RoadClass(std::int32_t roadClass)
    {
        m_roadClass = roadClass;
        return *this;
    }
    // "FT" (only along the way's point order), "TF" (only against it), "N" (closed), "" both.
    Tags& OneWay(std::string code)
    {
        m_oneway = std::move(code);
        return *this;
    }
    Tags& Speed(double kmh)
    {
        m_speed = kmh;
        return *this;
    }
    Tags& Ref(std::u16string ref)
    {
        m_ref = std::move(ref);
        return *this;
    }
    // Road class 5.
    Tags& Roundabout()
    {
        m_roadClass = host::kRoadClassRoundabout;
        return *this;
    }
    Tags& Source(std::u16string edgeSource)
    {
        m_source = std::move(edgeSource);
        return *this;
    }
    Tags& TimeZone(std::int32_t index)
    {
        m_timeZone = index;
        return *this;
    }
    // The parts of the way's names, set 0 the primary name, then the alternates (read when the
    // builder has NameSets).
    Tags& Names(std::vector<NameParts> sets)
    {
        m_names = std::move(sets);
        return *this;
    }
    // The shield type code and number (read with Shields(2)).
    Tags& Shield(std::u16string type, std::u16string number)
    {
        m_shieldType = std::move(type);
        m_shieldNumber = std::move(number);
        return *this;
    }

    // A further field of the way's edge source, with its value (an integer, a double or a text):
    // every edge source that has a way with the field gets it, typed by its first value, and
    // the other ways leave it NULL. A Network section names it as an attribute of origin
    // "source.<field>".
    Tags& Field(std::u16string field, host::FieldValue value)
    {
        m_extra.emplace_back(std::move(field), std::move(value));
        return *this;
    }

  private:
    friend class NetworkBuilder;
    std::u16string m_name;
    std::int32_t m_roadClass = host::kRoadClassLocal;
    std::string m_oneway;
    double m_speed = 50.0;
    std::u16string m_ref;
    std::u16string m_source = u"Streets";
    std::int32_t m_timeZone = -1;
    std::vector<NameParts> m_names;
    std::u16string m_shieldType;
    std::u16string m_shieldNumber;
    std::vector<std::pair<std::u16string, host::FieldValue>> m_extra;
};

// One landmark of a landmark table: its point (or line) in map coordinates, its name and level.
struct LandmarkFeature
{
    std::vector<std::pair<double, double>> shape;
    std::u16string name;
    std::optional<std::int32_t> level;
};

class NetworkBuilder
{
  public:
    NetworkBuilder();

    // The map; blank lines at both ends are ignored. Each letter or digit may appear once.
    NetworkBuilder& Map(std::string_view map, double cellMeters = 10.0);
    // A way through the points in order, such as "abc" or "a1b" (1 a shape point).
    NetworkBuilder& Way(std::string_view points, const Tags& tags = Tags());
    // A turn over consecutive ways, given by its points: "abc" turns from a-b into b-c, "aba" is a
    // U-turn at b. The turn row stores how its first stretch is travelled ("Edge1Direction").
    NetworkBuilder& Turn(std::string_view points);
    // A signpost on leaving the first stretch of points into the following ones ("abc": seen on
    // a-b, pointing into b-c), with its exit and destinations.
    NetworkBuilder& Signpost(std::string_view points,
                             std::u16string exit,
                             std::vector<std::u16string> destinations);
    // A road split where the stretch approach (two letters, travelled in their order) divides
    // into up to three branch stretches ("ab", {"bc", "bd"}); rows get ids 1, 2, ... in order.
    NetworkBuilder& RoadSplit(std::string_view approach, std::vector<std::string> branches);
    // A time zone of the network's table (IANA id); ways choose one with Tags().TimeZone().
    NetworkBuilder& TimeZone(std::int32_t index, std::u16string zoneId);
    // The spatial reference definition ("EPSG:3857" by default; empty for none).
    NetworkBuilder& SpatialReference(std::string definition);
    // The mode value (kNetworkModeGrouped by default).
    NetworkBuilder& Mode(std::int32_t mode);
    // Every edge source gets count name field sets instead of "Name" alone: set k (suffix "" for
    // set 0, else k) has the fields "PreDir<k>", "PreType<k>", "Street<k>", "SufType<k>",
    // "SufDir<k>", "FullName<k>" and "HwyDir<k>", filled from Tags().Names(). The "Name" field
    // stays as it is.
    NetworkBuilder& NameSets(std::int32_t count);
    // The shields of every edge source: 0 none, 1 the combined field "Ref" (the default), 2 the
    // type field "ShieldType" and the number field "ShieldNum", filled from Tags().Shield(), with
    // the descriptions given by ShieldDescription.
    NetworkBuilder& Shields(std::int32_t kind);
    NetworkBuilder& ShieldDescription(std::u16string type, std::u16string description);
    // A landmark table called name (object ids 1, 2, ... in order).
    NetworkBuilder& LandmarkTable(std::u16string name, std::vector<LandmarkFeature> landmarks);
    // An entry of an edge source's landmark lists (kind 0: at maneuvers, 1: on the route), such as
    // {0, true, u"Landmarks", u"Name", u"Level", 30.0, host::kUnitsMeters}.
    NetworkBuilder& SourceLandmarks(std::u16string edgeSource, host::LandmarkDescription landmarks);

    // The name of the junction at a letter: the junction source gets the text field "Name" as
    // its street name (empty for the junctions left unnamed), read through the NAME attribute.
    NetworkBuilder& JunctionName(char junction, std::u16string name);
    // The height of a point of the map: the ways' shapes then carry a height per point (0 for
    // the points left out).
    NetworkBuilder& Height(char point, double z);

    // What Build writes. The builder's own changes go in here too, so a test may adjust it.
    host::NetworkDescription Description() const;

    // Writes the network into a new /vsimem/ GeoPackage and opens it.
    ComPtr<host::INetworkDataset> Build();
    // Writes Description() to a GeoPackage at path (a file or a /vsimem/ path) without opening it.
    HRESULT Write(const std::string& path) const;
    const std::string& Path() const { return m_path; }

    // Coordinates of a point of the map.
    std::pair<double, double> Point(char name) const;
    // The object id of the way through a and b (ways of one source count from 1 in Way order), 0
    // when there is none.
    std::int32_t WayOid(char a, char b) const;
    // The stretch from a to b of the way through both: its source id, object id and the
    // positions of a and b along the way (fractions). Throws std::invalid_argument when no way
    // runs there.
    struct Stretch
    {
        std::int32_t sourceId = 0;
        std::int32_t oid = 0;
        double from = 0.0;
        double to = 0.0;
    };
    Stretch StretchOf(char a, char b) const;

  private:
    struct WayEntry
    {
        std::string points;
        Tags tags;
    };
    struct SignpostEntry
    {
        std::string points;
        std::u16string exit;
        std::vector<std::u16string> destinations;
    };

    // The way containing the stretch a-b, with the positions of a and b along it.
    const WayEntry* FindStretch(char a, char b, std::int32_t* oid, double* from, double* to) const;
    std::vector<std::u16string> EdgeSources() const;
    void AddRoadSplits(host::NetworkDescription& d) const;

    std::map<char, std::pair<double, double>> m_points;
    std::vector<WayEntry> m_ways;
    std::vector<std::string> m_turns;
    std::vector<SignpostEntry> m_signposts;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_roadSplits;
    std::vector<std::pair<std::int32_t, std::u16string>> m_timeZones;
    std::string m_reference = "EPSG:3857";
    std::int32_t m_mode = host::kNetworkModeGrouped;
    std::int32_t m_nameSets = 0;
    std::int32_t m_shieldKind = 1;
    std::vector<std::pair<std::u16string, std::u16string>> m_shieldDescriptions;
    std::vector<std::pair<std::u16string, std::vector<LandmarkFeature>>> m_landmarkTables;
    std::vector<std::pair<std::u16string, host::LandmarkDescription>> m_sourceLandmarks;
    std::map<char, std::u16string> m_junctionNames;
    std::map<char, double> m_heights;
    std::string m_path;
};

// Looks up elements of an open network by the map's letters.
class NetworkLookup
{
  public:
    NetworkLookup(host::INetworkDataset* dataset, const NetworkBuilder& builder);

    // The junction at a letter; -1 when there is none.
    std::int32_t Junction(char name) const;
    // The edge from a to b (adjacent junctions) and the direction travelling from a to b; -1 when
    // there is none.
    std::int32_t Edge(char a, char b, std::int32_t* direction = nullptr) const;

  private:
    ComPtr<host::INetworkDataset> m_dataset;
    const NetworkBuilder& m_builder;
};
} // namespace rovadel::test
