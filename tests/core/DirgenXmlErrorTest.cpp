/*
 * Checks an exception that carries two texts: a context, which what() returns narrowed to UTF-8,
 * and a message that stays UTF-16. It may also carry a file, line and column, and copies must keep
 * them all. Each test builds the exception directly and reads it back through its accessors.
 */
#include "core/dirgen_xml_error.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(DirgenXmlError, WhatIsTheContextAndTheMessageStaysWide)
{
    const dirgen_xml_error error(u"/data/directions.xml :/Settings/Styles",
                                 u"Attribute \"id\" is absent.");
    EXPECT_STREQ(error.what(), "/data/directions.xml :/Settings/Styles");
    EXPECT_EQ(error.message(), u"Attribute \"id\" is absent.");
    // Without a location given, line and column are 0.
    EXPECT_EQ(error.line(), 0u);
    EXPECT_EQ(error.column(), 0u);
}

TEST(DirgenXmlError, ContextNarrowsToUtf8Whole)
{
    struct Case
    {
        const char* name;
        std::u16string context;
        std::string what;
    };
    // The pair case is one character of two UTF-16 units and must become four bytes, not two
    // halves of three. Literals are split after an escape because a following e or b would be read
    // as another hex digit.
    const Case cases[] = {
        {"latin", u"/d/Stra\u00DFe.xml",
         "/d/Stra\xC3\x9F"
         "e.xml"},
        {"cjk", u"/\u8DEF/\u65B9\u5411.xml", "/\xE8\xB7\xAF/\xE6\x96\xB9\xE5\x90\x91.xml"},
        {"pair", u"/\U0001F600", "/\xF0\x9F\x98\x80"},
        // A lone surrogate cannot be written in UTF-8: it is replaced, the rest is kept.
        {"lone surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b",
         "a\xEF\xBF\xBD"
         "b"},
        {"empty", u"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const dirgen_xml_error error(c.context, u"\u00FC");
        EXPECT_EQ(std::string(error.what()), c.what);
        EXPECT_EQ(error.message(), u"\u00FC");
    }
}

TEST(DirgenXmlError, NullTextsCountAsEmpty)
{
    // Null must be handled before any string is built from it, since a standard string cannot be
    // made from a null pointer.
    const dirgen_xml_error error(static_cast<const char16_t*>(nullptr), nullptr);
    EXPECT_STREQ(error.what(), "");
    EXPECT_TRUE(error.message().empty());
}

TEST(DirgenXmlError, CopyKeepsBothTextsTheFileAndTheLocation)
{
    const dirgen_xml_error original(u"f.xml:3:17", u"unexpected end of input", u"f.xml", 3, 17);
    const dirgen_xml_error copy(original);
    EXPECT_STREQ(copy.what(), "f.xml:3:17");
    EXPECT_EQ(copy.message(), u"unexpected end of input");
    EXPECT_EQ(copy.file(), u"f.xml");
    EXPECT_EQ(copy.line(), 3u);
    EXPECT_EQ(copy.column(), 17u);
}

TEST(DirgenXmlError, IsCaughtAsRuntimeError)
{
    try
    {
        throw dirgen_xml_error(u"context", u"message");
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "context");
    }
}

} // namespace
