#include "import/OsmReader.h"

#include "host/import/OsmImport.h"

#include <filesystem>
#include <osmium/handler.hpp>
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

class ExtractHandler : public osmium::handler::Handler
{
  public:
    explicit ExtractHandler(OsmExtract& extract) : m_extract(extract) {}

    void node(const osmium::Node& node)
    {
        ++m_extract.nodeCount;
        const osmium::Location location = node.location();
        if (!location.valid())
        {
            ++m_extract.badNodes;
            return;
        }
        m_extract.nodes[node.id()] = RawNode{location.x(), location.y()};
        const char* highway = node.tags()["highway"];
        const char* ref = node.tags()["ref"];
        if (highway && ref && std::string_view(highway) == "motorway_junction")
            m_extract.junctionRefs[node.id()] = ref;
    }

    void way(const osmium::Way& way)
    {
        ++m_extract.wayCount;
        const Tags tags = CopyTags(way.tags());
        std::optional<WayProfile> profile = MapWay(tags, &m_skipped);
        if (!profile)
        {
            m_extract.otherWays.insert(way.id());
            if (!m_skipped.empty())
                ++m_extract.skippedHighways[m_skipped];
            return;
        }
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
    std::string m_skipped;
};
} // namespace

OsmExtract ReadOsmExtract(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw ImportError("the OSM extract " + path + " does not exist");
    if (!std::filesystem::is_regular_file(path, ec))
        throw ImportError("the OSM extract " + path + " is not a file");
    OsmExtract extract;
    try
    {
        osmium::io::Reader reader(path, osmium::osm_entity_bits::node |
                                            osmium::osm_entity_bits::way |
                                            osmium::osm_entity_bits::relation);
        ExtractHandler handler(extract);
        osmium::apply(reader, handler);
        reader.close();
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
