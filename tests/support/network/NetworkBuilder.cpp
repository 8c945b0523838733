/*
 * Turns a character map and strings of its point names into a network description, stores that as
 * a GeoPackage and opens it as a dataset. The chained setters collect entries, and Description()
 * assembles sources, classes, directions and attributes from them for Write() and Build(). Ways
 * look up their points when they are added, so the map has to come first; turns, signposts and
 * road splits are resolved against the ways only during assembly. The order of the ways decides
 * source IDs and row numbers. NetworkLookup goes the other way, from point names to the element
 * IDs of an opened dataset.
 */
#include "support/network/NetworkBuilder.h"

#include "host/geodatabase/GeoPackage.h"
#include "host/geometry/Point.h"
#include "host/network/NetworkQuery.h"
#include "host/network/NetworkStore.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace rovadel::test
{
namespace
{
using namespace rovadel::host;

// Letters and digits name points; other characters of a map are filler. The cast matters because
// the character functions are undefined for negative char values.
bool IsPoint(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Only letters become junctions. A digit is a bend that shapes a line without splitting it.
bool IsJunction(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The name parts a name field set of the builder holds, in the set's field order.
constexpr int kNamePartCount = 7;

// The field of name part part in set k.
std::u16string NamePartField(int part, std::int32_t k)
{
    // The order must match the values array in Description(), which pairs its entries with these
    // names by index. Index 2 is the street and 5 the full name, the two slots the plain Name
    // field fills.
    static const char16_t* const kParts[kNamePartCount] = {
        u"PreDir", u"PreType", u"Street", u"SufType", u"SufDir", u"FullName", u"HwyDir"};
    std::u16string field = kParts[part];
    // Set 0 has bare names and later sets append their number: the street field is Street in set 0
    // and Street1 in set 1.
    if (k > 0)
        for (char c : std::to_string(k))
            field += static_cast<char16_t>(c);
    return field;
}

// Gives text fields a width of 255 and other types 0; a field that needs another width is built by
// hand.
ClassField Field(const char16_t* name, std::int32_t type)
{
    return {name, type, type == kFieldString ? 255 : 0};
}
} // namespace

NetworkBuilder::NetworkBuilder() = default;

// Reads points off a drawing, one character per cell. Several calls add to the same set of points,
// and a name used twice throws, whether within one map or across calls.
NetworkBuilder& NetworkBuilder::Map(std::string_view map, double cellMeters)
{
    std::vector<std::string> lines;
    std::istringstream in{std::string(map)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    auto blank = [](const std::string& s)
    {
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    };
    // Blank lines around the drawing, as a raw string literal leaves them, must go because y is
    // counted from the last line. Blank lines inside the drawing stay and count as rows.
    while (!lines.empty() && blank(lines.front()))
        lines.erase(lines.begin());
    while (!lines.empty() && blank(lines.back()))
        lines.pop_back();
    for (std::size_t row = 0; row < lines.size(); ++row)
        for (std::size_t col = 0; col < lines[row].size(); ++col)
        {
            const char c = lines[row][col];
            if (!IsPoint(c))
                continue;
            if (m_points.count(c) != 0)
                throw std::invalid_argument(std::string("the map names point ") + c + " twice");
            // The bottom line is y = 0 and y grows upwards. With three lines and 100 m cells, a
            // point in column 4 of the top line lies at (400, 200).
            m_points[c] = {static_cast<double>(col) * cellMeters,
                           static_cast<double>(lines.size() - 1 - row) * cellMeters};
        }
    return *this;
}

// Records a way after checking it, so a mistyped one fails at the call that adds it. The ends must
// be letters because edges end at junctions; digits may stand only in between.
NetworkBuilder& NetworkBuilder::Way(std::string_view points, const Tags& tags)
{
    if (points.size() < 2 || !IsJunction(points.front()) || !IsJunction(points.back()))
        throw std::invalid_argument("a way runs from a letter to a letter: " + std::string(points));
    // Called for its exception alone: a point the map lacks is reported here and not during
    // assembly.
    for (char c : points)
        Point(c);
    m_ways.push_back({std::string(points), tags});
    return *this;
}

// Takes the points unchecked; Description() throws if two successive points are not joined by a
// way. This lets turns be added before their ways.
NetworkBuilder& NetworkBuilder::Turn(std::string_view points)
{
    m_turns.emplace_back(points);
    return *this;
}

// The points are matched to ways only in Description(), which also stores no more than the first
// three destinations.
NetworkBuilder& NetworkBuilder::Signpost(std::string_view points,
                                         std::u16string exit,
                                         std::vector<std::u16string> destinations)
{
    m_signposts.push_back({std::string(points), std::move(exit), std::move(destinations)});
    return *this;
}

NetworkBuilder& NetworkBuilder::LandmarkTable(std::u16string name,
                                              std::vector<LandmarkFeature> landmarks)
{
    m_landmarkTables.emplace_back(std::move(name), std::move(landmarks));
    return *this;
}

// Applied by name when the edge sources are assembled, so an entry for a source that no edge
// source matches has no effect.
NetworkBuilder& NetworkBuilder::SourceLandmarks(std::u16string edgeSource,
                                                LandmarkDescription landmarks)
{
    m_sourceLandmarks.emplace_back(std::move(edgeSource), std::move(landmarks));
    return *this;
}

// The limit of three comes from the table, which has one group of columns for the approach and
// three for branches. Whether ways run there is checked later, in AddRoadSplits().
NetworkBuilder& NetworkBuilder::RoadSplit(std::string_view approach,
                                          std::vector<std::string> branches)
{
    if (approach.size() != 2 || branches.size() > 3)
        throw std::invalid_argument("a road split is one stretch into at most three");
    m_roadSplits.emplace_back(std::string(approach), std::move(branches));
    return *this;
}

// Adds the RoadSplits table and names it in the directions. It needs the edge sources of d for
// their IDs and writes through d.directions, so both must be set before the call.
void NetworkBuilder::AddRoadSplits(NetworkDescription& d) const
{
    if (m_roadSplits.empty())
        return;
    auto classIdOf = [&](const std::u16string& source)
    {
        for (const SourceDescription& s : d.sources)
            if (s.name == source)
                return s.id;
        return 0;
    };
    const std::u16string parts[4] = {u"Edge", u"Branch0", u"Branch1", u"Branch2"};
    ClassDescription table{u"RoadSplits", 0, {}, {}};
    for (const std::u16string& part : parts)
    {
        table.fields.push_back(Field((part + u"FCID").c_str(), kFieldInteger));
        table.fields.push_back(Field((part + u"FID").c_str(), kFieldInteger));
        table.fields.push_back(Field((part + u"FrmPos").c_str(), kFieldDouble));
        table.fields.push_back(Field((part + u"ToPos").c_str(), kFieldDouble));
    }
    for (const auto& [approach, branches] : m_roadSplits)
    {
        ClassRow row;
        // Stretch 0 is the approach and stretch k the branch k - 1, in step with parts. With fewer
        // than three branches, the remaining columns get no value in the row.
        for (std::size_t k = 0; k <= branches.size(); ++k)
        {
            const std::string& stretch = k == 0 ? approach : branches[k - 1];
            std::int32_t oid = 0;
            double from = 0.0;
            double to = 0.0;
            // The size test guards the indexing: a branch not made of exactly two points is
            // reported like one that no way covers.
            const WayEntry* w =
                stretch.size() == 2 ? FindStretch(stretch[0], stretch[1], &oid, &from, &to) : nullptr;
            if (w == nullptr)
                throw std::invalid_argument("a road split runs where no way does: " + stretch);
            row.values.push_back({parts[k] + u"FCID", classIdOf(w->tags.m_source)});
            row.values.push_back({parts[k] + u"FID", oid});
            row.values.push_back({parts[k] + u"FrmPos", from});
            row.values.push_back({parts[k] + u"ToPos", to});
        }
        table.rows.push_back(row);
    }
    d.classes.push_back(table);
    d.directions->roadSplitsTable = u"RoadSplits";
}

NetworkBuilder& NetworkBuilder::TimeZone(std::int32_t index, std::u16string zoneId)
{
    m_timeZones.emplace_back(index, std::move(zoneId));
    return *this;
}

NetworkBuilder& NetworkBuilder::SpatialReference(std::string definition)
{
    m_reference = std::move(definition);
    return *this;
}

NetworkBuilder& NetworkBuilder::Mode(std::int32_t mode)
{
    m_mode = mode;
    return *this;
}

// With a count of 0 the sources use the single Name field for both street and full name instead of
// numbered sets.
NetworkBuilder& NetworkBuilder::NameSets(std::int32_t count)
{
    m_nameSets = count;
    return *this;
}

NetworkBuilder& NetworkBuilder::Shields(std::int32_t kind)
{
    m_shieldKind = kind;
    return *this;
}

// Takes effect only with shield kind 2, the kind that stores type and number in separate fields.
NetworkBuilder& NetworkBuilder::ShieldDescription(std::u16string type, std::u16string description)
{
    m_shieldDescriptions.emplace_back(std::move(type), std::move(description));
    return *this;
}

// Throws for an unknown name instead of returning a default, which the other methods rely on to
// reject misspelt points.
std::pair<double, double> NetworkBuilder::Point(char name) const
{
    auto it = m_points.find(name);
    if (it == m_points.end())
        throw std::invalid_argument(std::string("the map has no point ") + name);
    return it->second;
}

// Lists the source names in order of first use. Description() numbers them from 1 in this order
// and StretchOf() computes IDs from it, so the order must stay stable.
std::vector<std::u16string> NetworkBuilder::EdgeSources() const
{
    std::vector<std::u16string> sources;
    for (const WayEntry& w : m_ways)
        if (std::find(sources.begin(), sources.end(), w.tags.m_source) == sources.end())
            sources.push_back(w.tags.m_source);
    // Without ways there is still one edge source, so the network has an edge class, though an
    // empty one.
    if (sources.empty())
        sources.push_back(u"Streets");
    return sources;
}

// Finds the first way on which a and b are neighbouring junctions, in either direction, with bends
// between them allowed. The outputs are the way's row number within its source and the positions
// of a and b as fractions of its length. On failure it returns null and leaves the outputs
// untouched.
const NetworkBuilder::WayEntry*
NetworkBuilder::FindStretch(char a, char b, std::int32_t* oid, double* from, double* to) const
{
    // Rows are numbered from 1 separately for each source, just as Description() writes them. With
    // ways in Streets, Ferries, Streets, the third way is row 2 of Streets.
    std::map<std::u16string, std::int32_t> next;
    for (const WayEntry& w : m_ways)
    {
        const std::int32_t id = ++next[w.tags.m_source];
        const std::string& p = w.points;
        // Holds the distance from the start of the way to each of its points, bends included.
        std::vector<double> at(p.size(), 0.0);
        for (std::size_t i = 1; i < p.size(); ++i)
        {
            const auto [x0, y0] = Point(p[i - 1]);
            const auto [x1, y1] = Point(p[i]);
            at[i] = at[i - 1] + std::hypot(x1 - x0, y1 - y0);
        }
        // A way whose points all coincide has length 0; dividing by 1 then gives positions of 0
        // instead of NaN.
        const double total = at.back() > 0.0 ? at.back() : 1.0;
        for (std::size_t i = 0; i < p.size(); ++i)
        {
            if (p[i] != a && p[i] != b)
                continue;
            const char other = p[i] == a ? b : a;
            // Skips the bends to reach the next letter. In "a12b" the search from a lands on b,
            // whereas in "abc" it stops at b, so a and c are not found as a stretch.
            std::size_t j = i + 1;
            while (j < p.size() && !IsJunction(p[j]))
                ++j;
            if (j < p.size() && p[j] == other)
            {
                // The positions follow the order asked for, not that of the way. If ab is 100 m
                // and bc 300 m on "abc", asking for b, c gives 0.25 to 1, and c, b gives 1 to
                // 0.25.
                const bool forward = p[i] == a;
                *oid = id;
                *from = (forward ? at[i] : at[j]) / total;
                *to = (forward ? at[j] : at[i]) / total;
                return &w;
            }
        }
    }
    return nullptr;
}

// Answers 0 where no way joins the two points, which cannot be mistaken for a row because
// numbering starts at 1.
std::int32_t NetworkBuilder::WayOid(char a, char b) const
{
    std::int32_t oid = 0;
    double from = 0.0;
    double to = 0.0;
    return FindStretch(a, b, &oid, &from, &to) != nullptr ? oid : 0;
}

// Unlike WayOid(), throws where no way joins the points, so a caller never gets an empty stretch.
NetworkBuilder::Stretch NetworkBuilder::StretchOf(char a, char b) const
{
    Stretch s;
    const WayEntry* w = FindStretch(a, b, &s.oid, &s.from, &s.to);
    if (w == nullptr)
        throw std::invalid_argument(std::string("no way runs from ") + a + " to " + b);
    const std::vector<std::u16string> sources = EdgeSources();
    // The index in the list plus 1 equals the ID that Description() gives the source, since edge
    // sources are numbered first.
    s.sourceId = static_cast<std::int32_t>(
        std::find(sources.begin(), sources.end(), w->tags.m_source) - sources.begin() + 1);
    return s;
}

// A single named junction gives the whole junction class a Name field; the others then store an
// empty text there.
NetworkBuilder& NetworkBuilder::JunctionName(char junction, std::u16string name)
{
    m_junctionNames[junction] = std::move(name);
    return *this;
}

// A single height makes all edge classes three-dimensional, and points without one are stored at
// 0.
NetworkBuilder& NetworkBuilder::Height(char point, double z)
{
    m_heights[point] = z;
    return *this;
}

// Assembles everything anew on each call and leaves the builder unchanged. Source IDs run on from
// edges to junctions to turns, so the blocks must keep this order. Throws where a turn, signpost
// or road split does not follow the ways.
NetworkDescription NetworkBuilder::Description() const
{
    NetworkDescription d;
    d.name = u"Network";
    d.spatialReference = m_reference;
    d.mode = m_mode;
    d.timeZones = m_timeZones;

    const std::vector<std::u16string> edgeSources = EdgeSources();
    // Shared by all sources so that their IDs stay unique; edges come first, as StretchOf()
    // assumes.
    std::int32_t nextId = 1;
    for (const std::u16string& name : edgeSources)
    {
        SourceDescription s;
        s.id = nextId++;
        s.name = name;
        s.elementType = kElementEdge;
        SourceDirectionsDescription sd;
        ClassDescription c{name,
                           kGeometryPolyline,
                           {Field(u"Name", kFieldString), Field(u"RoadClass", kFieldInteger),
                            Field(u"Oneway", kFieldString), Field(u"KPH", kFieldDouble),
                            Field(u"Ref", kFieldString), Field(u"TZ", kFieldInteger)},
                           {}};
        // Street and full name both read Name here, so a way's plain name serves without any name
        // set.
        if (m_nameSets == 0)
        {
            NameFieldSet names;
            names.fields[2] = u"Name";
            names.fields[5] = u"Name";
            sd.nameSets.push_back(names);
        }
        for (std::int32_t k = 0; k < m_nameSets; ++k)
        {
            NameFieldSet names;
            for (int part = 0; part < kNamePartCount; ++part)
            {
                names.fields[part] = NamePartField(part, k);
                // Long enough for the tests of over-long values.
                c.fields.push_back({names.fields[part], kFieldString, 2048});
            }
            sd.nameSets.push_back(names);
        }
        // Kind 1 reads the whole shield from the existing Ref field. Kind 2 needs two further
        // fields, which the rows below fill under the same condition.
        if (m_shieldKind == 1)
        {
            ShieldsDescription shields;
            shields.combined = true;
            shields.combinedField = u"Ref";
            sd.shields = shields;
        }
        else if (m_shieldKind == 2)
        {
            ShieldsDescription shields;
            shields.typeField = u"ShieldType";
            shields.numberField = u"ShieldNum";
            shields.descriptions = m_shieldDescriptions;
            sd.shields = shields;
            c.fields.push_back(Field(u"ShieldType", kFieldString));
            c.fields.push_back(Field(u"ShieldNum", kFieldString));
        }
        // A first pass over the ways gathers their extra fields, because the class must know its
        // columns before any row is added. The first way to use a field fixes its type.
        for (const WayEntry& w : m_ways)
        {
            if (w.tags.m_source != name)
                continue;
            for (const auto& extra : w.tags.m_extra)
            {
                const std::u16string& field = extra.first;
                const auto& value = extra.second;
                // Evaluated before the field is added, as both tests below depend on it. An extra
                // tag named like an existing field adds neither a column nor an attribute.
                const bool known =
                    std::any_of(c.fields.begin(), c.fields.end(),
                                [&field](const ClassField& f) { return f.name == field; });
                if (!known)
                    sd.attributeFields.push_back({field, {field, u"", u""}});
                if (!known)
                    c.fields.push_back(Field(
                        field.c_str(), std::holds_alternative<std::int32_t>(value) ? kFieldInteger
                                       : std::holds_alternative<double>(value)     ? kFieldDouble
                                                                                   : kFieldString));
            }
        }
        c.hasZ = !m_heights.empty();
        for (const auto& [source, landmarks] : m_sourceLandmarks)
            if (source == name)
                sd.landmarks.push_back(landmarks);
        // Copies sd into the source, so name sets, shields, extra attributes and landmarks must be
        // complete by now.
        s.directions = sd;
        d.sources.push_back(s);

        // Writes rows in the order the ways were added. FindStretch() counts on this when it
        // derives row numbers, so sorting or skipping ways here would misdirect turns, signposts
        // and road splits.
        for (const WayEntry& w : m_ways)
        {
            if (w.tags.m_source != name)
                continue;
            ClassRow row;
            row.parts.emplace_back();
            for (char p : w.points)
                row.parts.back().push_back(Point(p));
            // The heights run parallel to the points of the part, one per point.
            if (c.hasZ)
            {
                row.heights.emplace_back();
                for (char p : w.points)
                {
                    const auto height = m_heights.find(p);
                    row.heights.back().push_back(height != m_heights.end() ? height->second : 0.0);
                }
            }
            row.values = {
                {u"Name", w.tags.m_name},
                {u"RoadClass", w.tags.m_roadClass},
                {u"Oneway", std::u16string(w.tags.m_oneway.begin(), w.tags.m_oneway.end())},
                {u"KPH", w.tags.m_speed},
                {u"Ref", w.tags.m_ref},
                {u"TZ", w.tags.m_timeZone}};
            for (std::int32_t k = 0; k < m_nameSets; ++k)
            {
                // A way with fewer name sets than the network has gets empty parts for the rest.
                const NameParts parts = static_cast<std::size_t>(k) < w.tags.m_names.size()
                                            ? w.tags.m_names[static_cast<std::size_t>(k)]
                                            : NameParts();
                const std::u16string* values[kNamePartCount] = {
                    &parts.prefixDirection, &parts.prefixType,      &parts.street,
                    &parts.suffixType,      &parts.suffixDirection, &parts.fullName,
                    &parts.highwayDirection};
                // Empty parts are left out of the row, which makes the field NULL and not an empty
                // text.
                for (int part = 0; part < kNamePartCount; ++part)
                    if (!values[part]->empty())
                        row.values.push_back({NamePartField(part, k), *values[part]});
            }
            for (const auto& extra : w.tags.m_extra)
                row.values.push_back(extra);
            if (m_shieldKind == 2)
            {
                row.values.push_back({u"ShieldType", w.tags.m_shieldType});
                row.values.push_back({u"ShieldNum", w.tags.m_shieldNumber});
            }
            c.rows.push_back(row);
        }
        d.classes.push_back(c);
    }

    SourceDescription junctions;
    junctions.id = nextId++;
    junctions.name = u"Junctions";
    junctions.elementType = kElementJunction;
    if (!m_junctionNames.empty())
    {
        SourceDirectionsDescription named;
        NameFieldSet names;
        names.fields[2] = u"Name";
        names.fields[5] = u"Name";
        named.nameSets.push_back(names);
        junctions.directions = named;
    }
    d.sources.push_back(junctions);
    ClassDescription junctionClass{
        u"Junctions", kGeometryPoint, {Field(u"Label", kFieldString)}, {}};
    if (!m_junctionNames.empty())
        junctionClass.fields.push_back(Field(u"Name", kFieldString));
    // Only letters that some way passes become junctions, each once and in order of first use. A
    // letter found on the map alone gets no row.
    std::vector<char> used;
    for (const WayEntry& w : m_ways)
        for (char p : w.points)
            if (IsJunction(p) && std::find(used.begin(), used.end(), p) == used.end())
                used.push_back(p);
    for (char p : used)
    {
        ClassRow row{{{Point(p)}}, {{u"Label", std::u16string(1, static_cast<char16_t>(p))}}};
        if (!m_junctionNames.empty())
        {
            const auto named = m_junctionNames.find(p);
            row.values.push_back({u"Name", named != m_junctionNames.end() ? named->second : u""});
        }
        junctionClass.rows.push_back(row);
    }
    d.classes.push_back(junctionClass);

    // Returns the ID of the source with that name, or 0 if there is none. It reads d.sources when
    // called, so the edge sources have to be in place.
    auto classIdOf = [&](const std::u16string& source)
    {
        for (const SourceDescription& s : d.sources)
            if (s.name == source)
                return s.id;
        return 0;
    };

    if (!m_turns.empty())
    {
        SourceDescription turns;
        turns.id = nextId++;
        turns.name = u"Turns";
        turns.elementType = kElementTurn;
        d.sources.push_back(turns);
        ClassDescription turnClass{u"Turns", kGeometryPolyline, {}, {}};
        // The longest turn decides how many column groups the class needs. A longest turn of three
        // points, such as "abc", crosses two edges and gives Edge1 and Edge2; shorter turns leave
        // the later groups without values.
        const std::size_t most =
            std::max_element(m_turns.begin(), m_turns.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); })
                ->size();
        for (std::size_t k = 1; k + 1 <= most; ++k)
        {
            const std::u16string n = u"Edge" + std::u16string(1, static_cast<char16_t>(u'0' + k));
            turnClass.fields.push_back(Field((n + u"FCID").c_str(), kFieldInteger));
            turnClass.fields.push_back(Field((n + u"FID").c_str(), kFieldInteger));
            turnClass.fields.push_back(Field((n + u"Pos").c_str(), kFieldDouble));
        }
        turnClass.fields.push_back(Field(u"Edge1Direction", kFieldInteger));
        for (const std::string& t : m_turns)
        {
            ClassRow row;
            row.parts.emplace_back();
            for (char p : t)
                row.parts.back().push_back(Point(p));
            // Each pair of successive points is one edge of the turn. Here k starts at 0, so the
            // name is formed from '1' to match the columns, which were numbered from 1.
            for (std::size_t k = 0; k + 1 < t.size(); ++k)
            {
                std::int32_t oid = 0;
                double from = 0.0;
                double to = 0.0;
                const WayEntry* w = FindStretch(t[k], t[k + 1], &oid, &from, &to);
                if (w == nullptr)
                    throw std::invalid_argument("a turn runs where no way does: " + t);
                const std::u16string n =
                    u"Edge" + std::u16string(1, static_cast<char16_t>(u'1' + k));
                row.values.push_back({n + u"FCID", classIdOf(w->tags.m_source)});
                row.values.push_back({n + u"FID", oid});
                // The middle of the stretch identifies it on a way with several junctions: a
                // stretch from 0.25 to 1 is stored as 0.625, whichever way it is travelled.
                row.values.push_back({n + u"Pos", (from + to) / 2.0});
                // The points say which way the first stretch is travelled ("aba" turns at b).
                if (k == 0)
                    row.values.push_back(
                        {u"Edge1Direction", std::int32_t{from < to ? kEdgeAlong : kEdgeAgainst}});
            }
            turnClass.rows.push_back(row);
        }
        d.classes.push_back(turnClass);
    }

    // The attribute names given here must match those of the attributes defined further down,
    // since they are linked by text.
    DirectionsDescription directions;
    directions.lengthAttribute = u"Length";
    directions.timeAttribute = u"Minutes";
    directions.roadClassAttribute = u"RoadClass";
    directions.defaultLengthUnits = kUnitsMeters;
    if (!m_signposts.empty())
    {
        directions.signpostFeatureClass = u"Signposts";
        directions.signpostStreetsTable = u"SignpostSeq";
        ClassDescription signs{
            u"Signposts", kGeometryPolyline, {Field(u"ExitName", kFieldString)}, {}};
        for (int k = 0; k < 3; ++k)
        {
            const std::u16string n(1, static_cast<char16_t>(u'0' + k));
            signs.fields.push_back(Field((u"Branch" + n).c_str(), kFieldString));
            signs.fields.push_back(Field((u"Toward" + n).c_str(), kFieldString));
        }
        ClassDescription sequence{
            u"SignpostSeq",
            0,
            {Field(u"SignpostID", kFieldInteger), Field(u"Sequence", kFieldInteger),
             Field(u"EdgeFCID", kFieldInteger), Field(u"EdgeFID", kFieldInteger),
             Field(u"EdgeFrmPos", kFieldDouble), Field(u"EdgeToPos", kFieldDouble)},
            {}};
        // Counts signposts from 1 in the order they were added, matching the order of the rows in
        // Signposts; the sequence rows refer to a sign by this number.
        std::int32_t signId = 0;
        for (const SignpostEntry& s : m_signposts)
        {
            ++signId;
            ClassRow sign;
            sign.parts.emplace_back();
            for (char p : s.points)
                sign.parts.back().push_back(Point(p));
            sign.values.push_back({u"ExitName", s.exit});
            for (std::size_t k = 0; k < s.destinations.size() && k < 3; ++k)
                sign.values.push_back(
                    {u"Toward" + std::u16string(1, static_cast<char16_t>(u'0' + k)),
                     s.destinations[k]});
            signs.rows.push_back(sign);
            // Restarts for each signpost, so its stretches are numbered from 1 along the direction
            // of its points.
            std::int32_t seq = 0;
            for (std::size_t k = 0; k + 1 < s.points.size(); ++k)
            {
                if (!IsJunction(s.points[k + 1]) && k + 2 < s.points.size())
                    continue;
                std::int32_t oid = 0;
                double from = 0.0;
                double to = 0.0;
                const WayEntry* w = FindStretch(s.points[k], s.points[k + 1], &oid, &from, &to);
                if (w == nullptr)
                    throw std::invalid_argument("a signpost runs where no way does");
                sequence.rows.push_back({{},
                                         {{u"SignpostID", signId},
                                          {u"Sequence", ++seq},
                                          {u"EdgeFCID", classIdOf(w->tags.m_source)},
                                          {u"EdgeFID", oid},
                                          {u"EdgeFrmPos", from},
                                          {u"EdgeToPos", to}}});
            }
        }
        d.classes.push_back(signs);
        d.classes.push_back(sequence);
    }
    // Has to come before the road splits, which record their table name in d.directions.
    d.directions = directions;
    AddRoadSplits(d);
    for (const auto& [name, landmarks] : m_landmarkTables)
    {
        // A class has one geometry type, so a single landmark with more than one point makes the
        // whole table a line class.
        bool lines = false;
        for (const LandmarkFeature& landmark : landmarks)
            lines = lines || landmark.shape.size() > 1;
        ClassDescription c{name,
                           lines ? kGeometryPolyline : kGeometryPoint,
                           {Field(u"Name", kFieldString), Field(u"Level", kFieldInteger)},
                           {}};
        for (const LandmarkFeature& landmark : landmarks)
        {
            ClassRow row;
            row.parts.push_back(landmark.shape);
            row.values.emplace_back(u"Name", landmark.name);
            // A landmark without a level leaves the field NULL, which stays distinct from level 0.
            if (landmark.level)
                row.values.emplace_back(u"Level", *landmark.level);
            c.rows.push_back(std::move(row));
        }
        d.classes.push_back(std::move(c));
    }

    AttributeDescription length{
        1, u"Length", kUsageCost, kDataDouble, kUnitsMeters, {}, {{0, 0, u"length", u"", 0.0}}};
    AttributeDescription minutes{
        2, u"Minutes", kUsageCost, kDataDouble, kUnitsMinutes, {}, {{0, 0, u"time", u"KPH", 50.0}}};
    AttributeDescription oneway{3,
                                u"Oneway",
                                kUsageRestriction,
                                kDataBoolean,
                                kUnitsUnknown,
                                {{u"Restriction Usage", kParameterRestrictionUsage, -1.0}},
                                {{0, 0, u"oneway", u"Oneway", 0.0}}};
    AttributeDescription roadClass{4,
                                   u"RoadClass",
                                   kUsageDescriptor,
                                   kDataInteger,
                                   kUnitsUnknown,
                                   {},
                                   {{0, 0, u"field", u"RoadClass", 0.0}}};
    // Reads the same RoadClass field as the descriptor above, so a way's road class also sets its
    // hierarchy.
    AttributeDescription hierarchy{5,
                                   u"Hierarchy",
                                   kUsageHierarchy,
                                   kDataInteger,
                                   kUnitsUnknown,
                                   {},
                                   {{0, 0, u"field", u"RoadClass", 0.0}}};
    d.attributes = {length, minutes, oneway, roadClass, hierarchy};
    // The attribute and its mention in the description belong together; without time zones the
    // network has neither, though the TZ field is still written.
    if (!m_timeZones.empty())
    {
        d.attributes.push_back({6,
                                u"TimeZoneID",
                                kUsageDescriptor,
                                kDataInteger,
                                kUnitsUnknown,
                                {},
                                {{0, 0, u"field", u"TZ", 0.0}}});
        d.timeZoneAttribute = u"TimeZoneID";
    }
    return d;
}

// Creates the file before assembling the description, so an exception from Description() can leave
// a workspace without a network behind. Failures of the store come back as the HRESULT.
HRESULT NetworkBuilder::Write(const std::string& path) const
{
    ComPtr<IWorkspace> workspace;
    HRESULT hr = CreateGeoPackageWorkspace(path, workspace.Put());
    if (FAILED(hr))
        return hr;
    return WriteNetworkDataset(workspace.Get(), Description());
}

// Writes the network to GDAL's in-memory file system and opens it from there. A failed step is
// recorded as a test failure and does not throw, so callers should check the result for null;
// exceptions from Description() still pass through.
ComPtr<INetworkDataset> NetworkBuilder::Build()
{
    // The atomic counter gives each build in the process its own path, so several networks can be
    // open at once.
    static std::atomic<int> counter{0};
    m_path = "/vsimem/rovadel_network_" + std::to_string(++counter) + ".gpkg";
    HRESULT hr = Write(m_path);
    if (FAILED(hr))
    {
        ADD_FAILURE() << "writing the network failed: " << LastNetworkError();
        return nullptr;
    }
    ComPtr<INetworkDataset> dataset;
    hr = OpenNetworkDatasetFile(m_path, dataset.Put());
    if (FAILED(hr))
        ADD_FAILURE() << "opening the network failed: " << LastNetworkError();
    return dataset;
}

NetworkLookup::NetworkLookup(INetworkDataset* dataset, const NetworkBuilder& builder)
    : m_dataset(dataset), m_builder(builder)
{
}

// Finds a junction by position, since the point names are not element IDs: it walks the IDs from 1
// to the count and answers -1 if none lies there.
std::int32_t NetworkLookup::Junction(char name) const
{
    const auto [x, y] = m_builder.Point(name);
    auto query = m_dataset.As<INetworkQuery>();
    auto geometry = m_dataset.As<INetworkElementGeometry>();
    std::int32_t count = 0;
    query->get_ElementCount(kElementJunction, &count);
    for (std::int32_t eid = 1; eid <= count; ++eid)
    {
        ComPtr<IGeometry> shape;
        if (FAILED(geometry->get_ElementGeometry(kElementJunction, eid, shape.Put())))
            continue;
        double px = 0.0;
        double py = 0.0;
        shape.As<IPoint>()->QueryCoords(&px, &py);
        // Exact comparison works because both sides stem from the same Point() result; it relies
        // on the stored coordinates coming back unchanged.
        if (px == x && py == y)
            return eid;
    }
    return -1;
}

// Answers the first edge joining the two junctions in either order, or -1. Junctions between them
// on the way split it, so a and b must be neighbours. The direction is optional and is written
// only when an edge is found.
std::int32_t NetworkLookup::Edge(char a, char b, std::int32_t* direction) const
{
    const std::int32_t ja = Junction(a);
    const std::int32_t jb = Junction(b);
    auto query = m_dataset.As<INetworkQuery>();
    ComPtr<INetworkElement> element;
    query->CreateNetworkElement(kElementEdge, element.Put());
    auto edge = element.As<INetworkEdge>();
    // These two elements are refilled for each edge, which avoids creating new ones in the loop.
    ComPtr<INetworkElement> f;
    ComPtr<INetworkElement> t;
    query->CreateNetworkElement(kElementJunction, f.Put());
    query->CreateNetworkElement(kElementJunction, t.Put());
    std::int32_t count = 0;
    query->get_ElementCount(kElementEdge, &count);
    for (std::int32_t eid = 1; eid <= count; ++eid)
    {
        // Querying along the edge fixes which end is from. If that end is a, travelling from a to
        // b runs along the edge, otherwise against it.
        query->QueryEdge(eid, kEdgeAlong, edge.Get());
        edge->QueryJunctions(f.As<INetworkJunction>().Get(), t.As<INetworkJunction>().Get());
        std::int32_t from = -1;
        std::int32_t to = -1;
        f->get_EID(&from);
        t->get_EID(&to);
        if ((from == ja && to == jb) || (from == jb && to == ja))
        {
            if (direction != nullptr)
                *direction = from == ja ? kEdgeAlong : kEdgeAgainst;
            return eid;
        }
    }
    return -1;
}
} // namespace rovadel::test
