// Generated strings and texts, generation data, and the string generator with its starting
// context.

#include "TokenTestSupport.h"
#include "language/CLngStringIm.h"
#include "language/CLngTextIm.h"
#include "strings/CLngStringGeneratorIm.h"
#include "strings/CStringGenerationDataIm.h"

#include <gtest/gtest.h>

namespace
{

using namespace token_test;

// Returns a copy because the string object is a temporary: the characters are taken before it is
// released at the end of the statement.
std::u16string StringOf(const ResultPtr& result)
{
    return MakeMyUnk<CLngStringIm>(result)->GetText();
}

TEST(GeneratedStrings, JoinPiecesWithNothingBetween)
{
    EXPECT_EQ(StringOf(Pieces({u"ab", u"", u"cd"}, 1)), u"abcd");
    // U+20000 takes two UTF-16 units, so a correct join gives four units: the letter a, the
    // surrogate pair and the letter b.
    EXPECT_EQ(StringOf(Pieces({u"a\U00020000", u"b"}, 0)), u"a\U00020000b");
}

TEST(GeneratedStrings, NoPieceGivesTheEmptyTextNotNull)
{
    const CMyUnkPtr<CLngStringI> string = MakeMyUnk<CLngStringIm>(Pieces({}, 1));
    ASSERT_NE(string->GetText(), nullptr);
    EXPECT_EQ(string->GetText()[0], u'\0');
    // An empty result handle has to behave like a result without pieces and still give a readable
    // pointer.
    ASSERT_NE(MakeMyUnk<CLngStringIm>(ResultPtr())->GetText(), nullptr);
}

// The lone surrogate ends the first piece, so treating it as the start of a pair would take a
// second unit from beyond that piece. Checking unit by unit up to the terminator shows that
// nothing was added or lost.
TEST(GeneratedStrings, ALoneHighSurrogateAtAPieceEndIsCopiedAsOneUnit)
{
    const CMyUnkPtr<CLngStringI> string = MakeMyUnk<CLngStringIm>(Pieces({u"a\xD800", u"b"}, 0));
    const char16_t* text = string->GetText();
    EXPECT_EQ(text[0], u'a');
    EXPECT_EQ(text[1], u'\xD800');
    EXPECT_EQ(text[2], u'b');
    EXPECT_EQ(text[3], u'\0');
}

TEST(GeneratedStrings, GenerationDataKeepsTheLastValue)
{
    const CMyUnkPtr<CStringGenerationDataI> data = MakeMyUnk<CStringGenerationDataIm>();
    // The preset 99 shows that a failed GetValue leaves the caller's variable alone.
    std::uint32_t value = 99;
    EXPECT_FALSE(data->GetValue(value));
    EXPECT_EQ(value, 99u);
    data->SetValue(7);
    data->SetValue(26);
    ASSERT_TRUE(data->GetValue(value));
    EXPECT_EQ(value, 26u);
}

TEST(GeneratedStrings, ATextKeepsStringsAndTagsInOrder)
{
    const CMyUnkPtr<CLngTextIm> text = MakeMyUnk<CLngTextIm>();
    // The tags are deliberately not ascending, so a text that sorted by tag instead of keeping the
    // order of Add would fail.
    const std::uint32_t tags[] = {5, 3, 4};
    const char16_t* strings[] = {u"one", u"two", u"three"};
    for (int i = 0; i < 3; ++i)
        text->Add(tags[i], MakeMyUnk<CLngStringIm>(Pieces({strings[i]}, 0)));
    ASSERT_EQ(text->GetCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        std::uint32_t tag = 0;
        ASSERT_TRUE(text->GetTag(i, tag));
        EXPECT_EQ(tag, tags[i]);
        CMyUnkPtr<CLngStringI> string;
        ASSERT_TRUE(text->GetString(i, string));
        EXPECT_EQ(std::u16string(string->GetText()), strings[i]);
    }
    std::uint32_t tag = 42;
    CMyUnkPtr<CLngStringI> string;
    // Index 3 is one past the last of three entries. Both getters must refuse it and leave the
    // outputs as they were, which the preset tag 42 and the empty handle show.
    EXPECT_FALSE(text->GetTag(3, tag));
    EXPECT_FALSE(text->GetString(3, string));
    EXPECT_EQ(tag, 42u);
    EXPECT_FALSE(string);
}

// Records the context it was generated with.
class CContextProbe : public CLngTokenI
{
  public:
    void Generate(const CLngGenerationContext* context, ResultPtr& result) override
    {
        // Copied by value so the fields can be read after Generate returns; the pointers inside
        // still refer to the caller's objects.
        seen = *context;
        result = Pieces({u"probe"}, 1);
    }
    CLngGenerationContext seen;
};

TEST(GeneratedStrings, TheGeneratorStartsFromTheCallerDataAndNoOrigin)
{
    const CMyUnkPtr<CContextProbe> probe = MakeMyUnk<CContextProbe>();
    probe->seen.measureValue = &probe->seen.reserved; // anything but the starting values
    probe->seen.originSetting.position = 0;
    const CMyUnkPtr<CLngStringGeneratorI> generator =
        MakeMyUnk<CLngStringGeneratorIm>(TokenPtr(probe));
    int caller = 0;
    CMyUnkPtr<CLngStringI> string;
    generator->Generate(&caller, string);
    EXPECT_EQ(std::u16string(string->GetText()), u"probe");

    const CLngGenerationContext& seen = probe->seen;
    EXPECT_EQ(seen.callerData, &caller);
    EXPECT_EQ(seen.measureValue, nullptr);
    EXPECT_EQ(seen.stringReader, nullptr);
    EXPECT_EQ(seen.reserved, 0.0);
    const SOriginSetting& setting = seen.originSetting;
    // The fields are listed in the same order as the expected values, so the index in a failure
    // message picks out one field. Kind, customPart and systemKey are compared here too, although
    // IsDefault ignores them.
    const std::uint32_t fields[] = {setting.originSet,    setting.originKind, setting.customPart,
                                    setting.systemKeySet, setting.systemKey,  setting.position,
                                    setting.elementType};
    const std::uint32_t expected[] = {0, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fields[i], expected[i]) << "field " << i;
    EXPECT_TRUE(setting.IsDefault());
}

// The kind, custom part and system key do not count while originSet and systemKeySet are unset, so
// changing them leaves the setting default.
TEST(GeneratedStrings, TheOriginSettingIsDefaultWhateverItsIgnoredFields)
{
    SOriginSetting setting;
    setting.originKind = eOTEnd;
    setting.customPart = 3;
    setting.systemKey = eSKTDestination;
    EXPECT_TRUE(setting.IsDefault());
    for (int field = 0; field < 4; ++field)
    {
        // A fresh setting each turn means exactly one field differs, proving that each of the four
        // is enough alone to make the setting non-default.
        SOriginSetting other;
        if (field == 0)
            other.originSet = 1;
        if (field == 1)
            other.systemKeySet = 1;
        if (field == 2)
            other.position = ePTPrevious;
        if (field == 3)
            other.elementType = eOETJunction;
        EXPECT_FALSE(other.IsDefault()) << "field " << field;
    }
}

TEST(GeneratedStrings, TheGeneratorJoinsASentenceOrNothing)
{
    CMyUnkPtr<CLngTokenResultCache> cache = MakeMyUnk<CLngTokenResultCache>();
    // An empty name must silence the whole sentence, the literal pieces included, rather than
    // leave "Turn onto ." behind.
    for (const char16_t* name : {u"", u"Elm St"})
    {
        const TokenPtr sentence =
            Sequence({Literal(u"Turn onto "), Data(cache, name), Literal(u".")}, 0);
        CMyUnkPtr<CLngStringI> string;
        MakeMyUnk<CLngStringGeneratorIm>(sentence)->Generate(nullptr, string);
        EXPECT_EQ(std::u16string(string->GetText()), name[0] == 0 ? u"" : u"Turn onto Elm St.");
    }
}

} // namespace
