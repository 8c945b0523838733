/*
 * Builds a small road network from a text drawing and writes it as OSM XML. The constructor turns
 * letters and digits into nodes in metres; Way, NodeTags and Restriction then add to the members
 * and return the object for chaining. WriteOsm numbers the nodes and ways, resolves the
 * restrictions against the ways and writes the file. Meters and At turn a place text into
 * coordinates, and WriteOsm uses At for its nodes, so places asked for by a test and the written
 * nodes share one projection.
 */
#include "support/import/DrawnExtract.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace rovadel::test
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
// The length of one degree of arc on a sphere of radius 6371008.8 m, about 111195 m.
constexpr double kMetersPerDegree = 6371008.8 * kPi / 180.0;
constexpr double kOriginLon = 10.0;
constexpr double kOriginLat = 50.0;

// Works character by character in one pass, so the "&" of an entity just written is not escaped
// again. The apostrophe matters most here, because WriteOsm puts attribute values between
// apostrophes.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string_view Trim(std::string_view text)
{
    // isspace is undefined for negative values, which a plain char can have for non-ASCII bytes,
    // hence the cast.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}
} // namespace

DrawnExtract::DrawnExtract(std::string_view map, double cellMeters)
{
    // These are views into map and live only inside the constructor; only the node positions are
    // kept.
    std::vector<std::string_view> lines;
    // The "<=" lets a map that ends in a newline give one last empty line: "a\n" splits into "a"
    // and "". The loop ends at the break.
    for (std::size_t start = 0; start <= map.size();)
    {
        const std::size_t end = map.find('\n', start);
        lines.push_back(map.substr(start, end == std::string_view::npos ? map.size() - start
                                                                        : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // Blank lines before and after the drawing do not count.
    while (!lines.empty() && Trim(lines.front()).empty())
        lines.erase(lines.begin());
    // The last line left is y = 0, so blank lines kept at the end would move the nodes north.
    while (!lines.empty() && Trim(lines.back()).empty())
        lines.pop_back();
    for (std::size_t row = 0; row < lines.size(); ++row)
        for (std::size_t column = 0; column < lines[row].size(); ++column)
        {
            const char c = lines[row][column];
            // Characters such as "-" and "|" only help the reader; nodes are joined by Way alone.
            if (!std::isalnum(static_cast<unsigned char>(c)))
                continue;
            if (m_nodes.count(c) != 0)
                throw std::invalid_argument(std::string("the map has the node ") + c + " twice");
            // The column counts from the start of the line, indentation included. With 10 m cells,
            // a node at column 4 on the first of three lines lies at 40 m east and 20 m north.
            m_nodes[c] = {static_cast<double>(column) * cellMeters,
                          static_cast<double>(lines.size() - 1 - row) * cellMeters};
        }
}

std::vector<std::pair<std::string, std::string>> DrawnExtract::ParseTags(std::string_view tags)
{
    std::vector<std::pair<std::string, std::string>> parsed;
    while (!tags.empty())
    {
        const std::size_t end = tags.find(';');
        const std::string_view pair = Trim(tags.substr(0, end));
        tags = end == std::string_view::npos ? std::string_view() : tags.substr(end + 1);
        // Empty pieces are skipped, so a trailing ";" or a doubled one does no harm.
        if (pair.empty())
            continue;
        // Splits at the first "=", so "a=b=c" gives the key "a" and the value "b=c".
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            throw std::invalid_argument("a tag without '=': " + std::string(pair));
        parsed.emplace_back(std::string(Trim(pair.substr(0, equals))),
                            std::string(Trim(pair.substr(equals + 1))));
    }
    return parsed;
}

const std::pair<double, double>& DrawnExtract::Node(char name) const
{
    const auto found = m_nodes.find(name);
    if (found == m_nodes.end())
        throw std::invalid_argument(std::string("the map has no node ") + name);
    return found->second;
}

DrawnExtract& DrawnExtract::Way(std::string_view nodes, std::string_view tags)
{
    // Called only for its exception: an unknown node is refused before the way is stored.
    for (const char c : nodes)
        Node(c);
    m_ways.push_back({std::string(nodes), ParseTags(tags)});
    return *this;
}

DrawnExtract& DrawnExtract::NodeTags(char node, std::string_view tags)
{
    Node(node);
    // Tags are appended, so a second call for the same node adds to the first, and repeated keys
    // are all written.
    for (auto& tag : ParseTags(tags))
        m_nodeTags[node].push_back(std::move(tag));
    return *this;
}

DrawnExtract& DrawnExtract::Restriction(std::string_view from,
                                        char via,
                                        std::string_view to,
                                        std::string_view restriction)
{
    // Nothing is checked yet, so a restriction may be added before its ways. A pair that no way
    // holds throws in WriteOsm.
    m_restrictions.push_back({std::string(from), via, std::string(to), std::string(restriction)});
    return *this;
}

std::size_t DrawnExtract::WayOf(std::string_view pair) const
{
    // The first way added wins when several hold the pair, and the direction does not matter: "ba"
    // finds the way "abc". The pair must have at least two characters, as both are read without a
    // check.
    for (std::size_t w = 0; w < m_ways.size(); ++w)
    {
        const std::string& n = m_ways[w].nodes;
        for (std::size_t k = 0; k + 1 < n.size(); ++k)
            if ((n[k] == pair[0] && n[k + 1] == pair[1]) ||
                (n[k] == pair[1] && n[k + 1] == pair[0]))
                return w;
    }
    throw std::invalid_argument("no way holds " + std::string(pair));
}

std::string DrawnExtract::WriteOsm(const std::filesystem::path& file) const
{
    std::ofstream out(file);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
    std::map<char, int> ids;
    for (const auto& [name, at] : m_nodes)
    {
        // The right side is evaluated before ids[name] inserts its entry, so the first node gets
        // 1. Ids follow the character order of the map.
        ids[name] = static_cast<int>(ids.size()) + 1;
        const host::osm::StopPoint p = At(std::string(1, name));
        char text[160];
        // Nine decimals of a degree are about 0.1 mm, so the grid survives the text form.
        std::snprintf(text, sizeof text, "  <node id='%d' version='1' lat='%.9f' lon='%.9f'",
                      ids[name], p.y, p.x);
        out << text;
        const auto tags = m_nodeTags.find(name);
        if (tags == m_nodeTags.end())
        {
            out << "/>\n";
            continue;
        }
        out << ">\n";
        for (const auto& [k, v] : tags->second)
            out << "    <tag k='" << Escaped(k) << "' v='" << Escaped(v) << "'/>\n";
        out << "  </node>\n";
    }
    const int firstWay = 1000;
    for (std::size_t w = 0; w < m_ways.size(); ++w)
    {
        // The id is 1000 plus the index in m_ways, the same sum the restrictions below use with
        // WayOf; the way with index 2 is 1002.
        out << "  <way id='" << firstWay + static_cast<int>(w) << "' version='1'>\n";
        for (const char n : m_ways[w].nodes)
            out << "    <nd ref='" << ids.at(n) << "'/>\n";
        for (const auto& [k, v] : m_ways[w].tags)
            out << "    <tag k='" << Escaped(k) << "' v='" << Escaped(v) << "'/>\n";
        out << "  </way>\n";
    }
    int relation = 5000;
    for (const SRestriction& r : m_restrictions)
    {
        out << "  <relation id='" << ++relation << "' version='1'>\n"
            << "    <member type='way' ref='" << firstWay + static_cast<int>(WayOf(r.from))
            << "' role='from'/>\n"
            << "    <member type='node' ref='" << ids.at(r.via) << "' role='via'/>\n"
            << "    <member type='way' ref='" << firstWay + static_cast<int>(WayOf(r.to))
            << "' role='to'/>\n"
            << "    <tag k='type' v='restriction'/>\n"
            << "    <tag k='restriction' v='" << Escaped(r.restriction) << "'/>\n"
            << "  </relation>\n";
    }
    out << "</osm>\n";
    // Closing flushes the buffer, so the test after it also catches errors that show up only in
    // the last write.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

std::pair<double, double> DrawnExtract::Meters(std::string_view where) const
{
    if (where.empty())
        throw std::invalid_argument("an empty place");
    const auto& p = Node(where[0]);
    if (where.size() == 1)
        return p;
    // The two nodes need not be joined by a way; the place lies on the straight line between them.
    const auto& q = Node(where[1]);
    double fraction = 0.5;
    if (where.size() > 2)
    {
        if (where[2] != ':')
            throw std::invalid_argument("a place is a node, two nodes, or two nodes:fraction");
        fraction = std::stod(std::string(where.substr(3)));
    }
    // With a at 40 m and b at 80 m east, "ab:0.25" gives 40 + 0.25 * 40 = 50 m. The fraction is
    // not limited to 0 to 1, so other values lie beyond the nodes.
    return {p.first + fraction * (q.first - p.first), p.second + fraction * (q.second - p.second)};
}

host::osm::StopPoint DrawnExtract::At(std::string_view where) const
{
    const auto [east, north] = Meters(where);
    // A degree of longitude shrinks with the cosine of the latitude, to about 71475 m at 50
    // degrees. The origin's latitude is used for all rows, so nodes in one column share one
    // longitude.
    return {kOriginLon + east / (kMetersPerDegree * std::cos(kOriginLat * kPi / 180.0)),
            kOriginLat + north / kMetersPerDegree};
}
} // namespace rovadel::test
