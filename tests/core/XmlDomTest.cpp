/*
 * Checks the XML reader and the DOM helper functions against fixture files and against small
 * documents written on the spot. Every fixture test gets a new parser from SetUp. Tests of good
 * input parse a file, walk down by element name with Child, and compare the attribute or node text
 * the helpers return. Tests of bad input go through ParseError, which turns the thrown error into
 * a value whose message, line and column can be compared. The last tests call the text conversions
 * and null-node cases directly, without a parser.
 */
#include "core/XmlDom.h"

#include "core/CMyString.h"
#include "core/CRawDomXmlParserI.h"
#include "core/dirgen_xml_error.h"
#include "support/platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace
{

namespace fs = std::filesystem;

// Widens char by char, so the input must be ASCII. Where char is signed, a byte such as 0xC3 would
// become 0xFFC3 instead of part of a decoded character.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string DataPath(const char* name) { return std::string(ROVADEL_XML_TEST_DATA) + "/" + name; }

// Copies the characters out, so that a comparison looks at the text and not at pointers.
std::u16string ToText(const CMyString& text) { return std::u16string(text.GetText()); }

// Catches the reader's error so that a test can look at it.
dirgen_xml_error ParseError(QXML::CRawDomXmlParserI& parser, const std::u16string& path)
{
    try
    {
        parser.Parse(path.c_str());
    }
    catch (const dirgen_xml_error& error)
    {
        // Returned by value, because the caught object ends with the handler.
        return error;
    }
    // ADD_FAILURE records the failure without returning, which a function with a result needs: the
    // fatal ASSERT macros work only in functions returning void. The empty error then goes back to
    // the caller.
    ADD_FAILURE() << "no dirgen_xml_error";
    return dirgen_xml_error(u"", u"");
}

// Gives the first direct child with exactly this name, or null. A null node also gives null, so
// calls can be nested and checked once at the end.
xercesc::DOMElement* Child(const xercesc::DOMNode* node, const char16_t* name)
{
    xercesc::DOMElement* child = nullptr;
    // child is both the element to continue from and the place for the next one; when the walk
    // ends it is null.
    for (bool found = GetFirstChildElement(node, child); found;
         found = GetNextSiblingElement(child, child))
        if (IsDomNodeName(child, name))
            return child;
    return nullptr;
}

class XmlDom : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Xerces must be initialized before a parser is made. A fatal failure here keeps the test
        // body from running with a null m_parser.
        ASSERT_TRUE(IsXercesInitialized());
        m_parser = CreateRawDomXmlParser();
        ASSERT_NE(m_parser, nullptr);
    }

    // The Settings element of the reading fixture.
    xercesc::DOMElement* Settings()
    {
        xercesc::DOMDocument* const document =
            m_parser->Parse(Wide(DataPath("elements.xml")).c_str());
        xercesc::DOMElement* const root = Child(document, u"Directions");
        return root != nullptr ? Child(root, u"Settings") : nullptr;
    }

    std::unique_ptr<QXML::CRawDomXmlParserI> m_parser;
};

TEST_F(XmlDom, MissingFileGivesFileNotFoundWithThePath)
{
    const std::u16string path = Wide(DataPath("no-such-file.xml"));
    const dirgen_xml_error error = ParseError(*m_parser, path);
    // what() carries the fixed kind of error, and message() the path exactly as it was passed in.
    EXPECT_STREQ(error.what(), "File not found");
    EXPECT_EQ(error.message(), path);
}

TEST_F(XmlDom, UrlPathIsReadAsLocalFileNotFetched)
{
    // The whole text is taken as a path on disk, where no such file exists, so the answer is the
    // same as for any missing file.
    const dirgen_xml_error error = ParseError(*m_parser, u"http://127.0.0.1:9/directions.xml");
    EXPECT_STREQ(error.what(), "File not found");
}

TEST_F(XmlDom, FolderGivesFileNotFound)
{
    // A folder exists but is no regular file, so an existence test alone would not be enough to
    // give this answer.
    const dirgen_xml_error error = ParseError(*m_parser, Wide(ROVADEL_XML_TEST_DATA));
    EXPECT_STREQ(error.what(), "File not found");
}

TEST_F(XmlDom, DeviceIsNotReadAndGivesFileNotFound)
{
    // /dev/null stands for any device or pipe: reading /dev/zero or a FIFO would never end.
    const dirgen_xml_error error = ParseError(*m_parser, u"/dev/null");
    EXPECT_STREQ(error.what(), "File not found");
    EXPECT_EQ(error.message(), u"/dev/null");
}

TEST_F(XmlDom, TruncatedFileIsReportedWithItsLocationNotReadInPart)
{
    const std::u16string path = Wide(DataPath("truncated.xml"));
    const dirgen_xml_error error = ParseError(*m_parser, path);
    // The file ends inside the attribute value of line 4, after 16 characters.
    EXPECT_EQ(error.line(), 4u);
    // Columns count from 1, so the position after 16 characters is 17. For a document with a known
    // position, what() is the path, line and column joined by colons, and message() holds the
    // description.
    EXPECT_EQ(error.column(), 17u);
    EXPECT_EQ(std::string(error.what()), DataPath("truncated.xml") + ":4:17");
    EXPECT_FALSE(error.message().empty());
}

TEST_F(XmlDom, MalformedDocumentsAreReportedWithTheirLocation)
{
    struct Case
    {
        const char* name;
        const char* content;
        std::uint64_t line;
    };
    const Case cases[] = {
        {"empty file", "", 1},
        {"unclosed elements", "<Directions>\n  <Settings>\n", 3},
        {"mismatched end tag", "<Directions>\n<Settings></Style>\n</Directions>\n", 2},
        {"second root", "<Directions/>\n<Directions/>\n", 2},
        {"bad attribute quoting", "<Directions>\n<Style id=x/>\n</Directions>\n", 2},
        {"undefined entity", "<Directions>\n&nowhere;\n</Directions>\n", 2},
    };
    // A folder of its own: test runs that share the machine each write their own file.
    const rovadel::test::TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.Path() / "directions.xml";
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before Parse opens the file. Truncating replaces the previous case's text, and binary
        // mode keeps each newline as one byte.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        const dirgen_xml_error error = ParseError(*m_parser, Wide(file.string()));
        EXPECT_EQ(error.line(), c.line);
        // Only the line is fixed per case; for the column it is enough that one was reported.
        EXPECT_GT(error.column(), 0u);
        // rfind with position 0 can match only at the start, so a result of 0 means that what()
        // begins with the path and line.
        EXPECT_EQ(
            std::string(error.what()).rfind(file.string() + ":" + std::to_string(c.line) + ":", 0),
            0u)
            << error.what();
    }
}

TEST_F(XmlDom, ReaderRecoversAfterAMalformedFile)
{
    // The same parser object is used for both files, so an error state left over from the first
    // would spoil the second parse.
    ParseError(*m_parser, Wide(DataPath("truncated.xml")));
    EXPECT_NE(Settings(), nullptr);
}

TEST_F(XmlDom, AttributeWrittenEmptyIsPresentAndMissingIsAbsent)
{
    xercesc::DOMElement* const settings = Settings();
    ASSERT_NE(settings, nullptr);
    // The starting text makes the outcomes distinct: an attribute written empty replaces it with
    // "", a missing one leaves it alone. DOM's plain attribute getter returns an empty string for
    // both, so the boolean result is what tells them apart.
    CMyString text(u"unchanged");
    EXPECT_TRUE(GetDomAttributeText(settings, u"empty", text));
    EXPECT_EQ(ToText(text), u"");
    EXPECT_TRUE(GetDomAttributeText(settings, u"present", text));
    EXPECT_EQ(ToText(text), u"yes");

    text = u"unchanged";
    EXPECT_FALSE(GetDomAttributeText(settings, u"missing", text));
    // Differs from the existing "present" only in case, so it counts as missing.
    EXPECT_FALSE(GetDomAttributeText(settings, u"Present", text));
    EXPECT_EQ(ToText(text), u"unchanged");
}

TEST_F(XmlDom, NamesCompareExactly)
{
    xercesc::DOMElement* const settings = Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(IsDomNodeName(settings, u"Settings"));
    EXPECT_FALSE(IsDomNodeName(settings, u"settings"));
    EXPECT_FALSE(IsDomNodeName(settings, u"SETTINGS"));
    // A prefix of the real name must not match either.
    EXPECT_FALSE(IsDomNodeName(settings, u"Setting"));
    // The lower-case twin is a different element.
    xercesc::DOMElement* const twin = Child(settings, u"settings");
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(twin, settings);
}

TEST_F(XmlDom, ElementWalkSkipsTextAndComments)
{
    xercesc::DOMElement* const settings = Settings();
    ASSERT_NE(settings, nullptr);
    // The child elements in document order. Text and comments lie between them and must not appear
    // in the walk.
    const char16_t* const expected[] = {u"settings",          u"Plain",       u"AroundComment",
                                        u"AroundEntity",      u"AroundCData", u"OnlyCData",
                                        u"AroundInstruction", u"Empty",       u"Wide"};
    xercesc::DOMElement* child = nullptr;
    std::size_t index = 0;
    for (bool found = GetFirstChildElement(settings, child); found;
         found = GetNextSiblingElement(child, child), ++index)
    {
        // Fatal, so that an extra element cannot cause a read past the end of expected. Too few
        // elements are caught by the count after the loop.
        ASSERT_LT(index, std::size(expected));
        EXPECT_TRUE(IsDomNodeName(child, expected[index])) << index;
    }
    EXPECT_EQ(index, std::size(expected));
    EXPECT_EQ(child, nullptr);

    // Starts non-null to show that a failed search clears the out pointer, unlike the attribute
    // reader, which leaves its text alone.
    xercesc::DOMElement* none = settings;
    EXPECT_FALSE(GetFirstChildElement(Child(settings, u"Empty"), none));
    EXPECT_EQ(none, nullptr);
}

// What Xerces-C 3.2 builds: a comment (no comment nodes are made) and an entity reference (no
// reference nodes are made) leave one text node with the text on both sides joined; a CDATA
// section or a processing instruction splits the text, and only the part before it is read.
TEST_F(XmlDom, ElementTextIsTheFirstTextNodeAsXercesBuildsIt)
{
    xercesc::DOMElement* const settings = Settings();
    ASSERT_NE(settings, nullptr);
    struct Case
    {
        const char16_t* element;
        bool found;
        std::u16string text;
    };
    // In AroundCData only the "x" before the section is read. OnlyCData has no plain text node at
    // all, so it gives false, just like an empty element.
    const Case cases[] = {
        {u"Plain", true, u"first"},
        {u"AroundComment", true, u"xy"},
        {u"AroundEntity", true, u"x&y"},
        {u"AroundCData", true, u"x"},
        {u"OnlyCData", false, u""},
        {u"AroundInstruction", true, u"x"},
        {u"Empty", false, u""},
        {u"Wide", true,
         u"Gr\u00FC\u00DF"
         u"e"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(
            std::string(c.element, c.element + std::char_traits<char16_t>::length(c.element)));
        xercesc::DOMElement* const element = Child(settings, c.element);
        ASSERT_NE(element, nullptr);
        // A new, empty text for each case, so the cases that find nothing also check that nothing
        // was written.
        CMyString text;
        EXPECT_EQ(GetDomNodeText(element, text), c.found);
        EXPECT_EQ(ToText(text), c.text);
    }
}

TEST_F(XmlDom, CharacterReferencesBecomeUtf16)
{
    xercesc::DOMElement* const settings = Settings();
    ASSERT_NE(settings, nullptr);
    CMyString text;
    ASSERT_TRUE(GetDomAttributeText(Child(settings, u"Wide"), u"name", text));
    // U+1F600 does not fit in one UTF-16 unit and is stored as the pair D83D DE00, so the expected
    // text is nine units long for eight characters.
    EXPECT_EQ(ToText(text), u"Stra\u00DF"
                            u"e \U0001F600");
}

TEST_F(XmlDom, ExternalEntityIsNotReadIntoTheDocument)
{
    const std::u16string path = Wide(DataPath("external-entity.xml"));
    // Refused at its declaration, before any reference to it.
    const dirgen_xml_error error = ParseError(*m_parser, path);
    EXPECT_EQ(error.line(), 3u);
    EXPECT_EQ(error.message(), u"Entity declarations are not allowed");
}

TEST_F(XmlDom, ExternalDtdIsNotLoaded)
{
    // Parsing succeeds here, while the undefined entity in the malformed cases is an error: XML is
    // stricter about undeclared entities when a document has no DTD.
    xercesc::DOMDocument* const document =
        m_parser->Parse(Wide(DataPath("external-dtd.xml")).c_str());
    CMyString text;
    ASSERT_TRUE(GetDomNodeText(Child(document, u"Directions"), text));
    // The entity the outside DTD would define stays unexpanded.
    EXPECT_EQ(ToText(text), u"xy");
}

// A declared entity used many times grows a small file into a huge text, whatever the number of
// expansions allowed; no configuration needs one, so every declaration is refused where it stands.
TEST_F(XmlDom, EntityDeclarationIsRefusedWithItsLocation)
{
    for (const char* file : {"internal-entity.xml", "entity-expansion.xml"})
    {
        SCOPED_TRACE(file);
        const dirgen_xml_error error = ParseError(*m_parser, Wide(DataPath(file)));
        EXPECT_EQ(error.message(), u"Entity declarations are not allowed");
        EXPECT_EQ(error.line(), 3u);
        EXPECT_GT(error.column(), 0u);
        EXPECT_EQ(std::string(error.what()).rfind(DataPath(file) + ":3:", 0), 0u);
    }
}

TEST_F(XmlDom, CharacterReferencesAndPredefinedEntitiesAreStillRead)
{
    // XML defines these entities itself, so a document can use them without a declaration and the
    // refusal does not affect it.
    xercesc::DOMDocument* const document =
        m_parser->Parse(Wide(DataPath("predefined-entities.xml")).c_str());
    CMyString text;
    ASSERT_TRUE(GetDomNodeText(Child(document, u"Directions"), text));
    EXPECT_EQ(ToText(text), u"x&A<y");
}

TEST(XmlText, ConversionsCopyWholeTexts)
{
    const std::u16string text = u"Stra\u00DF"
                                u"e \U0001F600";
    // Each conversion returns a new array owned by its unique_ptr. Going there and back must keep
    // both the non-ASCII letter and the surrogate pair, and an empty text must still come back
    // with its terminator.
    const std::unique_ptr<XMLCh[]> xml = WideToXMLCh(text.c_str());
    EXPECT_EQ(std::u16string(xml.get()), text);
    const std::unique_ptr<char16_t[]> wide = XMLChToWide(xml.get());
    EXPECT_EQ(std::u16string(wide.get()), text);
    EXPECT_EQ(std::u16string(WideToXMLCh(u"").get()), u"");
}

TEST(XmlText, NullTextsThrowBadAlloc)
{
    // A null text is reported by an exception and not turned into an empty text, unlike the null
    // names the caches accept.
    EXPECT_THROW(WideToXMLCh(nullptr), std::bad_alloc);
    EXPECT_THROW(XMLChToWide(nullptr), std::bad_alloc);
}

TEST(XmlText, ZeroedBufferIsZero)
{
    // Checks every one of the five requested units, since a buffer with only its first unit
    // cleared would still look like an empty text.
    const std::unique_ptr<char16_t[]> buffer = AllocZeroedWideBuffer(5);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(buffer[i], u'\0');
}

TEST(XmlText, NullNodesAnswerFalse)
{
    // Helpers answer false for a null node, which lets tests pass the result of Child straight on:
    // a missing element becomes a failed expectation and not a crash.
    xercesc::DOMElement* element = nullptr;
    CMyString text;
    EXPECT_FALSE(IsDomNodeName(nullptr, u"Directions"));
    EXPECT_FALSE(GetFirstChildElement(nullptr, element));
    EXPECT_FALSE(GetNextSiblingElement(nullptr, element));
    EXPECT_FALSE(GetDomNodeText(nullptr, text));
    EXPECT_FALSE(GetDomAttributeText(nullptr, u"id", text));
}

} // namespace
