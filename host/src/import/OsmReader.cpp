#include "import/OsmReader.h"

#include "host/import/OsmImport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <osmium/handler.hpp>
#include <osmium/io/compression.hpp>
#include <osmium/io/detail/read_write.hpp>
#include <osmium/io/file.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/relation.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/visitor.hpp>
#include <system_error>

namespace rovadel::host::osm
{
namespace
{
Tags CopyTags(const osmium::TagList& list)
{
    Tags tags;
    for (const osmium::Tag& tag : list)
        tags.emplace_back(tag.key(), tag.value());
    return tags;
}

// The coordinate attributes of the XML format, which libosmium reads with its own number parser.
constexpr std::array<std::pair<const char*, double>, 10> kCoordinateAttributes{{
    {"lon", 180.0},
    {"lat", 90.0},
    {"minlon", 180.0},
    {"minlat", 90.0},
    {"maxlon", 180.0},
    {"maxlat", 90.0},
    {"min_lon", 180.0},
    {"min_lat", 90.0},
    {"max_lon", 180.0},
    {"max_lat", 90.0},
}};

// A plain decimal number ("-122.2712", "37.8", "-.5") no larger than limit in magnitude: at most
// three digits before the point and twenty after it, no exponent, no sign but a leading minus, no
// character reference. Anything else (such as "1e70", whose exponent overflows the parser's
// arithmetic) is refused before libosmium sees it.
bool IsPlainCoordinate(std::string_view text, double limit)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    std::size_t whole = 0;
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++whole)
        value = value * 10 + (text[i] - '0');
    std::size_t fraction = 0;
    double scale = 1;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fraction)
            value += (text[i] - '0') * (scale /= 10);
    return i == text.size() && whole + fraction > 0 && whole <= 3 && fraction <= 20 &&
           value <= limit;
}

// Walks the start tags of an XML text and renames every coordinate attribute whose value is not a
// plain coordinate (its first letter becomes 'x'), so that libosmium ignores it and the node has
// no valid location. Comments, CDATA, processing instructions and declarations are passed over.
// Answers the number of attributes refused. Text that is not well-formed is left to the XML
// parser to refuse.
std::int64_t RefuseBadCoordinates(std::string& xml)
{
    std::int64_t refused = 0;
    const std::size_t n = xml.size();
    auto skipPast = [&](std::size_t from, const char* end) -> std::size_t
    {
        const std::size_t at = xml.find(end, from);
        return at == std::string::npos ? n : at + std::strlen(end);
    };
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t i = 0;
    while ((i = xml.find('<', i)) != std::string::npos)
    {
        if (xml.compare(i, 4, "<!--") == 0)
        {
            i = skipPast(i + 4, "-->");
            continue;
        }
        if (xml.compare(i, 9, "<![CDATA[") == 0)
        {
            i = skipPast(i + 9, "]]>");
            continue;
        }
        if (i + 1 < n && (xml[i + 1] == '?' || xml[i + 1] == '!' || xml[i + 1] == '/'))
        {
            i = skipPast(i + 1, ">");
            continue;
        }
        // A start tag: its name, then name="value" pairs up to '>'.
        ++i;
        while (i < n && !isSpace(xml[i]) && xml[i] != '>' && xml[i] != '/')
            ++i;
        while (i < n && xml[i] != '>')
        {
            if (isSpace(xml[i]) || xml[i] == '/')
            {
                ++i;
                continue;
            }
            const std::size_t nameStart = i;
            while (i < n && !isSpace(xml[i]) && xml[i] != '=' && xml[i] != '>')
                ++i;
            const std::string_view name(xml.data() + nameStart, i - nameStart);
            while (i < n && isSpace(xml[i]))
                ++i;
            if (i >= n || xml[i] != '=')
                break; // not well-formed: the parser says so
            ++i;
            while (i < n && isSpace(xml[i]))
                ++i;
            if (i >= n || (xml[i] != '"' && xml[i] != '\''))
                break;
            const char quote = xml[i];
            const std::size_t valueStart = ++i;
            while (i < n && xml[i] != quote)
                ++i;
            const std::string_view value(xml.data() + valueStart, i - valueStart);
            if (i < n)
                ++i;
            for (const auto& [attribute, limit] : kCoordinateAttributes)
                if (name == attribute && !IsPlainCoordinate(value, limit))
                {
                    xml[nameStart] = 'x';
                    ++refused;
                }
        }
    }
    return refused;
}

// The whole text of an XML extract, decompressed.
std::string ReadXmlText(const std::string& path, osmium::io::file_compression compression)
{
    const int fd = osmium::io::detail::open_for_reading(path);
    std::unique_ptr<osmium::io::Decompressor> decompressor =
        osmium::io::CompressionFactory::instance().create_decompressor(compression, fd);
    std::string text;
    for (std::string chunk = decompressor->read(); !chunk.empty(); chunk = decompressor->read())
        text += chunk;
    decompressor->close();
    return text;
}

class ExtractHandler : public osmium::handler::Handler
{
  public:
    ExtractHandler(OsmExtract& extract, const std::function<void(const ImportProgress&)>& progress)
        : m_extract(extract), m_progress(progress)
    {
    }

    // Every 2^16 objects read.
    void Tick()
    {
        if (m_progress && (++m_objects & 0xFFFF) == 0)
            m_progress({"reading", m_objects, false});
    }
    std::int64_t Objects() const { return m_objects; }

    void node(const osmium::Node& node)
    {
        ++m_extract.nodeCount;
        Tick();
        const osmium::Location location = node.location();
        if (!location.valid())
        {
            ++m_extract.badNodes;
            return;
        }
        // Longitude -180 is the place +180 is: one location, so one junction.
        constexpr std::int32_t kAntimeridian = 1800000000; // 180 degrees in 1e-7 degrees
        const std::int32_t x = location.x() == -kAntimeridian ? kAntimeridian : location.x();
        m_extract.nodes.push_back(NodeLocation{node.id(), RawNode{x, location.y()}});
        const char* highway = node.tags()["highway"];
        const char* ref = node.tags()["ref"];
        if (highway && ref && std::string_view(highway) == "motorway_junction")
            m_extract.junctionRefs[node.id()] = ref;
    }

    void way(const osmium::Way& way)
    {
        ++m_extract.wayCount;
        Tick();
        const Tags tags = CopyTags(way.tags());
        std::optional<WayProfile> profile = MapWay(tags, &m_skipped);
        if (!profile)
        {
            m_extract.otherWays.insert(way.id());
            if (!m_skipped.empty())
                ++m_extract.skippedHighways[m_skipped];
            return;
        }
        if (profile->pedestrianArea)
            ++m_extract.pedestrianAreas;
        RawWay raw;
        raw.id = way.id();
        raw.profile = std::move(*profile);
        for (const auto& [key, value] : tags)
            if (key == "destination" || key == "destination:ref" || key == "junction:ref")
                raw.signTags.emplace_back(key, value);
        for (const osmium::NodeRef& ref : way.nodes())
            raw.nodes.push_back(ref.ref());
        m_extract.ways.push_back(std::move(raw));
    }

    void relation(const osmium::Relation& relation)
    {
        ++m_extract.relationCount;
        Tick();
        const Tags tags = CopyTags(relation.tags());
        const RestrictionKind kind = ReadRestriction(tags);
        if (kind == RestrictionKind::None)
            return;
        RawRestriction raw;
        raw.id = relation.id();
        raw.kind = kind;
        for (const osmium::RelationMember& member : relation.members())
        {
            const char type = member.type() == osmium::item_type::node  ? 'n'
                              : member.type() == osmium::item_type::way ? 'w'
                                                                        : 'r';
            raw.members.push_back(RawMember{type, member.ref(), member.role()});
        }
        m_extract.restrictions.push_back(std::move(raw));
    }

  private:
    OsmExtract& m_extract;
    const std::function<void(const ImportProgress&)>& m_progress;
    std::int64_t m_objects = 0;
    std::string m_skipped;
};
// Orders the nodes by id where the file did not and keeps one location per id: the last one read.
// Each further read of an id is counted as a duplicate; an id read at two locations is listed in
// moved, by ascending id.
void IndexNodes(std::vector<NodeLocation>& nodes, std::int64_t& duplicates,
                std::vector<std::int64_t>& moved)
{
    const auto before = [](const NodeLocation& a, const NodeLocation& b) { return a.id < b.id; };
    const auto notAscending = [](const NodeLocation& a, const NodeLocation& b)
    { return a.id >= b.id; };
    if (std::adjacent_find(nodes.begin(), nodes.end(), notAscending) == nodes.end())
        return; // ascending ids, each once: the usual order of an extract
    std::stable_sort(nodes.begin(), nodes.end(), before);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        if (kept > 0 && nodes[kept - 1].id == nodes[i].id)
        {
            ++duplicates;
            if (nodes[kept - 1].location.Key() != nodes[i].location.Key() &&
                (moved.empty() || moved.back() != nodes[i].id))
                moved.push_back(nodes[i].id);
            nodes[kept - 1] = nodes[i];
        }
        else
            nodes[kept++] = nodes[i];
    }
    nodes.resize(kept);
}
} // namespace

bool OsmExtract::IsMoved(std::int64_t id) const
{
    return std::binary_search(movedNodes.begin(), movedNodes.end(), id);
}

const RawNode* OsmExtract::FindNode(std::int64_t id) const
{
    std::size_t last = nodes.size();
    return FindNode(id, last);
}

const RawNode* OsmExtract::FindNode(std::int64_t id, std::size_t& last) const
{
    for (const std::size_t i : {last + 1, last - 1})
        if (i < nodes.size() && nodes[i].id == id)
        {
            last = i;
            return &nodes[i].location;
        }
    const auto it = std::lower_bound(nodes.begin(), nodes.end(), id,
                                     [](const NodeLocation& n, std::int64_t v) { return n.id < v; });
    if (it == nodes.end() || it->id != id)
        return nullptr;
    last = static_cast<std::size_t>(it - nodes.begin());
    return &it->location;
}

OsmExtract ReadOsmExtract(const std::string& path,
                          const std::function<void(const ImportProgress&)>& progress)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw ImportError("the OSM extract " + path + " does not exist");
    if (!std::filesystem::is_regular_file(path, ec))
        throw ImportError("the OSM extract " + path + " is not a file");
    OsmExtract extract;
    try
    {
        const osmium::io::File file(path);
        const auto entities = osmium::osm_entity_bits::node | osmium::osm_entity_bits::way |
                              osmium::osm_entity_bits::relation;
        if (progress)
            progress({"reading", 0, false});
        ExtractHandler handler(extract, progress);
        if (file.format() == osmium::io::file_format::xml)
        {
            // The XML coordinates are checked before libosmium's number parser reads them.
            std::string xml = ReadXmlText(path, file.compression());
            extract.badCoordinates = RefuseBadCoordinates(xml);
            osmium::io::Reader reader(osmium::io::File(xml.data(), xml.size(), "osm"), entities);
            osmium::apply(reader, handler);
            reader.close();
        }
        else
        {
            osmium::io::Reader reader(file, entities);
            osmium::apply(reader, handler);
            reader.close();
        }
        IndexNodes(extract.nodes, extract.duplicateNodes, extract.movedNodes);
        if (progress)
            progress({"reading", handler.Objects(), true});
    }
    catch (const ImportError&)
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        throw ImportError("cannot read the OSM extract " + path + ": " + e.what());
    }
    return extract;
}
} // namespace rovadel::host::osm
