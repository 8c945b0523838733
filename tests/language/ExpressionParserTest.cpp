// The parser: trees and error messages with their locations.

#include "ExpressionTreeDump.h"
#include "core/CMyUnkWrap.h"
#include "core/ThreadLocale.h"
#include "language/CLngExpressionParser.h"
#include "platform/win/Crt.h"
#include "support/core/ScopedThreadLocale.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using rovadel::crt::Utf16ToUtf8;

// One row of the table. A row fills either tree, or message and location; the test chooses its
// branch by tree alone, so a failing case must leave tree null.
struct SParseCase
{
    const char16_t* text;
    // The notation is that of DumpExpressionTree. It shows the parsed structure, not the source
    // spelling: an omitted parameter becomes empty text, so #A(,x,,7) dumps as #A({},x,{},7), and
    // of several origins the last one stays, so #A.b.c dumps as #A.c.
    const char* tree;     // the dump of a successful parse, or null
    const char* message;  // the message of a failed parse
    // The rest of the text from the offending lexeme on, empty when the end itself is the offence.
    // A text lexeme starts after its brace, which is why {a}{b} reports b} and not {b}.
    const char* location; // its location
};

// Every message that a text can raise appears at least once. "Unknown syntax error" and "Origin
// supported at tokens only" guard states that no text reaches: a dot follows only a token name, and
// every state that closes a node has the node and its parent on the stack.
const SParseCase kParseCases[] = {
    {u"", "[]", nullptr, nullptr},
    {u"   ", "[]", nullptr, nullptr},
    {u"{}", "[{}]", nullptr, nullptr},
    {u"{ a }", "[{ a }]", nullptr, nullptr},
    {u"{Turn onto } #Street {.}", "[{Turn onto } #Street {.}]", nullptr, nullptr},
    {u"a_1", "[a_1]", nullptr, nullptr},
    {u"()", "[()]", nullptr, nullptr},
    {u"( {a} (b) )", "[({a} (b))]", nullptr, nullptr},
    {u"#A(,x,,7)", "[#A({},x,{},7)]", nullptr, nullptr},
    {u"#A(#B)", "[#A(#B)]", nullptr, nullptr},
    {u"#A(a,{b},c,{d},e,(f),7)", "[#A(a,{b},c,{d},e,(f),7)]", nullptr, nullptr},
    {u"{a} b {c} d {e} f", "[{a} b {c} d {e} f]", nullptr, nullptr},
    {u"#A((x) , {y})", "[#A((x),{y})]", nullptr, nullptr},
    {u"#A.b.c", "[#A.c]", nullptr, nullptr},
    {u"#A.o(x)", "[#A.o(x)]", nullptr, nullptr},
    {u"@x", "[@x]", nullptr, nullptr},
    {u"@@x", "[@@x]", nullptr, nullptr},
    {u"@L(k)", "[@L(k)]", nullptr, nullptr},
    {u"@L(#A(1))", "[@L(#A(1))]", nullptr, nullptr},
    {u"#T(@A,x)", "[#T(@A,x)]", nullptr, nullptr},
    {u"#T(@@L(@x))", "[#T(@@L(@x))]", nullptr, nullptr},
    {u"#A,#B", "[#A #B]", nullptr, nullptr},
    {u"#A(#B {x})", "[#A(#B,{x})]", nullptr, nullptr},
    {u"(@x)", "[(@x)]", nullptr, nullptr},
    {u"{a}\u3000{b}", "[{a} {b}]", nullptr, nullptr},
    {u"{abc", nullptr, "Expression starts from unexpected symbol(s)", "{abc"},
    {u"1abc", nullptr, "Expression starts from unexpected symbol(s)", "1abc"},
    {u"_a", nullptr, "Expression starts from unexpected symbol(s)", "_a"},
    {u"{a} $", nullptr, "Expression starts from unexpected symbol(s)", "$"},
    {u"}", nullptr, "Expression starts from unexpected symbol(s)", "}"},
    {u"{a}{b}", nullptr, "Space symbol is expected at", "b}"},
    {u"{a}\x1C{b}", nullptr, "Space symbol is expected at", "\x1C{b}"},
    {u"(", nullptr, "Unexpected end of expression", ""},
    {u"#A(", nullptr, "Unexpected end of expression", ""},
    {u"#A)", nullptr, "Unexpected close bracket at", ")"},
    {u"@x)", nullptr, "Unexpected close bracket at", ")"},
    {u"#A()", nullptr, "Unexpected expression in the parameters list", ")"},
    {u"#A(x,)", nullptr, "Unexpected expression in the parameters list", ")"},
    {u"#A(x y)", nullptr, "Unexpected expression in the parameters list", "y)"},
    {u"@L(1)", nullptr, "Unexpected expression in the parameters list", "1)"},
    {u"@L(a,b)", nullptr, "Lookup table supports only one parameter", ",b)"},
    {u"@L(#A,b)", nullptr, "Lookup table supports only one parameter", ",b)"},
    {u"@x.y", nullptr, "Space or open bracket symbols is expected at", ".y"},
    {u"#A{x}", nullptr, "Space or open bracket symbols is expected at", "x}"},
    {u"#A.{x}", nullptr, "Origin identifier is expected", "x}"},
    {u"@ x", nullptr, "Variable identifier is expected.", " x"},
    {u"# x", nullptr, "Token identifier is expected at", " x"},
    {u"@A,x", nullptr, "Comma is unexpected at", ",x"},
};

class ExpressionParse : public testing::TestWithParam<SParseCase>
{
};

TEST_P(ExpressionParse, GivesTreeOrMessageAndLocation)
{
    const SParseCase& c = GetParam();
    // A new parser for each row, because a parser keeps its last message and a shared one could
    // carry text over from an earlier row.
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    CMyUnkPtr<CLngExpressionTokenI> root;
    const bool parsed = parser->Parse(c.text, root);
    if (c.tree != nullptr)
    {
        // The streamed operands are evaluated when the assertion fails, so message and location
        // are read just for a row that was refused against expectation.
        ASSERT_TRUE(parsed) << Utf16ToUtf8(parser->GetMessage()) << " at "
                            << Utf16ToUtf8(parser->GetLocation());
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetKind(), eLENRoot);
        EXPECT_EQ(DumpExpressionTree(*root), c.tree);
    }
    else
    {
        ASSERT_FALSE(parsed) << DumpExpressionTree(*root);
        // A failed parse leaves the caller's pointer empty; no partial tree is handed out.
        EXPECT_FALSE(root);
        EXPECT_EQ(Utf16ToUtf8(parser->GetMessage()), c.message);
        EXPECT_EQ(Utf16ToUtf8(parser->GetLocation()), c.location);
    }
}

// Test names come from the zero-based row index, so inserting a row in the middle renames every
// case after it.
INSTANTIATE_TEST_SUITE_P(Table,
                         ExpressionParse,
                         testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<SParseCase>& param)
                         { return "Case" + std::to_string(param.index); });

// Returns the child by value so that calls can be chained, as in Child(Child(root, 0), 0). The
// result of GetChild is not checked, so pass an index that the tree under test is known to have.
CMyUnkPtr<CLngExpressionTokenI> Child(const CMyUnkPtr<CLngExpressionTokenI>& node, std::uint32_t i)
{
    CMyUnkPtr<CLngExpressionTokenI> child;
    node->GetChild(i, child);
    return child;
}

TEST(ExpressionParser, SpansPointIntoTheParsedText)
{
    // Units by offset: # 0, A 1, dot 2, o 3, bracket 4, brace 5, x 6, closing brace 7, comma 8, 12
    // at 9 and 10. The pointer comparisons below hold because spans refer to this very buffer and
    // not to a copy.
    const char16_t* text = u"#A.o({x},12)";
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    CMyUnkPtr<CLngExpressionTokenI> root;
    ASSERT_TRUE(parser->Parse(text, root));
    const CMyUnkPtr<CLngExpressionTokenI> token = Child(root, 0);
    SLngTextSpan span;
    ASSERT_TRUE(token->GetText(span));
    EXPECT_EQ(span.text, text + 1);
    EXPECT_EQ(span.length, 1u);
    ASSERT_TRUE(token->GetOrigin(span));
    EXPECT_EQ(span.text, text + 3);
    ASSERT_TRUE(Child(token, 0)->GetText(span));
    EXPECT_EQ(span.text, text + 6);
    ASSERT_TRUE(Child(token, 1)->GetText(span));
    EXPECT_EQ(span.text, text + 9);
    EXPECT_EQ(span.length, 2u);
    // The root stands for the whole expression and has neither text nor origin, so both getters
    // answer false.
    EXPECT_FALSE(root->GetText(span));
    EXPECT_FALSE(root->GetOrigin(span));
    EXPECT_EQ(root->IsVariableReference(), 0u);
}

TEST(ExpressionParser, AVariableOutsideTheBmpHasAOneCharacterName)
{
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    CMyUnkPtr<CLngExpressionTokenI> root;
    ASSERT_TRUE(parser->Parse(u"@\U00020000", root));
    const CMyUnkPtr<CLngExpressionTokenI> variable = Child(root, 0);
    EXPECT_EQ(variable->GetKind(), eLENVariable);
    SLngTextSpan name;
    ASSERT_TRUE(variable->GetText(name));
    // The length counts characters: the name takes two units in the source and four bytes in the
    // UTF-8 below, yet is one character.
    EXPECT_EQ(name.length, 1u);
    EXPECT_EQ(SpanText(name), "\xF0\xA0\x80\x80");
}

// Under a thread locale whose code page is windows-1251 the unit 0xD7 would read as the letter
// Ч; the parser classifies the code point itself, the multiplication sign.
TEST(ExpressionParser, ClassifiesCodePointsWhateverTheThreadCodePage)
{
    // The locale has to stay in force for both parses, so the guard lives until the end of the
    // test.
    const rovadel::test::ScopedThreadLocale russian("ru", "RU");
    ASSERT_TRUE(russian.Ok());
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    CMyUnkPtr<CLngExpressionTokenI> root;
    ASSERT_FALSE(parser->Parse(u"\u00D7", root));
    EXPECT_EQ(Utf16ToUtf8(parser->GetMessage()), "Expression starts from unexpected symbol(s)");
    EXPECT_EQ(Utf16ToUtf8(parser->GetLocation()), "\u00D7");
    // U+0427 is a real letter and forms an identifier. The multiplication sign refused above is
    // accepted between braces, where characters are not required to form a lexeme of their own.
    ASSERT_TRUE(parser->Parse(u"\u0427 {\u00D7}", root));
    EXPECT_EQ(DumpExpressionTree(*root), "[\u0427 {\u00D7}]");
}

// A second at sign marks the variable whose name follows; a marked lookup awaiting its argument
// keeps its name and takes the argument.
TEST(ExpressionParser, OnlyTheMarkPlaceholderTakesTheNameThatFollows)
{
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    CMyUnkPtr<CLngExpressionTokenI> root;
    ASSERT_TRUE(parser->Parse(u"@@L(@x)", root)) << Utf16ToUtf8(parser->GetMessage());
    EXPECT_EQ(DumpExpressionTree(*root), "[@@L(@x)]");
    // The mark belongs to the outer lookup alone; its argument @x has a single at sign and stays
    // unmarked.
    EXPECT_EQ(Child(root, 0)->IsVariableReference(), 1u);
    EXPECT_EQ(Child(Child(root, 0), 0)->IsVariableReference(), 0u);

    // One bracket short: the single closing bracket ends the lookup's argument, and the end of the
    // text arrives while the list of #T is still open. The location is therefore empty.
    ASSERT_FALSE(parser->Parse(u"#T(@@L(@x)", root));
    EXPECT_EQ(Utf16ToUtf8(parser->GetMessage()), "Unexpected expression in the parameters list");
    EXPECT_EQ(Utf16ToUtf8(parser->GetLocation()), "");
}

std::u16string Repeat(const char16_t* part, std::size_t n)
{
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i)
        out += part;
    return out;
}

TEST(ExpressionParser, NestsUpTo256LevelsBelowTheRoot)
{
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    CMyUnkPtr<CLngExpressionTokenI> root;
    // The deepest of 256 empty groups is at level 256, the last one allowed. The strings in these
    // three calls are temporaries that die with the statement, so the spans of the resulting trees
    // must not be read afterwards.
    EXPECT_TRUE(parser->Parse((Repeat(u"(", 256) + Repeat(u")", 256)).c_str(), root));
    // The identifier takes a level too, so 255 brackets around x reach the same limit of 256. The
    // next line shows that a token with parameters costs one level, like a group.
    EXPECT_TRUE(parser->Parse((Repeat(u"(", 255) + u"x" + Repeat(u")", 255)).c_str(), root));
    EXPECT_TRUE(parser->Parse((Repeat(u"#A(", 255) + u"x" + Repeat(u")", 255)).c_str(), root));

    // Now x would be at level 257. The 256 groups are accepted, and the location starts at unit
    // 256, which is x followed by all the closing brackets.
    const std::u16string groups = Repeat(u"(", 256) + u"x" + Repeat(u")", 256);
    ASSERT_FALSE(parser->Parse(groups.c_str(), root));
    EXPECT_EQ(std::u16string(parser->GetMessage()), kLngNestingTooDeepMessage);
    EXPECT_EQ(std::u16string(parser->GetLocation()), groups.substr(256));
}

// Building, generating and releasing a tree recurse by its depth: deep input is refused with a
// located message instead of overflowing the stack.
TEST(ExpressionParser, RefusesDeepNestingInsteadOfOverflowingTheStack)
{
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    CMyUnkPtr<CLngExpressionTokenI> root;
    // Four ways to go deeper: groups, token parameters, lookup arguments and a bare run of at
    // signs. Each must run into the same limit.
    for (const char16_t* part : {u"(", u"#A(", u"@L(", u"@"})
    {
        SCOPED_TRACE(Utf16ToUtf8(part));
        const std::u16string text = Repeat(part, 100000) + u"x";
        ASSERT_FALSE(parser->Parse(text.c_str(), root));
        EXPECT_EQ(std::u16string(parser->GetMessage()), kLngNestingTooDeepMessage);
        // A non-empty location shows that the parser stopped at the limit and did not first read
        // to the end of the text.
        EXPECT_FALSE(std::u16string(parser->GetLocation()).empty());
    }
}

TEST(ExpressionParser, ASuccessfulParseKeepsTheLastMessage)
{
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    CMyUnkPtr<CLngExpressionTokenI> root;
    EXPECT_EQ(std::u16string(parser->GetMessage()), u"");
    ASSERT_FALSE(parser->Parse(u"{a}{b}", root));
    ASSERT_TRUE(parser->Parse(u"{a} {b}", root));
    // The message still describes the earlier failure, so callers must judge a parse by the result
    // of Parse and not by whether a message is present.
    EXPECT_EQ(Utf16ToUtf8(parser->GetMessage()), "Space symbol is expected at");
    EXPECT_EQ(Utf16ToUtf8(parser->GetLocation()), "b}");
}

TEST(ExpressionParser, TreesOutliveTheParserAndLaterParses)
{
    CMyUnkPtr<CLngExpressionTokenI> first;
    CMyUnkPtr<CLngExpressionTokenI> second;
    {
        CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
        ASSERT_TRUE(parser->Parse(u"#A(x)", first));
        // A failure between two successful parses must not disturb the tree already held in first.
        ASSERT_FALSE(parser->Parse(u"#A(", second));
        ASSERT_TRUE(parser->Parse(u"{b}", second));
    }
    EXPECT_EQ(DumpExpressionTree(*first), "[#A(x)]");
    EXPECT_EQ(DumpExpressionTree(*second), "[{b}]");
    // With the parser gone, first holds the one remaining reference to its root; a higher count
    // would mean that something else, such as a child, still keeps the root alive.
    EXPECT_EQ(first.GetUnk()->GetRefCount(), 1u);
}

TEST(ExpressionParser, NullTextIsTheEmptyExpression)
{
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    CMyUnkPtr<CLngExpressionTokenI> root;
    // A null pointer gives the same bare root as an empty string, not an error.
    ASSERT_TRUE(parser->Parse(nullptr, root));
    EXPECT_EQ(DumpExpressionTree(*root), "[]");
}

} // namespace
