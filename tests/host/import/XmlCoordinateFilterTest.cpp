// The coordinate check of XML extracts, made on the text as it streams in: whatever the chunks,
// the text passed on is the one the whole text gives, and a long comment goes on in pieces that
// the XML parser need not hold whole. The check used to need the whole decompressed text in
// memory, so a 1 MB .osm.gz holding a 1 GB comment took 2.5 GB.

#include "import/XmlCoordinateFilter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::host::osm
{
namespace
{
struct Filtered
{
    std::string text;
    std::int64_t refused = 0;
};

// The text through a filter in chunks of the given sizes (the last size repeats to the end).
Filtered FilterInChunks(std::string_view text, const std::vector<std::size_t>& sizes)
{
    XmlCoordinateFilter filter;
    Filtered out;
    std::size_t at = 0;
    for (std::size_t k = 0; at < text.size(); ++k)
    {
        const std::size_t size = std::max<std::size_t>(1, sizes[std::min(k, sizes.size() - 1)]);
        filter.Filter(text.substr(at, size), out.text);
        at += size;
    }
    filter.Finish(out.text);
    out.refused = filter.Refused();
    return out;
}

TEST(XmlCoordinateFilter, RefusesTheSameAttributesWhereverTheChunksEnd)
{
    struct Case
    {
        const char* what;
        std::string_view text;
        std::string_view expected;
        std::int64_t refused;
    };
    const Case cases[] = {
        {"plain coordinates pass", R"(<node id="1" lat="50.1" lon='-10.25'/>)",
         R"(<node id="1" lat="50.1" lon='-10.25'/>)", 0},
        {"an exponent and a value beyond range",
         R"(<node id="1" lat="1e70" lon="200"/><node lon="1.0"/>)",
         R"(<node id="1" xat="1e70" xon="200"/><node lon="1.0"/>)", 2},
        {"blanks around the equals sign", "<node lat \n = \t'9e99'/>", "<node xat \n = \t'9e99'/>",
         1},
        {"the bounds' names", R"(<bounds minlat="-91" maxlon="180" min_lon="x" max_lat="90"/>)",
         R"(<bounds xinlat="-91" maxlon="180" xin_lon="x" max_lat="90"/>)", 2},
        {"a value too long to be plain", "<node lat=\"1.000000000000000000000000000001\"/>",
         "<node xat=\"1.000000000000000000000000000001\"/>", 1},
        {"a character reference", R"(<node lon="1&#101;70"/>)", R"(<node xon="1&#101;70"/>)", 1},
        {"other names and values are left alone",
         R"(<tag k="lat" v="1e70 lat='1e70' > <node lat='1e70'"/><latitude lat2="1e70" xlat="x"/>)",
         R"(<tag k="lat" v="1e70 lat='1e70' > <node lat='1e70'"/><latitude lat2="1e70" xlat="x"/>)",
         0},
        {"comments, CDATA, instructions and declarations are passed over",
         "<?xml version=\"1.0\"?><!DOCTYPE osm><!-- <node lat=\"1e70\"/> --><![CDATA[<node "
         "lat=\"1e70\"/>]]></node lat=\"1e70\"><?pi lat=\"1e70\"?><node lat=\"1e70\"/>",
         "<?xml version=\"1.0\"?><!DOCTYPE osm><!-- <node lat=\"1e70\"/> --><![CDATA[<node "
         "lat=\"1e70\"/>]]></node lat=\"1e70\"><?pi lat=\"1e70\"?><node xat=\"1e70\"/>",
         1},
        {"a comment closed after a run of dashes", "<!-- a - b -- c ---><node lat=\"1e70\"/>",
         "<!-- a - b -- c ---><node xat=\"1e70\"/>", 1},
        {"text that is not well-formed is left to the parser",
         "<node lat lon=\"1e70\"/><node lat=1e70/><node lat=\"1e70",
         "<node lat lon=\"1e70\"/><node lat=1e70/><node lat=\"1e70", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Filtered whole = FilterInChunks(c.text, {c.text.size()});
        EXPECT_EQ(whole.text, c.expected);
        EXPECT_EQ(whole.refused, c.refused);
        for (std::size_t cut = 1; cut < c.text.size(); ++cut)
        {
            const Filtered split = FilterInChunks(c.text, {cut, c.text.size()});
            ASSERT_EQ(split.text, whole.text) << "cut at " << cut;
            ASSERT_EQ(split.refused, whole.refused) << "cut at " << cut;
        }
        const Filtered bytes = FilterInChunks(c.text, {1});
        EXPECT_EQ(bytes.text, whole.text);
        EXPECT_EQ(bytes.refused, whole.refused);
    }
}

// The comments of the output, each without its "<!--" and "-->".
std::vector<std::string_view> Comments(std::string_view text)
{
    std::vector<std::string_view> comments;
    for (std::size_t at = text.find("<!--"); at != std::string_view::npos;
         at = text.find("<!--", at))
    {
        const std::size_t end = text.find("-->", at + 4);
        if (end == std::string_view::npos)
            break;
        comments.push_back(text.substr(at + 4, end - at - 4));
        at = end + 3;
    }
    return comments;
}

TEST(XmlCoordinateFilter, LongCommentGoesOnInShortOnesWithEveryCharacterAndLineBreak)
{
    // Single dashes in every position around a cut, line breaks, and a tag the comment hides.
    std::string body;
    while (body.size() < 5 * XmlCoordinateFilter::kCommentPiece)
        body += "a-b\n<node lat=\"1e70\"/>-x-";
    body += '.';
    const std::string text = "<osm><!--" + body + "--><node lat=\"1e70\"/></osm>\n";
    for (const std::size_t chunk : {std::size_t{7}, std::size_t{4096}, text.size()})
    {
        SCOPED_TRACE(chunk);
        const Filtered out = FilterInChunks(text, {chunk});
        EXPECT_EQ(out.refused, 1);
        EXPECT_NE(out.text.find("--><node xat=\"1e70\"/></osm>\n"), std::string::npos);
        const std::vector<std::string_view> comments = Comments(out.text);
        ASSERT_GE(comments.size(), 5u);
        std::string joined;
        for (const std::string_view comment : comments)
        {
            EXPECT_LE(comment.size(), XmlCoordinateFilter::kCommentPiece + 2);
            // A cut makes no "--" inside a comment and no '-' before its end.
            EXPECT_EQ(comment.find("--"), std::string_view::npos);
            EXPECT_NE(comment.back(), '-');
            joined += comment;
        }
        EXPECT_EQ(joined, body);
    }
}
} // namespace
} // namespace rovadel::host::osm
