// The lexer: kinds, lengths in characters, positions stepped by whole characters.

#include "language/CLngExpressionParser.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Snapshot of one lexeme that can be compared with a literal table. It holds an offset instead of
// the lexer's pointer, so expected values do not depend on where the text lies in memory.
struct SLexed
{
    std::uint32_t kind;
    std::ptrdiff_t offset; // of the lexeme's text, in units
    // Counted in characters, not units. The tables below expect 0 for spaces, punctuation, End and
    // Unexpected, and also for the empty text {}.
    std::uint32_t length;
    bool operator==(const SLexed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SLexed& lexed)
{
    return out << "{kind " << lexed.kind << ", offset " << lexed.offset << ", length "
               << lexed.length << "}";
}

// Every lexeme of text up to and with End; stops at the first Unexpected one.
std::vector<SLexed> Lex(const char16_t* text)
{
    std::vector<SLexed> out;
    SLngLexer lexer;
    lexer.position = text;
    // End is stored first and the following call answers false, which ends the loop. An Unexpected
    // lexeme needs the explicit break: the lexer stays in front of it, so another call would meet
    // the same text again.
    while (CLngExpressionParser::NextLexeme(lexer))
    {
        out.push_back({lexer.lexeme.kind, lexer.lexeme.text - text, lexer.lexeme.length});
        if (lexer.lexeme.kind == eLLUnexpected)
            break;
    }
    return out;
}

TEST(ExpressionLexer, KindsAndLengthsOfEveryLexeme)
{
    // A text lexeme starts after its opening brace: {ab} gives offset 1 and length 2, and the
    // space after the closing brace is at 4. The empty {} at 17 gives offset 18, where its closing
    // brace stands.
    const std::vector<SLexed> expected = {
        {eLLText, 1, 2},   {eLLSpace, 4, 0},        {eLLIdentifier, 5, 3},    {eLLSpace, 8, 0},
        {eLLNumber, 9, 2}, {eLLOpenBracket, 11, 0}, {eLLCloseBracket, 12, 0}, {eLLComma, 13, 0},
        {eLLAt, 14, 0},    {eLLHash, 15, 0},        {eLLDot, 16, 0},          {eLLText, 18, 0},
        {eLLEnd, 19, 0}};
    EXPECT_EQ(Lex(u"{ab} a_1 42(),@#.{}"), expected);
}

TEST(ExpressionLexer, DigitsThenLettersAreTwoLexemes)
{
    const std::vector<SLexed> expected = {{eLLNumber, 0, 3}, {eLLIdentifier, 3, 2}, {eLLEnd, 5, 0}};
    EXPECT_EQ(Lex(u"123ab"), expected);
}

TEST(ExpressionLexer, SurrogatePairsCountAsOneCharacter)
{
    // U+20000 is a letter outside the BMP: two units, one character.
    const std::vector<SLexed> identifier = {{eLLIdentifier, 0, 2}, {eLLEnd, 4, 0}};
    EXPECT_EQ(Lex(u"\U00020000\U00020000"), identifier);
    // The offsets are in units: brace 0, pair 1 and 2, letter 3, closing brace 4, so End is at 5
    // although the text holds two characters.
    const std::vector<SLexed> text = {{eLLText, 1, 2}, {eLLEnd, 5, 0}};
    EXPECT_EQ(Lex(u"{\U00020000a}"), text);
    // A lone surrogate is one character and starts no lexeme.
    const std::vector<SLexed> lone = {{eLLUnexpected, 0, 0}};
    EXPECT_EQ(Lex(u"\xD800x"), lone);
}

TEST(ExpressionLexer, UnitsCountBothUnitsOfASurrogatePair)
{
    const char16_t* text = u"{\U00020000a}\U00020000b1 42";
    SLngLexer lexer;
    lexer.position = text;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lengths; // characters, units
    while (CLngExpressionParser::NextLexeme(lexer) && lexer.lexeme.kind != eLLEnd)
        lengths.emplace_back(lexer.lexeme.length, lexer.lexeme.units);
    // The text is two characters in three units, the identifier three in four. The space reports
    // zero for both, and for plain digits the two counts agree.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {2, 3}, {3, 4}, {0, 0}, {2, 2}};
    EXPECT_EQ(lengths, expected);
}

TEST(ExpressionLexer, WhiteSpaceIsOneLexemePerCharacterExceptInformationSeparators)
{
    const std::vector<SLexed> spaces = {
        {eLLSpace, 0, 0}, {eLLSpace, 1, 0}, {eLLSpace, 2, 0}, {eLLSpace, 3, 0}, {eLLEnd, 4, 0}};
    EXPECT_EQ(Lex(u" \t\u3000\u00A0"), spaces);
    for (const char16_t separator : {u'\x1C', u'\x1D', u'\x1E', u'\x1F'})
    {
        const char16_t text[] = {separator, 0};
        SCOPED_TRACE(static_cast<int>(separator));
        EXPECT_EQ(Lex(text), (std::vector<SLexed>{{eLLUnexpected, 0, 0}}));
    }
}

TEST(ExpressionLexer, UnterminatedTextIsUnexpectedAndKeepsThePosition)
{
    SLngLexer lexer;
    const char16_t* text = u"{abc";
    lexer.position = text;
    ASSERT_TRUE(CLngExpressionParser::NextLexeme(lexer));
    EXPECT_EQ(lexer.lexeme.kind, eLLUnexpected);
    // Finished text would start after the brace, but here the lexeme starts on the brace itself,
    // so an error location can show it.
    EXPECT_EQ(lexer.lexeme.text, text);
    EXPECT_EQ(lexer.position, text);
}

TEST(ExpressionLexer, AnswersFalseOnceEndWasDelivered)
{
    SLngLexer lexer;
    const char16_t* text = u"";
    lexer.position = text;
    ASSERT_TRUE(CLngExpressionParser::NextLexeme(lexer));
    EXPECT_EQ(lexer.lexeme.kind, eLLEnd);
    EXPECT_EQ(lexer.lexeme.text, text);
    EXPECT_FALSE(CLngExpressionParser::NextLexeme(lexer));
    EXPECT_FALSE(CLngExpressionParser::NextLexeme(lexer));
}

} // namespace
