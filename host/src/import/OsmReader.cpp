#include "import/OsmReader.h"

#include "host/import/OsmImport.h"
#include "import/XmlCoordinateFilter.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/io/compression.hpp>
#include <osmium/io/file.hpp>
#include <osmium/io/writer_options.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/relation.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/visitor.hpp>
#include <stdexcept>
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

// Added to a libosmium compression code, the code of the same compression followed by the
// coordinate check: the reader makes its decompressor from the file's compression alone, so the
// checked forms are registered with its factory under codes of their own.
constexpr int kCheckedCompression = 0x100;

// The refusal count of the checked decompressor the reader of this thread makes next. In the
// static TLS block (this library is loaded with dlopen, whose TLS is otherwise allocated on first
// use through __tls_get_addr): a variable of eight bytes has room in the block's reserve, and GCC
// 12's LeakSanitizer misreads a dynamic TLS block that the heap gives at 16 bytes into a page and
// fails the process as it ends.
[[gnu::tls_model("initial-exec")]] thread_local std::atomic<std::int64_t>* t_refused = nullptr;

// Binds the count for the readers made in its scope.
class CountRefusals
{
  public:
    explicit CountRefusals(std::atomic<std::int64_t>& refused) { t_refused = &refused; }
    ~CountRefusals() { t_refused = nullptr; }
    CountRefusals(const CountRefusals&) = delete;
    CountRefusals& operator=(const CountRefusals&) = delete;
};

// The decompressed text of an XML extract passed through the coordinate check as libosmium reads
// it (on its reading thread), chunk by chunk.
class CheckedXmlDecompressor final : public osmium::io::Decompressor
{
  public:
    explicit CheckedXmlDecompressor(osmium::io::Decompressor* inner)
        : m_inner(inner), m_refused(t_refused)
    {
        m_inner->set_offset_ptr(&m_offset);
    }

    std::string read() override
    {
        // An empty text means the end, so a chunk held back whole is followed by the next.
        std::string out;
        while (out.empty() && !m_finished)
        {
            const std::string chunk = m_inner->read();
            if (chunk.empty())
            {
                m_filter.Finish(out);
                m_finished = true;
            }
            else
                m_filter.Filter(chunk, out);
            set_offset(m_offset);
        }
        if (m_refused != nullptr)
            *m_refused = m_filter.Refused();
        return out;
    }

    void close() override { m_inner->close(); }

  private:
    std::unique_ptr<osmium::io::Decompressor> m_inner;
    std::atomic<std::int64_t>* m_refused;
    std::atomic<std::size_t> m_offset{0};
    XmlCoordinateFilter m_filter;
    bool m_finished = false;
};

// The compression code of the checked form of compression, registered on first use.
osmium::io::file_compression CheckedCompression(osmium::io::file_compression compression)
{
    using osmium::io::file_compression;
    static const bool registered = []
    {
        auto& factory = osmium::io::CompressionFactory::instance();
        for (const file_compression plain :
             {file_compression::none, file_compression::gzip, file_compression::bzip2})
            factory.register_compression(
                static_cast<file_compression>(kCheckedCompression + static_cast<int>(plain)),
                [](int, osmium::io::fsync) -> osmium::io::Compressor*
                { throw std::logic_error("the checked XML form is for reading only"); },
                [plain](int fd) -> osmium::io::Decompressor*
                {
                    return new CheckedXmlDecompressor(osmium::io::CompressionFactory::instance()
                                                          .create_decompressor(plain, fd)
                                                          .release());
                },
                [plain](const char* buffer, std::size_t size) -> osmium::io::Decompressor*
                {
                    return new CheckedXmlDecompressor(osmium::io::CompressionFactory::instance()
                                                          .create_decompressor(plain, buffer, size)
                                                          .release());
                });
        return true;
    }();
    (void)registered;
    return static_cast<file_compression>(kCheckedCompression + static_cast<int>(compression));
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
            // The XML coordinates are checked before libosmium's number parser reads them, as
            // the text streams in.
            osmium::io::File checked(path);
            checked.set_compression(CheckedCompression(file.compression()));
            std::atomic<std::int64_t> refused{0};
            const CountRefusals counting(refused);
            osmium::io::Reader reader(checked, entities);
            osmium::apply(reader, handler);
            reader.close();
            extract.badCoordinates = refused;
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
