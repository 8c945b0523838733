// Results, the shared empty result and the helpers tokens emit text with.

#include "TokenTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace token_test;

TEST(TokenResults, TheEmptyResultIsOneVariableObjectPerCache)
{
    // Identity is compared by address: two calls on one cache must give the same pointer, because
    // the MakeVariableResult test below recognises the empty result by its pointer.
    CMyUnkPtr<CLngTokenResultCache> cache = MakeMyUnk<CLngTokenResultCache>();
    ResultPtr first;
    ResultPtr second;
    cache->GetEmptyResult(first);
    cache->GetEmptyResult(second);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetCount(), 0u);
    EXPECT_EQ(first->IsVariable(), 1u);

    // first is still held while the second cache makes its object, so differing addresses cannot
    // come from reused memory.
    CMyUnkPtr<CLngTokenResultCache> other = MakeMyUnk<CLngTokenResultCache>();
    ResultPtr third;
    other->GetEmptyResult(third);
    EXPECT_NE(third.Get(), first.Get());
}

TEST(TokenResults, MakeVariableResult)
{
    CMyUnkPtr<CLngTokenResultCache> cache = MakeMyUnk<CLngTokenResultCache>();
    ResultPtr empty;
    cache->GetEmptyResult(empty);

    // A result that is already variable comes back as the same object, with no wrapper around it.
    const ResultPtr variable = Pieces({u"a"}, 1);
    ResultPtr out;
    cache->MakeVariableResult(variable, out);
    EXPECT_EQ(out.Get(), variable.Get());

    // A constant result without pieces is replaced by the cache's shared empty object, not by a
    // wrapper of its own.
    cache->MakeVariableResult(Pieces({}, 0), out);
    EXPECT_EQ(out.Get(), empty.Get());

    const ResultPtr literal = Pieces({u"a", u"b"}, 0);
    cache->MakeVariableResult(literal, out);
    EXPECT_NE(out.Get(), literal.Get());
    EXPECT_EQ(out->IsVariable(), 1u);
    EXPECT_EQ(Joined(out), "ab");
    CMyUnkPtr<CLngTokenTextI> wrapped;
    CMyUnkPtr<CLngTokenTextI> original;
    out->GetItem(1, wrapped);
    literal->GetItem(1, original);
    EXPECT_EQ(wrapped.Get(), original.Get()) << "a wrapper shares the pieces";
    EXPECT_EQ(literal->IsVariable(), 0u);

    // The output may be the input.
    ResultPtr inPlace = Pieces({u"x"}, 0);
    // inPlace holds the only reference the test has to its result, so the conversion must take
    // hold of the input before it overwrites the output.
    cache->MakeVariableResult(inPlace, inPlace);
    EXPECT_EQ(inPlace->IsVariable(), 1u);
    EXPECT_EQ(Joined(inPlace), "x");
}

TEST(TokenResults, MakeConstantResult)
{
    const ResultPtr literal = Pieces({u"a"}, 0);
    ResultPtr out;
    MakeConstantResult(literal, out);
    EXPECT_EQ(out.Get(), literal.Get());

    const ResultPtr variable = Pieces({u"a", u"b"}, 1);
    // The opposite conversion needs no cache. It makes a separate object for a variable input, and
    // the input keeps its own flag.
    MakeConstantResult(variable, out);
    EXPECT_EQ(out->IsVariable(), 0u);
    EXPECT_EQ(Joined(out), "ab");
    EXPECT_EQ(variable->IsVariable(), 1u);

    ResultPtr inPlace = Pieces({}, 1);
    MakeConstantResult(inPlace, inPlace);
    EXPECT_EQ(inPlace->IsVariable(), 0u);
    EXPECT_EQ(inPlace->GetCount(), 0u);
}

TEST(TokenResults, MakeTextTokenResultCopiesTheText)
{
    std::u16string source = u"Elm St";
    ResultPtr result;
    MakeTextTokenResult(source.c_str(), result);
    // Changing the buffer after the call exposes a borrowed pointer: such a result would now read
    // "Xlm St".
    source[0] = u'X';
    EXPECT_EQ(result->IsVariable(), 1u);
    ASSERT_EQ(result->GetCount(), 1u);
    EXPECT_EQ(Joined(result), "Elm St");
}

TEST(TokenResults, ASimpleResultHandsOutItsOnePieceWhateverTheIndex)
{
    CMyUnkPtr<CLngTokenTextI> text = MakeMyUnk<CLngTokenTextIm>(u"a");
    const ResultPtr simple = MakeMyUnk<CLngTokenResultSimple>(text, 0u);
    CMyUnkPtr<CLngTokenTextI> piece;
    // Index 5 lies beyond the count of 1 and still gives the piece. Without a piece the count
    // drops to 0.
    simple->GetItem(5, piece);
    EXPECT_EQ(piece.Get(), text.Get());
    EXPECT_EQ(simple->GetCount(), 1u);
    EXPECT_EQ(MakeMyUnk<CLngTokenResultSimple>(CMyUnkPtr<CLngTokenTextI>(), 1u)->GetCount(), 0u);
}

TEST(TokenResults, ATextPieceCopiesWholeCharacters)
{
    // The limit counts characters, not UTF-16 units. U+20000 takes two units, so a limit of 2 on
    // the third text keeps three units; counting units would split the pair. A limit past the end
    // stops at the end of the text, and null gives empty text.
    struct SCase
    {
        const char16_t* text;
        std::uint32_t chars;
        std::u16string expected;
    } cases[] = {
        {u"abcdef", 3, u"abc"}, {u"ab", 5, u"ab"}, {u"a\U00020000b", 2, u"a\U00020000"},
        {u"abc", 0, u""},       {nullptr, 3, u""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(rovadel::crt::Utf16ToUtf8(c.expected));
        EXPECT_EQ(std::u16string(MakeMyUnk<CLngTokenTextIm>(c.text, c.chars)->GetText()),
                  c.expected);
    }
    EXPECT_EQ(std::u16string(MakeMyUnk<CLngTokenTextIm>(nullptr)->GetText()), u"");
}

TEST(TokenResults, ReleasingTheLastReferenceReleasesEverythingHeld)
{
    CMyUnkPtr<CLngTokenTextI> text = MakeMyUnk<CLngTokenTextIm>(u"a");
    {
        CMyUnkPtr<CLngTokenTextColl> coll = MakeMyUnk<CLngTokenTextColl>();
        coll->Add(text);
        coll->Add(text);
        const ResultPtr result = MakeMyUnk<CLngTokenResultIm>(0u, coll);
        const ResultPtr wrap = MakeMyUnk<CLngTokenResultWrap>(1u, result);
        // The three references are the local pointer and the two entries in the collection. The
        // result and its wrapper hold the collection, so they add none to the piece itself.
        EXPECT_EQ(text.GetUnk()->GetRefCount(), 3u);
    }
    EXPECT_EQ(text.GetUnk()->GetRefCount(), 1u);
}

} // namespace
