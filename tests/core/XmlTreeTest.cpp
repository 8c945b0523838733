/*
 * Holds the tree reader to the DOM reader: both read the same file, and a difference in the tree
 * or in the way of failing is a test failure. The documents come from the repository's folders or
 * from tables whose rows are written to numbered temporary files, and go through
 * ExpectReadAsTheDomReads. Its answer, whether the reader's own scanner did the work, matters in
 * the tests that pin down the plain form. Two smaller tests use the reader and its helper
 * functions directly, for the life of a tree across Parse calls and for null nodes.
 */
#include "core/XmlTree.h"

#include "core/CMyString.h"
#include "core/dirgen_xml_error.h"
#include "support/core/XmlTreeDifference.h"
#include "support/platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Used for paths only; document contents go to files as raw bytes, since widening char by char
// would garble anything but ASCII.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Reads path with both readers; answers whether the tree reader read it itself.
bool ExpectReadAsTheDomReads(const std::string& path)
{
    SCOPED_TRACE(path);
    bool readItself = false;
    // EXPECT, not ASSERT: gtest's ASSERT macros need a function returning void, and the callers'
    // loops can go on to the next document after a mismatch.
    EXPECT_EQ(rovadel::test::XmlReadDifference(Wide(path), &readItself), "");
    return readItself;
}

// Every XML file of the repository's configuration data, the reader's fixtures and the seeds of the
// configuration fuzz targets.
TEST(XmlTree, EveryConfigurationFileReadsAsTheDomReadsIt)
{
    const fs::path root(ROVADEL_SOURCE_ROOT);
    std::vector<fs::path> files;
    for (const char* folder :
         {"data/Rovadel/Directions", "tests/data/core/xml", "fuzz/corpus/directions_xml",
          "fuzz/corpus/resources_xml", "fuzz/corpus/agent_settings", "fuzz/corpus/xml_tree"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    // Guards against a test that passes because hardly any file was found; a missing folder
    // already throws from the iterator.
    EXPECT_GT(files.size(), 20u);
    for (const fs::path& file : files)
    {
        // The comparison holds for all the files, but the fixtures and fuzz seeds may go to
        // Xerces-C, so the answer is checked for the shipped files alone.
        const bool readItself = ExpectReadAsTheDomReads(file.string());
        // The shipped files are read without Xerces-C.
        if (file.string().find("data/Rovadel/Directions") != std::string::npos)
        {
            EXPECT_TRUE(readItself) << file;
        }
    }
}

// The reader's own scanner reads the plain form and leaves everything else to Xerces-C; either
// way the tree is the DOM's, and a broken document fails as the DOM reader fails.
TEST(XmlTree, ThePlainFormIsReadItselfAndEverythingElseByXerces)
{
    // Builds one element with 64 attributes, n0='0' to n63='63'. That is the most the scanner
    // takes: tooMany cuts off the two closing characters, adds a 65th attribute and must go to
    // Xerces-C.
    const std::string many = [](int count)
    {
        std::string element = "<a";
        for (int i = 0; i < count; ++i)
            element += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
        return element + "/>";
    }(64);
    const std::string tooMany = many.substr(0, many.size() - 2) + " last='x'/>";
    const struct
    {
        // A std::string, as the last row holds a zero byte: its explicit length 8 counts 3 bytes
        // of start tag, the zero and 4 bytes of end tag, where a char pointer would end after 3.
        std::string document;
        // False does not mean broken: the row with a CDATA section is well-formed and merely left
        // to Xerces-C, while an element without its end tag fails in both readers. Neighbouring
        // rows mark the edges, such as the reference to 10FFFD taken and the one to 10FFFF not, or
        // the encoding spelt utf-8 taken and Utf-8 not.
        bool readItself;
    } cases[] = {
        {"<a/>", true},
        {"\n\t <a> </a>\r\n", true},
        {"<?xml version=\"1.0\"?><a/>", true},
        {"<?xml version='1.0' encoding='UTF-8' standalone='no' ?>\n<!--c--><a/><!--d-->", true},
        {"<?xml version = '1.0' encoding = \"utf-8\"?><a/>", true},
        {"\xEF\xBB\xBF<?xml version='1.0'?><a/>", true},
        {"<a>x<!--c-->y&amp;z&#65;&#x42;<b/>w</a>", true},
        {"<a><b/>after<c/>more</a>", true},
        {"<a v='  s \t\n\r\n v  ' w=\"&lt;&#x9;&#10;&#13;&quot;'\" x='\"&apos;'/>", true},
        {"<a>line\r\nbreak\rand\n&#13;</a>", true},
        {"<a>Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC \xF0\x9F\x98\x80</a>", true},
        {"<a-b.c_d9 e-f.g='1'><_x/></a-b.c_d9 >", true},
        {"<a>&gt;]]&gt;] ]> &#x10FFFD;&#x10000;</a>", true},
        {"<a>&#x10FFFF;</a>", false},
        {"<a><!----></a>", true},
        {many, true},
        {tooMany, false},
        {"<p:a/>", false},
        {"<a p:b='1'/>", false},
        {"<\xC3\xA9/>", false},
        {"<a \xC3\xA9='1'/>", false},
        {"<a><?pi?></a>", false},
        {"<?pi?><a/>", false},
        {"<a/><?pi?>", false},
        {"<a><![CDATA[x]]></a>", false},
        {"<!DOCTYPE a><a/>", false},
        {"<?xml version='1.1'?><a/>", false},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>", false},
        {"<?xml version='1.0' encoding='Utf-8'?><a/>", false},
        {"<?xml-stylesheet href='x'?><a/>", false},
        {" <?xml version='1.0'?><a/>", false},
        {"<a>\xC2\x85</a>", false},
        {"<a>\xEF\xBF\xBE</a>", false},
        {"<a>\xEF\xB7\x90</a>", false},
        {"<a>\xC0\xBC</a>", false},
        {"<a>\xED\xA0\x80</a>", false},
        {"<a>\xF4\x90\x80\x80</a>", false},
        {"<a>\xE2\x82</a>", false},
        {"<a>&#X41;</a>", false},
        {"<a>&#x;</a>", false},
        {"<a>&#xD800;</a>", false},
        {"<a>&#1114112;</a>", false},
        {"<a>&nbsp;</a>", false},
        {"<a>&lt</a>", false},
        {"<a>]]></a>", false},
        {"<a><!-- a -- b --></a>", false},
        {"<a><!-- a ---></a>", false},
        {"<a x='1' x='2'/>", false},
        {"<a x='<'/>", false},
        {"<a x=1/>", false},
        {"<a x='1'y='2'/>", false},
        {"<a></A>", false},
        {"<a><b></a></b>", false},
        {"<a/ >", false},
        {"< a/>", false},
        {"<a>", false},
        {"<a/><b/>", false},
        {"<a/>text", false},
        {"text<a/>", false},
        {"", false},
        {std::string("<a>\0</a>", 8), false},
    };
    const rovadel::test::TempFolder folder;
    int index = 0;
    for (const auto& c : cases)
    {
        const fs::path file = folder.Path() / ("plain" + std::to_string(index++) + ".xml");
        // Binary mode keeps the rows' line ends and odd bytes as written, and the temporary stream
        // closes the file before it is read.
        std::ofstream(file, std::ios::binary) << c.document;
        SCOPED_TRACE(c.document);
        EXPECT_EQ(ExpectReadAsTheDomReads(file.string()), c.readItself);
    }
}

// What the DOM builder makes of mixed content, declarations, encodings and broken documents.
TEST(XmlTree, DocumentsOfEveryShapeReadAsTheDomReadsThem)
{
    // No row says who must read it: only agreement with the DOM counts here, so the answer of
    // ExpectReadAsTheDomReads is dropped.
    const char* const documents[] = {
        // Texts: the first text child, cut by a child element, a CDATA section or an instruction
        // but not by a comment or a reference.
        "<a>x<b/>y</a>",
        "<a><b/>y<c/>z</a>",
        "<a>x<!--c-->y&amp;z&#65;<?pi d?>w</a>",
        "<a><?pi d?>after</a>",
        "<a><![CDATA[c]]>after<![CDATA[d]]>more</a>",
        "<a><![CDATA[]]></a>",
        "<a><!--only a comment--></a>",
        "<a>\n  <b>\n    <c>deep</c>\n  </b>\n  tail\n</a>",
        "<a>&lt;&gt;&amp;&apos;&quot;&#x1F600;&#xE9;</a>",
        "<a>line\r\nbreak\rand\n</a>",
        "<a><b>one</b><b>two</b><b/><b></b></a>",
        // Attributes: order, empty values, normalisation, names with colons, quotes.
        "<a z='1' y=\"2\" x=''><b p:q='n' xmlns='u' xmlns:p='v'/></a>",
        "<a v='  spaced \t\n\r value  ' w='&lt;&#x9;&#10;'/>",
        // Declarations in the internal subset: attribute defaults and normalisation by type,
        // element content (its white space is not ignorable without validation).
        "<!DOCTYPE a [<!ELEMENT a (b)*><!ATTLIST b x CDATA 'dflt' y NMTOKEN #IMPLIED"
        " z CDATA #FIXED 'fixed'>]>\n<a> <b y='  t '/> <b x='given'/> </a>",
        "<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED>]><a t='  a   b  '>x</a>",
        "<!DOCTYPE a [<!NOTATION n SYSTEM 'x'>]><a/>",
        "<!DOCTYPE a [<!ENTITY e 'text'>]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY % p 'x'>]><a/>",
        "<!DOCTYPE a SYSTEM 'outside.dtd'><a>x&fromdtd;y</a>",
        // Around the root element.
        "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<?pi before?><!--c--><a>r</a>"
        "<!--after--><?pi after?>\n",
        "\xEF\xBB\xBF<a>with a byte order mark</a>",
        "<?xml version='1.0' encoding='ISO-8859-1'?><a n='\xE9'>\xFC</a>",
        "<?xml version='1.1'?><a>\xC2\x85x</a>",
        "<?xml version='1.5'?><a/>",
        "<?xml version='1.5'?><a>&</a>",
        "<?xml version='2.0'?><a/>",
        // Broken documents.
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a/><b/>",
        "text",
        "<a x='1' x='2'/>",
        "<a>&undefined;</a>",
        "<a>\xFF\xFE</a>",
        "<a>]]></a>",
        "<a><!-- -- --></a>",
        "<a x='<'/>",
        "<?xml version='1.0' encoding='no-such-encoding'?><a/>",
        "<a>&#0;</a>",
        "<a>\x01</a>",
    };
    const rovadel::test::TempFolder folder;
    // Lies beside the documents because the relative system identifier in one row is resolved
    // against that document's own location. It gives the entity fromdtd the value D.
    std::ofstream(folder.Path() / "outside.dtd", std::ios::binary) << "<!ENTITY fromdtd 'D'>";
    int index = 0;
    for (const char* document : documents)
    {
        const fs::path file = folder.Path() / ("document" + std::to_string(index++) + ".xml");
        std::ofstream(file, std::ios::binary) << document;
        ExpectReadAsTheDomReads(file.string());
    }
}

TEST(XmlTree, UnreadablePathsFailAsTheDomFails)
{
    const rovadel::test::TempFolder folder;
    // A folder, an empty device, a URL and an empty string are tried beside a missing file, as
    // each can fail at a different point of opening or reading. The test asks for the same outcome
    // as the DOM's, not for a particular error.
    for (const std::string& path :
         {(folder.Path() / "missing.xml").string(), folder.Path().string(),
          std::string("/dev/null"), std::string("http://127.0.0.1:9/directions.xml"),
          std::string()})
        ExpectReadAsTheDomReads(path);
}

TEST(XmlTree, ATreeLivesUntilTheNextParseAndTheReaderRecoversAfterAnError)
{
    const rovadel::test::TempFolder folder;
    const fs::path good = folder.Path() / "good.xml";
    const fs::path bad = folder.Path() / "bad.xml";
    std::ofstream(good, std::ios::binary)
        << "<Directions><Settings id='s'>t</Settings></Directions>";
    std::ofstream(bad, std::ios::binary) << "<Directions><Settings>";
    const std::unique_ptr<QXML::CXmlTreeReader> reader = CreateXmlTreeReader();
    // The second round proves the recovery: it parses the good file with the reader that has just
    // thrown.
    for (int round = 0; round < 2; ++round)
    {
        // The nodes belong to the reader's current tree, so they must be used before the bad file
        // is parsed below.
        QXML::CXmlElement* const document = reader->Parse(Wide(good.string()).c_str());
        QXML::CXmlElement* root = nullptr;
        QXML::CXmlElement* settings = nullptr;
        ASSERT_TRUE(GetFirstChildElement(document, root));
        ASSERT_TRUE(GetFirstChildElement(root, settings));
        CMyString text;
        ASSERT_TRUE(GetDomAttributeText(settings, u"id", text));
        EXPECT_EQ(std::u16string(text.GetText()), u"s");
        EXPECT_THROW(reader->Parse(Wide(bad.string()).c_str()), dirgen_xml_error);
    }
}

TEST(XmlTree, NullNodesAnswerFalse)
{
    QXML::CXmlElement* element = nullptr;
    const QXML::CXmlElement* none = nullptr;
    CMyString text;
    // Callers can chain lookups without testing each node first, as a null one gives false instead
    // of being dereferenced.
    EXPECT_FALSE(IsDomNodeName(none, u"Directions"));
    EXPECT_FALSE(GetFirstChildElement(none, element));
    EXPECT_FALSE(GetNextSiblingElement(none, element));
    EXPECT_FALSE(GetDomNodeText(none, text));
    EXPECT_FALSE(GetDomAttributeText(none, u"id", text));
}

} // namespace
