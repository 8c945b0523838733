#include "core/XmlTree.h"

#include "core/CMyString.h"
#include "core/CRawDomXmlParserI.h"
#include "core/XmlDom.h"
#include "core/dirgen_xml_error.h"
#include "support/platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

namespace
{

namespace fs = std::filesystem;

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

std::optional<std::u16string> TextOf(bool found, const CMyString& text)
{
    if (!found)
        return std::nullopt;
    return std::u16string(text.GetText() != nullptr ? text.GetText() : u"");
}

// The tree's element answers what the DOM's element answers, and so do their children in order.
void ExpectSameElement(const xercesc::DOMNode* dom, const QXML::CXmlElement* tree)
{
    SCOPED_TRACE(Narrow(dom->getNodeName()));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(IsDomNodeName(dom, tree->GetName()));
    EXPECT_TRUE(IsDomNodeName(tree, dom->getNodeName()));

    CMyString domText;
    CMyString treeText;
    const bool domHasText = GetDomNodeText(dom, domText);
    EXPECT_EQ(TextOf(GetDomNodeText(tree, treeText), treeText), TextOf(domHasText, domText));

    const xercesc::DOMNamedNodeMap* const attributes = dom->getAttributes();
    const XMLSize_t count = attributes != nullptr ? attributes->getLength() : 0;
    EXPECT_EQ(tree->GetAttributeCount(), count);
    for (XMLSize_t i = 0; i < count; ++i)
    {
        const XMLCh* const name = attributes->item(i)->getNodeName();
        SCOPED_TRACE("attribute " + Narrow(name));
        CMyString domValue;
        CMyString treeValue;
        const bool domFound = GetDomAttributeText(dom, name, domValue);
        EXPECT_EQ(TextOf(GetDomAttributeText(tree, name, treeValue), treeValue),
                  TextOf(domFound, domValue));
    }
    CMyString absent;
    EXPECT_FALSE(GetDomAttributeText(tree, u"no such attribute", absent));

    xercesc::DOMElement* domChild = nullptr;
    QXML::CXmlElement* treeChild = nullptr;
    bool domMore = GetFirstChildElement(dom, domChild);
    bool treeMore = GetFirstChildElement(tree, treeChild);
    while (domMore && treeMore)
    {
        ExpectSameElement(domChild, treeChild);
        domMore = GetNextSiblingElement(domChild, domChild);
        treeMore = GetNextSiblingElement(treeChild, treeChild);
    }
    EXPECT_EQ(treeMore, domMore);
}

std::optional<dirgen_xml_error> ErrorOf(const auto& read)
{
    try
    {
        read();
    }
    catch (const dirgen_xml_error& error)
    {
        return error;
    }
    return std::nullopt;
}

// Reads path with both readers: the same tree, or the same error (texts, line and column).
void ExpectReadAsTheDomReads(const std::string& path)
{
    SCOPED_TRACE(path);
    const std::u16string wide = Wide(path);
    const std::unique_ptr<QXML::CRawDomXmlParserI> dom = CreateRawDomXmlParser();
    const std::unique_ptr<QXML::CXmlTreeReader> tree = CreateXmlTreeReader();
    xercesc::DOMDocument* domDocument = nullptr;
    QXML::CXmlElement* treeDocument = nullptr;
    const std::optional<dirgen_xml_error> domError =
        ErrorOf([&] { domDocument = dom->Parse(wide.c_str()); });
    const std::optional<dirgen_xml_error> treeError =
        ErrorOf([&] { treeDocument = tree->Parse(wide.c_str()); });
    ASSERT_EQ(treeError.has_value(), domError.has_value())
        << (domError ? domError->what() : treeError->what());
    if (domError)
    {
        EXPECT_STREQ(treeError->what(), domError->what());
        EXPECT_EQ(treeError->message(), domError->message());
        EXPECT_EQ(treeError->line(), domError->line());
        EXPECT_EQ(treeError->column(), domError->column());
        return;
    }
    ExpectSameElement(domDocument, treeDocument);
}

// Every XML file of the repository's configuration data, the reader's fixtures and the seeds of the
// configuration fuzz targets.
TEST(XmlTree, EveryConfigurationFileReadsAsTheDomReadsIt)
{
    const fs::path root(ROVADEL_SOURCE_ROOT);
    std::vector<fs::path> files;
    for (const char* folder :
         {"data/Rovadel/Directions", "tests/data/core/xml", "fuzz/corpus/directions_xml",
          "fuzz/corpus/resources_xml", "fuzz/corpus/agent_settings"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    EXPECT_GT(files.size(), 20u);
    for (const fs::path& file : files)
        ExpectReadAsTheDomReads(file.string());
}

// What the DOM builder makes of mixed content, declarations, encodings and broken documents.
TEST(XmlTree, DocumentsOfEveryShapeReadAsTheDomReadsThem)
{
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
    for (int round = 0; round < 2; ++round)
    {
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
    EXPECT_FALSE(IsDomNodeName(none, u"Directions"));
    EXPECT_FALSE(GetFirstChildElement(none, element));
    EXPECT_FALSE(GetNextSiblingElement(none, element));
    EXPECT_FALSE(GetDomNodeText(none, text));
    EXPECT_FALSE(GetDomAttributeText(none, u"id", text));
}

} // namespace
