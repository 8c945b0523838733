/*
 * Checks the rule language itself: how Not, And and Or group their operands, where and why a
 * faulty text is refused, when two texts share an evaluator, and how facts and keys are read. The
 * fixture keeps the positions, the facts, the collector and the data as members; tests change
 * these and call Evaluate again on the same tree. EvaluateWith first sets the facts from a bit
 * mask. A text goes from Parse through ParseWith to the factory, which throws CRuleParseError with
 * a column and a reason when it refuses.
 */
#include "core/CMyUnkWrap.h"
#include "core/LocaleTestSupport.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTokenEvaluatorI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/RuleParseError.h"
#include "support/generator/FakeFactsAccess.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

// The rule as ASCII for a trace (other units as "?").
std::string Narrow(const std::u16string& text)
{
    std::string narrow;
    for (char16_t c : text)
        narrow += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return narrow;
}

// Three facts a, b and c; a fact holds at (1, 0.0) when it is made true there.
class RuleLanguage : public ::testing::Test
{
  protected:
    RuleLanguage()
    {
        // The order gives a, b and c the indexes 0, 1 and 2, which the bit masks and the calls to
        // AddOccurrence and GetSearchCount use.
        for (const char16_t* name : {u"a", u"b", u"c"})
            m_facts->AddFact(name);
    }

    CMyUnkPtr<CTokenEvaluatorI> Parse(const std::u16string& rule)
    {
        return ParseWith(rule, m_facts);
    }
    CMyUnkPtr<CTokenEvaluatorI> ParseWith(const std::u16string& rule,
                                          const CMyUnkPtr<CFactsAccessI>& facts)
    {
        CMyUnkPtr<CTokenEvaluatorI> root;
        m_factory->ParseRuleExpression(CMyString(rule.c_str()), facts, root);
        return root;
    }
    // Evaluates root at (1, 0.0) with the facts of mask true there (bit 0 a, 1 b, 2 c).
    bool EvaluateWith(const CMyUnkPtr<CTokenEvaluatorI>& root, unsigned mask)
    {
        // Removes the occurrences of the last mask but keeps the facts known. Mask 0b101 then
        // makes a and c true at m_current and leaves b false.
        m_facts->Clear();
        for (std::uint32_t fact = 0; fact < 3; ++fact)
            if ((mask & (1u << fact)) != 0)
                m_facts->AddOccurrence(fact, m_current);
        return Evaluate(root);
    }
    bool Evaluate(const CMyUnkPtr<CTokenEvaluatorI>& root)
    {
        // The path stays unset, as the operands used here do not need one. The collector is not
        // emptied between calls, so its entries add up over a test.
        SRuleContext context;
        context.previous = &m_previous;
        context.current = &m_current;
        context.collector = &m_collector;
        context.data = m_data.Get();
        return root->Evaluate(context);
    }

    CMyUnkPtr<FakeFactsAccess> m_facts = MakeMyUnk<FakeFactsAccess>();
    // Neither a network nor names are given: fact operands, checkFact and checkKey work without
    // them.
    CMyUnkPtr<CRuleEvaluatorFactory> m_factory = CreateRuleEvaluatorFactory(nullptr, nullptr);
    SPathPosition m_previous{0, 0.0};
    SPathPosition m_current{1, 0.0};
    CMyVector<SFactPosition> m_collector;
    // Empty until a test makes one, which is a case of its own for checkKey.
    CMyUnkPtr<CRecognitionDataEditI> m_data;
};

struct SGroupingCase
{
    const char16_t* rule;
    std::function<bool(bool, bool, bool)> expected;
};

TEST_F(RuleLanguage, GroupsByPrecedenceAndParentheses)
{
    // With a alone true, the first rule is true; grouped from left to right as (a Or b) And c it
    // would be false. With no fact true, the second is false, while Not over the whole And would
    // be true.
    const SGroupingCase cases[] = {
        {u"@a Or @b And @c", [](bool a, bool b, bool c) { return a || (b && c); }},
        {u"Not @a And @b", [](bool a, bool b, bool) { return !a && b; }},
        {u"(@a Or @b) And @c", [](bool a, bool b, bool c) { return (a || b) && c; }},
        {u"Not @a Or @b And @c", [](bool a, bool b, bool c) { return !a || (b && c); }},
        {u"@a And Not @b And @c", [](bool a, bool b, bool c) { return a && !b && c; }},
        {u"Not (@a Or @b)", [](bool a, bool b, bool) { return !(a || b); }},
        {u"@a And (@b Or Not (@c))", [](bool a, bool b, bool c) { return a && (b || !c); }},
    };
    for (const SGroupingCase& test : cases)
    {
        SCOPED_TRACE(Narrow(test.rule));
        const CMyUnkPtr<CTokenEvaluatorI> root = Parse(test.rule);
        // Eight masks cover every combination of the three facts, so a wrong grouping that differs
        // anywhere shows up.
        for (unsigned mask = 0; mask < 8; ++mask)
            EXPECT_EQ(EvaluateWith(root, mask),
                      test.expected((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0))
                << "mask " << mask;
    }
}

TEST_F(RuleLanguage, AndAndOrLeaveTheRightOperandUnevaluatedWhenTheLeftDecides)
{
    // b is true and a is not, so And is decided by a and fact 1 is not searched.
    EXPECT_FALSE(EvaluateWith(Parse(u"@a And @b"), 0b010));
    EXPECT_EQ(m_facts->GetSearchCount(1), 0u);
    EXPECT_TRUE(EvaluateWith(Parse(u"@a Or @b"), 0b001));
    EXPECT_EQ(m_facts->GetSearchCount(1), 0u);
    EXPECT_TRUE(EvaluateWith(Parse(u"@a And @b"), 0b011));
    // With a true, And must look at b, and does so exactly once.
    EXPECT_EQ(m_facts->GetSearchCount(1), 1u);
}

struct SSyntaxErrorCase
{
    const char16_t* rule;
    std::uint32_t column;
    ERuleErrorReason reason;
};

TEST_F(RuleLanguage, RefusesEverySyntaxErrorAtItsColumn)
{
    // The call has 9 units up to the bracket, 117 in the parameter and 1 at the end, 127 together.
    // The fact name has 127 units without its @.
    const std::u16string longCall = u"checkKey(" + std::u16string(117, u'k') + u")";
    const std::u16string longFact = u"@" + std::u16string(127, u'f');
    // The zero is added as a separate unit because a literal would end at it. It stands in column
    // 4, after the blank.
    const std::u16string nul = std::u16string(u"@a ") + char16_t(0) + u"Or @b";
    using R = ERuleErrorReason;
    // Columns count from 1, and a text that ends too early is refused one past its last unit: the
    // empty rule at 1, three blanks at 4. An operator needs a plain blank after it. So "@a Or" has
    // an unexpected token at 4, whereas "@a Or " has an operator without an operand at 7.
    // Operators and function names keep to their letter case, which is why "or" and "CheckKey" are
    // refused.
    const SSyntaxErrorCase cases[] = {
        {u"", 1, R::eEmptyRule},
        {u"   ", 4, R::eEmptyRule},
        {u"Not Not @a", 5, R::eNotAfterNot},
        {u"@a Or", 4, R::eUnexpectedToken},
        {u"@a Or ", 7, R::eEndsInOperator},
        {u"@a And Not ", 12, R::eEndsInOperator},
        {u"(@a", 4, R::eUnclosedOpen},
        {u"@a And (", 9, R::eUnclosedOpen},
        {u"@a)", 3, R::eUnmatchedClose},
        {u"()", 2, R::eUnexpectedToken},
        {u"@a @b", 4, R::eUnexpectedToken},
        {u"And @a", 4, R::eBadCall},
        {u"@a or @b", 4, R::eUnexpectedToken},
        {u"@a Or@b", 4, R::eUnexpectedToken},
        {u"Not(@a)", 5, R::eBadCall},
        {u"@ a", 2, R::eBadFactName},
        {u"@1a", 2, R::eBadFactName},
        {u"@a And\t@b", 4, R::eUnexpectedToken},
        {u"@a And\u001C @b", 4, R::eUnexpectedToken},
        {u"@a And \u001C@b", 8, R::eUnexpectedToken},
        {u"checkKey (keyLastRoad)", 9, R::eBadCall},
        {u"checkRange(LENGTH, 0.5, 1)", 21, R::eBadCall},
        {u"checkKey(keyLastRoad", 21, R::eBadCall},
        {longCall.c_str(), 1, R::eCallTooLong},
        {longFact.c_str(), 2, R::eBadFactName},
        {nul.c_str(), 4, R::eUnexpectedToken},
        {u"nosuchFunction(a)", 1, R::eUnknownFunction},
        {u"CheckKey(keyLastRoad)", 1, R::eUnknownFunction},
        // Names as long as a function's, or one unit shorter or longer than one.
        {u"checkValuf(NAME, eNull)", 1, R::eUnknownFunction},
        {u"checkFac(d)", 1, R::eUnknownFunction},
        {u"checkFacts(d)", 1, R::eUnknownFunction},
        {u"@d", 1, R::eUnknownFact},
        {u"checkKey()", 10, R::eMissingParameter},
        {u"checkKey(,keyLastRoad)", 10, R::eEmptyParameter},
        {u"checkKey(keyStopInfo,)", 22, R::eEmptyParameter},
        {u"checkKey(keyStopInfo Arrive)", 22, R::eMissingComma},
        {u"checkKey(keyNothing)", 10, R::eBadParameter},
        {u"checkKey(keyLastRoad, True)", 23, R::eBadParameter},
        {u"checkKey(keyStopInfo, arrive)", 23, R::eBadParameter},
        {u"checkFact(d)", 11, R::eUnknownFact},
    };
    for (const SSyntaxErrorCase& test : cases)
    {
        // Compares addresses, not texts: a string built from the pointer alone would stop at the
        // zero, so this one case takes the full string.
        const std::u16string rule = test.rule == nul.c_str() ? nul : std::u16string(test.rule);
        SCOPED_TRACE(Narrow(rule));
        // The result starts with a valid evaluator, to show that a refused rule leaves it in
        // place.
        CMyUnkPtr<CTokenEvaluatorI> root = Parse(u"@a");
        const CTokenEvaluatorI* before = root.Get();
        try
        {
            m_factory->ParseRuleExpression(CMyString(rule.c_str(), rule.size()), m_facts, root);
            ADD_FAILURE() << "parsed";
        }
        catch (const CRuleParseError& error)
        {
            // The message is the same for every refusal; column and reason tell them apart.
            EXPECT_STREQ(error.what(), "Not implemented");
            EXPECT_EQ(error.GetColumn(), test.column);
            EXPECT_EQ(error.GetReason(), test.reason);
        }
        EXPECT_EQ(root.Get(), before);
    }
}

TEST_F(RuleLanguage, FactsReadWithoutAFactsAccessAreRefused)
{
    // In the second rule checkKey alone would parse without facts, and checkFact is what makes
    // them necessary.
    for (const char16_t* rule : {u"@a", u"checkKey(keyLastRoad) Or checkFact(a)"})
    {
        try
        {
            ParseWith(rule, nullptr);
            ADD_FAILURE() << "parsed";
        }
        catch (const CRuleParseError& error)
        {
            EXPECT_EQ(error.GetReason(), ERuleErrorReason::eNoFacts);
        }
    }
}

TEST_F(RuleLanguage, OneNodePerOperandTextAndTwoForABlanksDifference)
{
    // Only the address is kept once the returned pair is gone, so the later comparison counts on
    // the factory holding on to its evaluators.
    const CTokenEvaluatorI* first = Parse(u"checkKey(keyStopInfo, Arrive)").Get();
    Parse(u"@b Or checkKey(keyStopInfo, Arrive)");
    EXPECT_EQ(Parse(u"checkKey(keyStopInfo, Arrive)").Get(), first);
    // Operands are matched as they are written: without the blank after the comma, the same call
    // gets a second evaluator.
    EXPECT_NE(Parse(u"checkKey(keyStopInfo, Arrive)").Get(),
              Parse(u"checkKey(keyStopInfo,Arrive)").Get());
    EXPECT_EQ(Parse(u"@a").Get(), Parse(u"@a").Get());
    // checkKey reads no facts, so a parse without facts and one with them share the evaluator.
    EXPECT_EQ(ParseWith(u"checkKey(keyLastRoad)", nullptr).Get(),
              Parse(u"checkKey(keyLastRoad)").Get());
}

TEST_F(RuleLanguage, OperandWrittenAlikeWithOtherFactsIsBoundToItsOwnFacts)
{
    // Here a has index 0 as well but holds at m_current, while the fixture's a has no occurrence.
    // Sharing one evaluator would give both rules the same answer.
    CMyUnkPtr<FakeFactsAccess> others = MakeMyUnk<FakeFactsAccess>();
    others->AddFact(u"a");
    others->AddOccurrence(0, m_current);
    const CMyUnkPtr<CTokenEvaluatorI> mine = Parse(u"checkFact(a)");
    const CMyUnkPtr<CTokenEvaluatorI> theirs = ParseWith(u"checkFact(a)", others);
    EXPECT_NE(mine.Get(), theirs.Get());
    EXPECT_NE(Parse(u"@a").Get(), ParseWith(u"@a", others).Get());
    EXPECT_TRUE(Evaluate(theirs));
    EXPECT_FALSE(Evaluate(mine));
}

TEST_F(RuleLanguage, SurplusParametersAreNeverRead)
{
    m_data = MakeMyUnk<CRecognitionData>();
    m_data->SetDouble(kRecAttrStopInfo, 3);
    EXPECT_TRUE(Evaluate(Parse(u"checkKey(keyStopInfo, Arrive, 7)")));
    // After the second parameter even the separation is not checked: "7 8" without a comma would
    // be refused as missing one if it were read.
    EXPECT_TRUE(Evaluate(Parse(u"checkKey(keyStopInfo, Arrive, 7 8 x-y)")));
}

TEST_F(RuleLanguage, SkipsUnicodeSpacesButNotTheInformationSeparators)
{
    m_facts->AddOccurrence(0, m_current);
    m_facts->AddOccurrence(1, m_current);
    // Ideographic, no-break and em spaces are skipped around operands. The unit directly after And
    // is still a plain blank, since a tab in that place is refused.
    EXPECT_TRUE(Evaluate(Parse(u"\u3000@a\u00A0And \u3000\u00A0@b\u2003")));
    EXPECT_TRUE(Evaluate(Parse(u"\u0085checkFact( a )")));
}

TEST_F(RuleLanguage, ClassifiesCodePointsWhateverTheThreadCodePage)
{
    locale_test::ScopedThreadLocale russian("ru", "RU");
    ASSERT_TRUE(russian.Ok());
    // A Cyrillic and an accented Latin letter in one name, both letters by their code points
    // whatever the thread's locale.
    m_facts->AddFact(u"\u0427\u00E9");
    EXPECT_NO_THROW(Parse(u"@\u0427\u00E9"));
    // Through the Russian code page U+00D7 would be a letter, making one fact name of it.
    m_facts->AddFact(u"a\u00D7");
    // The fact with the multiplication sign is known, so a parser that took the sign for a letter
    // would succeed here. The expected reading is fact a followed by a token that does not belong.
    try
    {
        Parse(u"@a\u00D7");
        ADD_FAILURE() << "parsed";
    }
    catch (const CRuleParseError& error)
    {
        EXPECT_EQ(error.GetReason(), ERuleErrorReason::eUnexpectedToken);
    }
}

TEST_F(RuleLanguage, FactOperandMatchesTheSeamAndPassesOverEarlierOccurrences)
{
    const CMyUnkPtr<CTokenEvaluatorI> root = Parse(u"@a");
    m_facts->AddOccurrence(0, SPathPosition(1, 0.25));
    m_facts->AddOccurrence(0, SPathPosition(2, 0.0));
    // The end of element 1 is the start of element 2, so the match is occurrence 1 at (2, 0.0),
    // and occurrence 0 at (1, 0.25) is passed over.
    m_current = SPathPosition(1, 1.0);
    EXPECT_TRUE(Evaluate(root));
    ASSERT_EQ(m_collector.GetSize(), 1);
    EXPECT_EQ(m_collector[0].occurrence, 1u);
    m_current = SPathPosition(1, 0.5);
    EXPECT_FALSE(Evaluate(root));
    // The position moves back here. The search must find occurrence 0 although a later one matched
    // before.
    m_current = SPathPosition(1, 0.25);
    EXPECT_TRUE(Evaluate(root));
    m_current = SPathPosition(1, 0.0);
    EXPECT_FALSE(Evaluate(root));
    // Two evaluations matched and two did not; a miss adds no entry.
    EXPECT_EQ(m_collector.GetSize(), 2);
}

TEST_F(RuleLanguage, CheckFactLooksAtTheStartOfTheElementAfterThePreviousPosition)
{
    const CMyUnkPtr<CTokenEvaluatorI> root = Parse(u"checkFact(b)");
    m_facts->AddOccurrence(1, SPathPosition(0, 0.0));
    // One past 0xFFFFFFFF wraps to element 0, where b has its occurrence, so the current position
    // (3, 0.5) plays no part. With previous element 0 the place is (1, 0.0), where b has none.
    m_previous = SPathPosition(0xFFFFFFFFu, 0.0);
    m_current = SPathPosition(3, 0.5);
    EXPECT_TRUE(Evaluate(root));
    m_previous = SPathPosition(0, 0.0);
    EXPECT_FALSE(Evaluate(root));
}

TEST_F(RuleLanguage, CollectsEveryFactReadOnce)
{
    CMyVector<std::uint32_t> ids;
    // The index of b is in the list beforehand and must not be added again. c occurs twice in the
    // rule and counts once, and checkKey adds nothing, which leaves three.
    ids.Add(1);
    Parse(u"@c And (@a Or Not @c) Or checkFact(b) Or checkKey(keyLastRoad)")->CollectFactIds(ids);
    ASSERT_EQ(ids.GetSize(), 3);
    // Sorted first, so that the test does not depend on the order of collection.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[1], 1u);
    EXPECT_EQ(ids[2], 2u);
}

struct SKeyCase
{
    const char16_t* rule;
    bool hasValue;
    double value;
    bool expected;
};

TEST_F(RuleLanguage, KeyMasksTable)
{
    // Arrive matches 3 but not 1, and Continue matches 2 where Start does not. Without a second
    // parameter a stored value is enough, even 0, while a missing value is false.
    const SKeyCase cases[] = {
        {u"checkKey(keyStopInfo, Arrive)", true, 3, true},
        {u"checkKey(keyStopInfo, Arrive)", true, 1, false},
        {u"checkKey(keyStopInfo, Footer)", true, 16, true},
        {u"checkKey(keyStopInfo)", true, 0, true},
        {u"checkKey(keyStopInfo)", false, 0, false},
        {u"checkKey(keyLastRoad)", true, 7, true},
        {u"checkKey(keyDepartment, Continue)", true, 2, true},
        {u"checkKey(keyDepartment, Start)", true, 2, false},
        {u"checkKey(keyIsTurningArc, True)", true, 1, true},
        {u"checkKey(keyIsTurningArc, True)", false, 0, false},
    };
    for (const SKeyCase& test : cases)
    {
        const std::u16string rule(test.rule);
        SCOPED_TRACE(::testing::Message() << Narrow(rule) << " " << test.value);
        m_data = MakeMyUnk<CRecognitionData>();
        // The attribute to fill is found from the key's name in the rule text; a rule that
        // contains none of the three names gets the turning arc.
        const std::uint32_t id = rule.find(u"StopInfo") != std::u16string::npos   ? kRecAttrStopInfo
                                 : rule.find(u"LastRoad") != std::u16string::npos ? kRecAttrLastRoad
                                 : rule.find(u"Department") != std::u16string::npos
                                     ? kRecAttrDepartureKind
                                     : kRecAttrTurningArc;
        if (test.hasValue)
            m_data->SetDouble(id, test.value);
        EXPECT_EQ(Evaluate(Parse(rule)), test.expected);
    }
}

TEST_F(RuleLanguage, KeyFalseMaskHoldsWhenTheFlagIsAbsentOrClear)
{
    const CMyUnkPtr<CTokenEvaluatorI> root = Parse(u"checkKey(keyIsElevation, False)");
    // False matches a flag that is absent or 0, but some data object has to be there to be asked.
    EXPECT_FALSE(Evaluate(root)); // no data
    m_data = MakeMyUnk<CRecognitionData>();
    EXPECT_TRUE(Evaluate(root));
    m_data->SetDouble(kRecAttrElevation, 0);
    EXPECT_TRUE(Evaluate(root));
    m_data->SetDouble(kRecAttrElevation, 1);
    EXPECT_FALSE(Evaluate(root));
}

TEST_F(RuleLanguage, RefusesATreeDeeperThanTheBoundInsteadOfRecursingWithoutLimit)
{
    std::u16string chain = u"@a";
    // Starting at 1 makes a chain of kMaxRuleDepth operands, which is still accepted. The operand
    // added afterwards takes it one over the bound.
    for (std::uint32_t i = 1; i < kMaxRuleDepth; ++i)
        chain += u" And @b";
    EXPECT_NO_THROW(Parse(chain));
    chain += u" And @c";
    EXPECT_THROW(Parse(chain), CRuleParseError);

    std::u16string nested;
    // Each Not adds a level to the tree, so 100000 of them must end in a refusal before the call
    // stack runs out.
    for (int i = 0; i < 100000; ++i)
        nested += u"Not (";
    nested += u"@a" + std::u16string(100000, u')');
    try
    {
        Parse(nested);
        ADD_FAILURE() << "parsed";
    }
    catch (const CRuleParseError& error)
    {
        EXPECT_EQ(error.GetReason(), ERuleErrorReason::eTooDeep);
    }
    // Parentheses alone add no level: the same number of them around one operand parses and
    // evaluates like @a.
    const std::u16string grouped =
        std::u16string(100000, u'(') + u"@a" + std::u16string(100000, u')');
    EXPECT_TRUE(EvaluateWith(Parse(grouped), 1));
}

} // namespace
