/*
 * Checks how a style's conflict resolver section and instructions section become config objects
 * and messages. The helpers Conflicts and Instructions wrap a test's XML in an otherwise valid
 * style named Car, parse it, and hand back the objects read along with the messages. Both add a
 * valid sibling of their own, so that bad input can be dropped without taking the section and the
 * style with it. Two tests build a whole file instead, to watch a second style being dropped.
 */
#include "ParsedConfig.h"
#include "config/CDirConfigInstructionsI.h"
#include "core/ThreadLocale.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using rovadel::test::DirectionsFileBuilder;
using rovadel::test::ParsedStyles;
using rovadel::test::ParseStyle;
using rovadel::test::ParseStyles;
using rovadel::test::StyleBuilder;
using rovadel::test::ToUtf8;
using testing::ElementsAre;

const std::string kStyle = "/Settings/Styles/Style";

// The conflicts read from the given children (a valid conflict is kept last so the section never
// fails), and the messages.
struct ReadConflicts
{
    std::vector<CMyUnkPtr<CDirConfigConflictI>> conflicts;
    std::vector<std::string> messages;
};

// The added conflict K is what makes the lookups below possible even when the children are all
// rejected: a section without a conflict loses its style, and there would be no Car to ask for its
// resolver.
ReadConflicts Conflicts(const std::string& children)
{
    const ParsedStyles parsed = ParseStyle(StyleBuilder("Car").ConflictResolver(
        children + R"(<Conflict primary="K" secondary="K" action="eCATMerge" priority="1"/>)"));
    ReadConflicts read;
    read.messages = parsed.Messages();
    CMyUnkPtr<CDirConfigConflictResolverI> resolver;
    parsed.Style("Car")->GetConflictResolver(resolver);
    // Stops one short of the end to leave out K: with a count of 3, items 0 and 1 are copied.
    // Comparing i + 1 also holds for a count of zero, where GetCount() - 1 would wrap round to a
    // huge unsigned number.
    for (std::uint32_t i = 0; i + 1 < resolver->GetCount(); ++i)
    {
        CMyUnkPtr<CDirConfigConflictI> conflict;
        resolver->GetItem(static_cast<std::int32_t>(i), conflict);
        read.conflicts.push_back(conflict);
    }
    return read;
}

TEST(ConflictResolverSection, ReadsEveryAttribute)
{
    const ReadConflicts read =
        Conflicts(R"(<Conflict primary="Turn" secondary="Ramp" action="ecatreplacesecondary")"
                  R"( priority=" 7th" result="" origin="Start" distanceThreshold="0.25"/>)"
                  R"(<Conflict primary="A" secondary="B" action="eCATAbsorb" priority="high")"
                  R"( distanceThreshold="far"/>)"
                  R"(<Conflict primary="A" secondary="B" action="eCATExtend" priority="-3"/>)");
    ASSERT_EQ(read.conflicts.size(), 3u);
    CDirConfigConflictI& first = *read.conflicts[0];
    EXPECT_EQ(ToUtf8(first.GetPrimary()), "Turn");
    EXPECT_EQ(ToUtf8(first.GetSecondary()), "Ramp");
    EXPECT_EQ(first.GetAction(), 7u);
    // Priority is read leniently: " 7th" skips the space and stops at the first letter, giving 7.
    EXPECT_EQ(first.GetPriority(), 7);
    const char16_t* text = nullptr;
    // The optional getters return 1 and fill their argument, or return 0 when there is no value,
    // so the return value has to be checked before the argument is used.
    EXPECT_EQ(first.GetResult(text), 0u);
    ASSERT_EQ(first.GetOrigin(text), 1u);
    EXPECT_EQ(ToUtf8(text), "Start");
    double threshold = 0;
    ASSERT_EQ(first.GetDistanceThreshold(threshold), 1u);
    EXPECT_DOUBLE_EQ(threshold, 0.25);

    CDirConfigConflictI& second = *read.conflicts[1];
    // Text that does not start with a number reads as 0, and no message is given for it.
    EXPECT_EQ(second.GetPriority(), 0);
    // A threshold that is present but unreadable still counts as set: "far" gives 1 and the value
    // 0.0. The third conflict lacks the attribute and gives 0.
    ASSERT_EQ(second.GetDistanceThreshold(threshold), 1u);
    EXPECT_EQ(threshold, 0.0);

    CDirConfigConflictI& third = *read.conflicts[2];
    EXPECT_EQ(third.GetPriority(), -3);
    EXPECT_EQ(third.GetDistanceThreshold(threshold), 0u);
    EXPECT_EQ(third.GetOrigin(text), 0u);
    EXPECT_TRUE(read.messages.empty());
}

// Each case has one fault and must give exactly one message. The attributes left out in turn are
// the required ones; the last case shows that an action needs its prefix, as "Merge" is refused
// where "eCATMerge" is accepted.
TEST(ConflictResolverSection, BadConflictsAreDroppedOneByOne)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    const Case cases[] = {
        {R"(<Conflict secondary="B" action="eCATMerge" priority="1"/>)",
         "Attribute \"primary\" is absent."},
        {R"(<Conflict primary="A" action="eCATMerge" priority="1"/>)",
         "Attribute \"secondary\" is absent."},
        {R"(<Conflict primary="A" secondary="B" priority="1"/>)",
         "Attribute \"action\" is absent."},
        {R"(<Conflict primary="A" secondary="B" action="eCATMerge"/>)",
         "Attribute \"priority\" is absent."},
        {R"(<Conflict primary="A" secondary="B" action="Merge" priority="1"/>)",
         "Cannot convert value: \"Merge\"."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const ReadConflicts read = Conflicts(c.xml);
        EXPECT_TRUE(read.conflicts.empty());
        EXPECT_THAT(read.messages, ElementsAre(c.message));
    }
}

TEST(ConflictResolverSection, DistanceThresholdIgnoresTheThreadLocale)
{
    // German writes a decimal comma; the configuration is machine text all the same.
    SetThreadLocaleFromNames("de", "DE");
    // The parse runs under the German locale. Read with a decimal comma, "1.5" would end at the
    // point and give 1.
    const ReadConflicts read = Conflicts(R"(<Conflict primary="A" secondary="B")"
                                         R"( action="eCATMerge" priority="1")"
                                         R"( distanceThreshold="1.5"/>)");
    // Switched back before the first ASSERT, because a failing ASSERT returns from the test and
    // would leave the German locale on the thread for later tests.
    SetThreadLocaleFromNames("en", "US");
    ASSERT_EQ(read.conflicts.size(), 1u);
    double threshold = 0;
    read.conflicts[0]->GetDistanceThreshold(threshold);
    EXPECT_DOUBLE_EQ(threshold, 1.5);
}

// Rule is not a Conflict, so the section counts as empty. Car is the default style and keeps the
// file loadable while Walk is dropped.
TEST(ConflictResolverSection, EmptySectionDropsTheStyle)
{
    const ParsedStyles parsed = ParseStyles(
        DirectionsFileBuilder()
            .Style(StyleBuilder("Car"))
            .AddStyle(StyleBuilder("Walk").WithoutDefault().ConflictResolver("<Rule/>")));
    ASSERT_FALSE(parsed.failure);
    EXPECT_FALSE(parsed.Style("Walk"));
    EXPECT_THAT(parsed.Messages(), ElementsAre("No conflict resolvers were found."));
    EXPECT_EQ(parsed.errors[0].second, parsed.ContextAt(kStyle + "/ConflictResolver"));
}

// The instructions of one evaluator read from the given Instruction children, and the messages.
struct ReadInstructions
{
    CMyUnkPtr<CDirConfigInstructionsI> evaluators;
    std::vector<CMyUnkPtr<CDirConfigInstructionI>> instructions;
    std::vector<std::string> messages;
};

// The children go into the evaluator Turn. The second evaluator, Keep, is valid whatever the
// children are, so the instructions section and the style survive when Turn is dropped.
ReadInstructions Instructions(const std::string& children)
{
    const ParsedStyles parsed = ParseStyle(StyleBuilder("Car").Instructions(
        R"(<Evaluator recognizerId="Turn" type="eETMultiple">)" + children +
        R"(</Evaluator><Evaluator recognizerId="Keep" type="eETStop">)"
        R"(<Instruction type="eITArrive"><Resource stringId="Arrive"/></Instruction>)"
        R"(</Evaluator>)"));
    ReadInstructions read;
    read.messages = parsed.Messages();
    parsed.Style("Car")->GetInstructions(read.evaluators);
    CMyUnkPtr<CDirConfigEvaluatorI> evaluator;
    read.evaluators->GetItem(0, evaluator);
    // With Turn dropped, item 0 is Keep, and its eITArrive instruction would pass for one of the
    // children; the instruction list is left empty instead.
    if (read.evaluators->GetCount() < 2)
        return read;
    CMyUnkPtr<CDirConfigInstructionCollI> all = CreateDirConfigInstructionColl();
    // Instructions are handed out by group, so groups 0 to 7 are gathered into one collection. The
    // result follows the group id first, and an instruction in a higher group would be missed.
    for (std::uint32_t group = 0; group < 8; ++group)
        evaluator->CollectInstructions(group, all);
    for (std::uint32_t i = 0; i < all->GetCount(); ++i)
    {
        CMyUnkPtr<CDirConfigInstructionI> instruction;
        all->GetItem(static_cast<std::int32_t>(i), instruction);
        read.instructions.push_back(instruction);
    }
    return read;
}

TEST(InstructionsSection, ReadsGroupTypeRuleAndResourcesByKey)
{
    const ReadInstructions read = Instructions(
        R"(<Instruction type="eITTurn"><Resource stringId="A"/><Resource stringId="B"/>)"
        R"(</Instruction>)"
        R"(<Instruction groupId="depart" type="eITPassage"><Rule>x &gt; 1</Rule>)"
        R"(<Resource key="ViolationTime" stringId="V"/><Resource key="Street" stringId="S"/>)"
        R"(</Instruction>)"
        R"(<Instruction groupId="Door" type="eITElevation"><Resource key="General" stringId="G"/>)"
        R"(<Resource stringId="H"/></Instruction>)");
    ASSERT_EQ(read.instructions.size(), 3u);
    const char16_t* text = nullptr;

    CDirConfigInstructionI& general = *read.instructions[0];
    EXPECT_EQ(general.GetGroupId(), 0u);
    EXPECT_EQ(general.GetType(), 0u);
    EXPECT_EQ(general.GetRule(text), 0u);
    // Both resources lack a key and so share key 6; the later one, B, takes the place of A, which
    // leaves a count of 1.
    EXPECT_EQ(general.GetResourceCount(), 1u);
    ASSERT_EQ(general.GetResource(6, text), 1u);
    EXPECT_EQ(ToUtf8(text), "B");

    CDirConfigInstructionI& depart = *read.instructions[1];
    EXPECT_EQ(depart.GetGroupId(), 2u);
    EXPECT_EQ(depart.GetType(), 13u);
    ASSERT_EQ(depart.GetRule(text), 1u);
    EXPECT_EQ(ToUtf8(text), "x > 1");
    EXPECT_EQ(depart.GetResourceCount(), 2u);
    ASSERT_EQ(depart.GetResource(10, text), 1u);
    EXPECT_EQ(ToUtf8(text), "V");
    ASSERT_EQ(depart.GetResource(16, text), 1u);
    EXPECT_EQ(ToUtf8(text), "S");

    // A key-less resource after key General replaces it without complaint.
    CDirConfigInstructionI& door = *read.instructions[2];
    EXPECT_EQ(door.GetType(), 14u);
    ASSERT_EQ(door.GetResource(6, text), 1u);
    EXPECT_EQ(ToUtf8(text), "H");
    EXPECT_TRUE(read.messages.empty());
}

// A valid instruction K follows each bad one, so the evaluator stays and the single instruction
// found must be K.
TEST(InstructionsSection, BadInstructionsAreDroppedOneByOne)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    // Order matters for a double key: A without a key followed by B with key General is refused
    // here, while the reverse order in the test above is accepted. A Rule element without text is
    // an error too, not a rule left unset.
    const Case cases[] = {
        {R"(<Instruction type="eITTurn"><Resource stringId="A"/>)"
         R"(<Resource key="General" stringId="B"/></Instruction>)",
         "Can not have more than one resource with the same 'key'."},
        {R"(<Instruction type="eITTurn"><Resource key="11" stringId="A"/></Instruction>)",
         "Cannot convert value: \"11\"."},
        {R"(<Instruction type="eITTurn"><Resource key="Street"/></Instruction>)",
         "Attribute \"stringId\" is absent."},
        {R"(<Instruction type="eITTurn"/>)", "Must have at least one resource for instruction."},
        {R"(<Instruction groupId="Middle" type="eITTurn"><Resource stringId="A"/></Instruction>)",
         "Cannot convert value: \"Middle\"."},
        {R"(<Instruction><Resource stringId="A"/></Instruction>)", "Attribute \"type\" is absent."},
        {R"(<Instruction type="eITTurn"><Rule>a</Rule><Rule>b</Rule>)"
         R"(<Resource stringId="A"/></Instruction>)",
         "Rule must be only one."},
        {R"(<Instruction type="eITTurn"><Rule/><Resource stringId="A"/></Instruction>)",
         "Cannot find text of \"Rule\" element child."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const ReadInstructions read = Instructions(
            std::string(c.xml) + R"(<Instruction type="eITTurn"><Resource stringId="K"/>)"
                                 R"(</Instruction>)");
        ASSERT_EQ(read.instructions.size(), 1u);
        EXPECT_THAT(read.messages, ElementsAre(c.message));
    }
}

TEST(InstructionsSection, EvaluatorWithoutInstructionsIsDroppedThenTheStyle)
{
    const ReadInstructions read =
        Instructions(R"(<Instruction type="eITNothing"><Resource stringId="A"/></Instruction>)");
    EXPECT_EQ(read.evaluators->GetCount(), 1u);
    EXPECT_THAT(read.messages, ElementsAre("Cannot convert value: \"eITNothing\".",
                                           "No evaluator's instructions were found."));

    // Walk has one evaluator and no spare, so dropping it empties the section and the style goes
    // as well. The messages therefore run from the inner element outwards.
    const ParsedStyles parsed =
        ParseStyles(DirectionsFileBuilder()
                        .Style(StyleBuilder("Car"))
                        .AddStyle(StyleBuilder("Walk").WithoutDefault().Instructions(
                            R"(<Evaluator recognizerId="Turn" type="eETSingle"/>)")));
    EXPECT_FALSE(parsed.Style("Walk"));
    EXPECT_THAT(parsed.Messages(), ElementsAre("No evaluator's instructions were found.",
                                               "No evaluators were found."));
    EXPECT_EQ(parsed.errors[0].second, parsed.ContextAt(kStyle + "/Instructions/Evaluator"));
    EXPECT_EQ(parsed.errors[1].second, parsed.ContextAt(kStyle + "/Instructions"));
}

} // namespace
