// Direction text generators: texts of a text key's strings, and one string per resource key.

#include "FactoryTestSupport.h"
#include "config/CDirConfigFormattingI.h"
#include "language/CDirTextGeneratorI.h"
#include "language/CLngTextI.h"
#include "language/CLngTextIm.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using factory_test::FactoryWorld;

// Plays the configuration group: a test fills the public map with key-to-string-id pairs and may
// change it between calls to redirect a key.
class FakeGroup : public CDirConfigGroupI
{
  public:
    std::map<std::uint32_t, std::u16string> resources;

    std::uint32_t GetId() override { return 0; }
    // Returns 1 and the id for a key in the map, 0 and an empty id otherwise. The pointer handed
    // out for a hit reaches into the map's own string, so it goes stale once that entry is
    // assigned or erased.
    std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) override
    {
        const auto found = resources.find(key);
        stringId = found != resources.end() ? found->second.c_str() : u"";
        return found != resources.end() ? 1u : 0u;
    }
};

struct TextWorld : FactoryWorld
{
    CMyUnkPtr<FakeGroup> group = MakeMyUnk<FakeGroup>();
    CMyUnkPtr<CLngTokenFactoryIm> factory;

    TextWorld()
    {
        // "Missing" is left out on purpose: the group knows it under key 4, the language does not.
        language->SetString(u"First", u"{one}")
            .SetString(u"Empty", u"")
            .SetString(u"Third", u"{three}")
            .SetString(u"Space", u"{ }")
            .SetString(u"Broken", u"{unclosed");
        // Keys 0 and 2 name plain literals, 1 an empty string, 3 a lone space, 4 an id the
        // language lacks and 5 a text that does not compile.
        group->resources = {{0, u"First"}, {1, u"Empty"},   {2, u"Third"},
                            {3, u"Space"}, {4, u"Missing"}, {5, u"Broken"}};
        factory = MakeFactory();
    }
};

// Reads a text back as (UTF-8 string, tag) pairs in order, so one comparison checks count, order
// and tags together. It uses EXPECT because gtest's ASSERT macros need a function that returns
// void.
std::vector<std::pair<std::string, std::uint32_t>> Entries(const CMyUnkPtr<CLngTextI>& text)
{
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    for (std::uint32_t i = 0; i < text->GetCount(); ++i)
    {
        CMyUnkPtr<CLngStringI> string;
        std::uint32_t tag = 0;
        EXPECT_TRUE(text->GetString(i, string));
        EXPECT_TRUE(text->GetTag(i, tag));
        entries.emplace_back(rovadel::crt::Utf16ToUtf8(string->GetText()), tag);
    }
    return entries;
}

// Gives the message of a std::runtime_error, or "" when the action completes; other exception
// types pass through. The action is a plain function pointer, so the lambdas handed in must
// capture nothing.
std::string FailureOf(void (*action)(CDirTextGeneratorImpl&), CDirTextGeneratorImpl& generator)
{
    try
    {
        action(generator);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "";
}

TEST(TextGenerator, LeavesEmptyStringsOutOfTheText)
{
    TextWorld world;
    CMyUnkPtr<CDirTextGeneratorImpl> generator =
        MakeMyUnk<CDirTextGeneratorImpl>(world.group, world.language, world.factory);
    // The key's collection has to exist before strings or expressions are added to it; without one
    // both calls throw.
    generator->AddCollection(7);
    // Starts at a value that is neither 0 nor 1, so the check below proves that the call wrote its
    // answer.
    std::uint32_t known = 9;
    generator->AddString(7, 0, 11, known);
    EXPECT_EQ(known, 1u);
    generator->AddString(7, 1, 12, known);
    generator->AddString(7, 2, 13, known);
    generator->AddExpression(7, u"{expr}");
    // Key 4 leads to an id the language lacks: the call reports 0 and adds no entry, but does not
    // throw.
    generator->AddString(7, 4, 14, known);
    EXPECT_EQ(known, 0u);
    CMyUnkPtr<CLngTextI> text;
    ASSERT_TRUE(generator->GenerateText(7, nullptr, text));
    // Tags 12 (empty string) and 14 (unknown string) leave no entry behind, and the expression
    // keeps its place in the order of the calls.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"one", 11}, {"three", 13}, {"expr", kDirExpressionStringTag}};
    EXPECT_EQ(Entries(text), expected);
}

TEST(TextGenerator, AResourceTheGroupLacksIsNoKnownString)
{
    TextWorld world;
    CMyUnkPtr<CDirTextGeneratorImpl> generator =
        MakeMyUnk<CDirTextGeneratorImpl>(world.group, world.language, world.factory);
    generator->AddCollection(1);
    // Starts as 1 so that the expected 0 has to come from the call.
    std::uint32_t known = 1;
    generator->AddString(1, 99, 3, known);
    EXPECT_EQ(known, 0u);
    CMyUnkPtr<CLngTextI> text;
    // A collection that exists but holds nothing still answers true with an empty text; false is
    // kept for a key without a collection.
    ASSERT_TRUE(generator->GenerateText(1, nullptr, text));
    EXPECT_EQ(text->GetCount(), 0u);
}

TEST(TextGenerator, AnUnknownTextKeyAnswersFalseAndFailuresAreGenericExceptions)
{
    TextWorld world;
    CMyUnkPtr<CDirTextGeneratorImpl> generator =
        MakeMyUnk<CDirTextGeneratorImpl>(world.group, world.language, world.factory);
    // The output pointer already holds an object, so comparing addresses shows that a false answer
    // leaves it alone.
    CMyUnkPtr<CLngTextI> untouched = MakeMyUnk<CLngTextIm>();
    CLngTextI* before = untouched.Get();
    EXPECT_FALSE(generator->GenerateText(3, nullptr, untouched));
    EXPECT_EQ(untouched.Get(), before);
    // No collection for the key; an expression or a known string that does not compile.
    EXPECT_EQ(FailureOf([](CDirTextGeneratorImpl& g) { g.AddExpression(3, u"{x}"); }, *generator),
              "Generic exception");
    EXPECT_EQ(FailureOf(
                  [](CDirTextGeneratorImpl& g)
                  {
                      std::uint32_t known = 0;
                      g.AddString(3, 0, 1, known);
                  },
                  *generator),
              "Generic exception");
    // With the collection in place, the two failures that follow come from the texts themselves:
    // "{x" and the string of key 5, "{unclosed".
    generator->AddCollection(3);
    EXPECT_EQ(FailureOf([](CDirTextGeneratorImpl& g) { g.AddExpression(3, u"{x"); }, *generator),
              "Generic exception");
    EXPECT_EQ(FailureOf(
                  [](CDirTextGeneratorImpl& g)
                  {
                      std::uint32_t known = 0;
                      g.AddString(3, 5, 1, known);
                  },
                  *generator),
              "Generic exception");
}

TEST(TextStringGenerator, GivesOneStringWithItsTag)
{
    TextWorld world;
    // Unlike the text generator, this one is given no language and needs no collection first: a
    // resource key maps straight to one string and its tag.
    CMyUnkPtr<CDirTextStringGeneratorImpl> generator =
        MakeMyUnk<CDirTextStringGeneratorImpl>(world.group, world.factory);
    std::uint32_t known = 9;
    generator->AddString(0, 4, known);
    EXPECT_EQ(known, 1u);
    generator->AddString(3, 6, known);
    generator->AddString(1, 7, known);
    generator->AddString(4, 8, known);
    EXPECT_EQ(known, 0u);
    // Set back to 9, since the call before already left 0 here.
    known = 9;
    generator->AddString(99, 8, known);
    EXPECT_EQ(known, 0u);

    CMyUnkPtr<CLngStringI> string;
    std::uint32_t tag = 0;
    ASSERT_TRUE(generator->GenerateString(0, nullptr, string, tag));
    EXPECT_EQ(rovadel::crt::Utf16ToUtf8(string->GetText()), "one");
    EXPECT_EQ(tag, 4u);
    // A space is a character.
    ASSERT_TRUE(generator->GenerateString(3, nullptr, string, tag));
    EXPECT_EQ(rovadel::crt::Utf16ToUtf8(string->GetText()), " ");
    EXPECT_EQ(tag, 6u);
    // Empty, unknown to the language, never registered: false and nothing written.
    for (const std::uint32_t key : {1u, 4u, 99u, 50u})
    {
        SCOPED_TRACE(key);
        CMyUnkPtr<CLngStringI> none;
        // A marker value: finding 77 afterwards proves that the failing call did not touch the
        // tag.
        tag = 77;
        EXPECT_FALSE(generator->GenerateString(key, nullptr, none, tag));
        EXPECT_FALSE(none);
        EXPECT_EQ(tag, 77u);
    }
}

TEST(TextStringGenerator, ARegistrationTwiceKeepsTheSecond)
{
    TextWorld world;
    CMyUnkPtr<CDirTextStringGeneratorImpl> generator =
        MakeMyUnk<CDirTextStringGeneratorImpl>(world.group, world.factory);
    std::uint32_t known = 0;
    generator->AddString(0, 1, known);
    // Key 0 now names another string, so the second registration differs from the first in text as
    // well as in tag.
    world.group->resources[0] = u"Third";
    generator->AddString(0, 2, known);
    CMyUnkPtr<CLngStringI> string;
    std::uint32_t tag = 0;
    ASSERT_TRUE(generator->GenerateString(0, nullptr, string, tag));
    EXPECT_EQ(rovadel::crt::Utf16ToUtf8(string->GetText()), "three");
    EXPECT_EQ(tag, 2u);
    // A second registration of a string the language lacks drops the generator.
    world.group->resources[0] = u"Missing";
    generator->AddString(0, 3, known);
    // Key 0 generated "three" a moment ago; false here means the older generator was removed
    // rather than kept as a fallback.
    EXPECT_FALSE(generator->GenerateString(0, nullptr, string, tag));
}

} // namespace
