// Literal text, sequences and the variable rule, the wrapper and the built-in tokens that
// rearrange what their arguments produce.

#include "TokenTestSupport.h"
#include "language/CLngTokenStringReaderI.h"
#include "tokens/CLngBuiltinTokens.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace token_test;

// The tokens of a test share one cache, which hands out a single empty result. That is why tests
// can compare addresses with Empty() to tell the shared empty result from a new one that merely
// has no pieces.
class StructuralTokens : public testing::Test
{
  protected:
    CMyUnkPtr<CLngTokenResultCache> cache = MakeMyUnk<CLngTokenResultCache>();

    ResultPtr Empty()
    {
        ResultPtr empty;
        cache->GetEmptyResult(empty);
        return empty;
    }
};

TEST_F(StructuralTokens, ALiteralHandsOutTheSameResultAtEveryCall)
{
    const TokenPtr literal = Literal(u"Turn");
    // Keeping the first result alive matters: its address cannot be reused, so equal pointers
    // below really mean the same object.
    const ResultPtr first = Generate(literal);
    EXPECT_EQ(Generate(literal).Get(), first.Get());
    EXPECT_EQ(first->IsVariable(), 0u);
    EXPECT_EQ(Joined(first), "Turn");
}

// The sentence of literal words and one data token disappears with its data.
TEST_F(StructuralTokens, ASequenceIsSuppressedWhenAllItsDataIsEmpty)
{
    // With Elm St the three parts give three pieces. Without data both literals go too, and since
    // the flag is 0 the suppressed sentence is not variable to its parent.
    struct SCase
    {
        const char16_t* data;
        const char* expected;
        std::uint32_t pieces;
    } cases[] = {{u"", "", 0}, {u"Elm St", "Turn onto Elm St.", 3}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const TokenPtr sentence =
            Sequence({Literal(u"Turn onto "), Data(cache, c.data), Literal(u".")}, 0);
        const ResultPtr result = Generate(sentence);
        EXPECT_EQ(Joined(result), c.expected);
        EXPECT_EQ(result->GetCount(), c.pieces);
        EXPECT_EQ(result->IsVariable(), 0u);
    }
}

TEST_F(StructuralTokens, ASequenceKeepsTextWhenAnyDataCameOut)
{
    // One of two data parts is enough to keep the literals, so " near " stays with its leading
    // blank although nothing precedes it. The flag is 1 but has no effect, because text came out.
    const TokenPtr sentence =
        Sequence({Data(cache, u""), Literal(u" near "), Data(cache, u"Oak Ave")}, 1);
    const ResultPtr result = Generate(sentence);
    EXPECT_EQ(Joined(result), " near Oak Ave");
    EXPECT_EQ(result->IsVariable(), 0u) << "text that came out is literal to the parent";
}

TEST_F(StructuralTokens, ALiteralOnlyOrEmptySequenceIsNotVariable)
{
    // Suppression needs at least one variable part. Literals alone are kept, and a sequence
    // without parts is not variable even with flag 1.
    const ResultPtr literal = Generate(Sequence({Literal(u"a"), Literal(u"b")}, 1));
    EXPECT_EQ(Joined(literal), "ab");
    EXPECT_EQ(literal->IsVariable(), 0u);
    const ResultPtr none = Generate(Sequence({}, 1));
    EXPECT_EQ(none->GetCount(), 0u);
    EXPECT_EQ(none->IsVariable(), 0u);
    const ResultPtr nullChildren =
        Generate(MakeMyUnk<CLngTokenSequence>(CMyUnkPtr<CLngTokenColl>(), 0u));
    EXPECT_EQ(nullChildren->GetCount(), 0u);
}

// Whatever the number of parts, and whether one or several give text, the pieces come out in
// order and are literal to the parent.
TEST_F(StructuralTokens, ASequenceOfOnePartOrOfManyKeepsEveryPieceInOrder)
{
    std::vector<TokenPtr> many;
    std::string expected;
    for (int i = 0; i < 12; ++i)
    {
        // True for i = 1 and 7 only, so b and h are the empty data parts and the expected text is
        // "acdefgijkl".
        const bool empty = i % 2 == 1 && i % 3 == 1;
        const char16_t text[] = {static_cast<char16_t>(u'a' + i), 0};
        many.push_back(i % 2 == 0 ? Literal(text) : TokenPtr(Data(cache, empty ? u"" : text)));
        if (!empty)
            expected += static_cast<char>('a' + i);
    }
    // The first case borrows the characters of the string built above, so that string must not
    // change from here on.
    struct SCase
    {
        std::vector<TokenPtr> parts;
        const char* expected;
    } cases[] = {
        {many, expected.c_str()},
        {{Data(cache, u""), Data(cache, u"Elm St"), Data(cache, u"")}, "Elm St"},
        {{Literal(u""), Data(cache, u"")}, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.expected);
        CMyUnkPtr<CLngTokenColl> parts = MakeMyUnk<CLngTokenColl>();
        for (const TokenPtr& part : c.parts)
            parts->Add(part);
        const ResultPtr result = Generate(MakeMyUnk<CLngTokenSequence>(parts, 1u));
        EXPECT_EQ(Joined(result), c.expected);
        // All cases run with flag 1, so the one without text is variable, while any text makes the
        // result literal to the parent.
        EXPECT_EQ(result->IsVariable(), c.expected[0] != 0 ? 0u : 1u);
    }
}

TEST_F(StructuralTokens, ASuppressedGroupPropagatesOnlyWithItsFlagSet)
{
    struct SCase
    {
        std::uint32_t groupFlag;
        const char* expected;
    } cases[] = {{0, "Exit "}, {1, ""}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.groupFlag);
        // With flag 0 the empty group counts as literal, so the outer sequence sees no data at all
        // and keeps "Exit ". With flag 1 it counts as data that came out empty, and the outer text
        // goes with it.
        const TokenPtr group = Sequence({Literal(u"to "), Data(cache, u"")}, c.groupFlag);
        const TokenPtr outer = Sequence({Literal(u"Exit "), group}, 0);
        EXPECT_EQ(Joined(Generate(outer)), c.expected);
        EXPECT_EQ(Generate(group)->IsVariable(), c.groupFlag);
    }
}

TEST_F(StructuralTokens, ASequenceSharesItsChildrensPieces)
{
    const TokenPtr literal = Literal(u"a");
    const ResultPtr sequence = Generate(Sequence({literal, Data(cache, u"b")}, 0));
    CMyUnkPtr<CLngTokenTextI> fromSequence;
    CMyUnkPtr<CLngTokenTextI> fromLiteral;
    sequence->GetItem(0, fromSequence);
    Generate(literal)->GetItem(0, fromLiteral);
    // Same object, not an equal copy: a token that wants to alter a piece has to make its own, or
    // it would change the literal's text for later calls as well.
    EXPECT_EQ(fromSequence.Get(), fromLiteral.Get());
}

TEST_F(StructuralTokens, TheWrapperMarksResultsVariable)
{
    const CMyUnkPtr<CStubDataToken> data = Data(cache, u"x");
    const ResultPtr inner = Generate(data);
    const ResultPtr same = Generate(MakeMyUnk<CLngTokenWrap>(TokenPtr(data)));
    EXPECT_EQ(same->IsVariable(), 1u);
    EXPECT_EQ(Joined(same), "x");

    const ResultPtr empty = Empty();
    EXPECT_EQ(Generate(MakeMyUnk<CLngTokenWrap>(TokenPtr(Data(cache, u"")))).Get(), empty.Get())
        << "a variable result is handed out as it is";

    // An empty sequence is not variable, so the wrapper cannot pass it through and makes a result
    // of its own, with no pieces but marked variable.
    const ResultPtr wrapped = Generate(MakeMyUnk<CLngTokenWrap>(Sequence({}, 0)));
    EXPECT_EQ(wrapped->IsVariable(), 1u);
    EXPECT_EQ(wrapped->GetCount(), 0u);
    EXPECT_NE(wrapped.Get(), empty.Get());
}

TEST_F(StructuralTokens, FirstUpperChangesTheFirstUnitOfTheFirstPieceOnly)
{
    // An empty first piece still counts as the first, so abc after it stays in lower case. U+00E9
    // becomes U+00C9, a digit stays as it is, and later pieces are left alone.
    struct SCase
    {
        std::initializer_list<const char16_t*> pieces;
        std::u16string expected;
    } cases[] = {
        {{u"", u"abc"}, u"abc"},
        {{u"\u00E9lan", u" vital"}, u"\u00C9lan vital"},
        {{u"abc", u"def"}, u"Abcdef"},
        {{u"1st", u"ave"}, u"1stave"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.expected));
        CMyUnkPtr<CLngTokenColl> arguments = MakeMyUnk<CLngTokenColl>();
        for (const char16_t* piece : c.pieces)
            arguments->Add(Literal(piece));
        const ResultPtr result = Generate(MakeMyUnk<CLngTokenUpperFirst>(arguments));
        EXPECT_EQ(rovadel::crt::Utf8ToUtf16(Joined(result)), c.expected);
        // Variable even though the arguments are all literals, so a sentence around it treats the
        // outcome as data.
        EXPECT_EQ(result->IsVariable(), 1u);
        // The literal's own piece is never changed.
        EXPECT_EQ(std::u16string(*c.pieces.begin()),
                  rovadel::crt::Utf8ToUtf16(Joined(Generate((*arguments)[0]))));
    }
    const ResultPtr none = Generate(MakeMyUnk<CLngTokenUpperFirst>(Coll({Data(cache, u"")})));
    EXPECT_EQ(none->GetCount(), 0u);
    EXPECT_EQ(none->IsVariable(), 1u);
}

TEST_F(StructuralTokens, SelectStopsAtTheFirstArgumentWithAPiece)
{
    // Placed after the argument that wins; its counter shows that later arguments are not
    // generated at all, rather than generated and dropped.
    const CMyUnkPtr<CStubDataToken> never = Data(cache, u"T");
    const TokenPtr select = MakeMyUnk<CLngTokenVariant>(
        Coll({Data(cache, u""), Literal(u"x"), TokenPtr(never)}), cache);
    const ResultPtr result = Generate(select);
    EXPECT_EQ(Joined(result), "x");
    EXPECT_EQ(result->IsVariable(), 1u);
    EXPECT_EQ(never->generated, 0);

    // The choice goes by pieces and not by the variable mark: the empty sequence is not variable,
    // yet it is passed over, and the shared empty result comes back.
    const TokenPtr nothing =
        MakeMyUnk<CLngTokenVariant>(Coll({Data(cache, u""), Sequence({}, 0)}), cache);
    EXPECT_EQ(Generate(nothing).Get(), Empty().Get());
}

TEST_F(StructuralTokens, IsEmptyGeneratesOnlyTheChosenBranch)
{
    const CMyUnkPtr<CStubDataToken> a = Data(cache, u"a");
    const CMyUnkPtr<CStubDataToken> b = Data(cache, u"b");

    // The first argument is only tested and does not appear in the output. If it is empty the
    // second is generated, otherwise the third, or the shared empty result when there is no third.
    const ResultPtr emptyX =
        Generate(MakeMyUnk<CLngTokenIsEmpty>(Coll({Data(cache, u""), Literal(u"a")}), cache));
    EXPECT_EQ(Joined(emptyX), "a");
    EXPECT_EQ(emptyX->IsVariable(), 1u);

    const ResultPtr fullX =
        Generate(MakeMyUnk<CLngTokenIsEmpty>(Coll({Literal(u"x"), TokenPtr(a)}), cache));
    EXPECT_EQ(fullX.Get(), Empty().Get());
    EXPECT_EQ(a->generated, 0);

    const ResultPtr third = Generate(
        MakeMyUnk<CLngTokenIsEmpty>(Coll({Literal(u"x"), TokenPtr(a), TokenPtr(b)}), cache));
    EXPECT_EQ(Joined(third), "b");
    // The counter covers this call and the one before, as both use the same token a; b ran once,
    // in this call.
    EXPECT_EQ(a->generated, 0);
    EXPECT_EQ(b->generated, 1);
}

class CStringList : public CLngTokenStringReaderI
{
  public:
    explicit CStringList(std::vector<std::u16string> strings) : m_strings(std::move(strings)) {}
    // The pointer handed out refers to the list's own string and is good only while the list lives
    // unchanged. Past the end it returns false and leaves text alone.
    bool GetString(std::uint32_t n, const char16_t*& text) override
    {
        if (n >= m_strings.size())
            return false;
        text = m_strings[n].c_str();
        return true;
    }

  private:
    std::vector<std::u16string> m_strings;
};

TEST_F(StructuralTokens, StringReadsTheContextsReader)
{
    CStringList strings({u"Main St", u""});
    CLngGenerationContext context = MakeStartingGenerationContext(nullptr);
    // The context holds a bare pointer, so the list has to outlive each Generate call that uses
    // it.
    context.stringReader = &strings;
    struct SCase
    {
        std::uint32_t n;
        const char* expected;
    } cases[] = {{0, "Main St"}, {1, ""}, {2, ""}};
    // Index 1 is an empty string and index 2 is refused by the reader; both give an empty variable
    // result, so a sentence around the token can be suppressed in either case.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.n);
        const TokenPtr token = MakeMyUnk<CLngTokenStringParam>(cache, c.n);
        ResultPtr result;
        token->Generate(&context, result);
        EXPECT_EQ(Joined(result), c.expected);
        EXPECT_EQ(result->IsVariable(), 1u);
    }
}

TEST_F(StructuralTokens, StringWithoutAReaderThrowsNotImplemented)
{
    const TokenPtr token = MakeMyUnk<CLngTokenStringParam>(cache, 0u);
    try
    {
        // The helper passes a context without a string reader. That throws, unlike a reader that
        // merely lacks the string.
        Generate(token);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Not implemented");
    }
}

} // namespace
