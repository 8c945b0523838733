/*
 * Checks how fact occurrences along a path are found, numbered, cached and reset, and how a
 * configured section becomes facts. The first group feeds CFactsAccessIm from a stub generator
 * with a fixed element list, so answers can be compared with a plain search of that list. The
 * later groups run Init on a fake network, a small facts section and a rule parser, then compare
 * occurrences with hand-worked lists. Searches come after Reset with a path, which starts the
 * generators and drops earlier occurrences and data. Where attributes matter, they are added
 * before Init, and the network gets its route before Reset.
 */
#include "config/CDirConfigFactsI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyUnkWrap.h"
#include "generator/CFactsAccessIm.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "platform/win/System.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathIm.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::FakeDirectionsNetwork;
using rovadel::test::PathOfRecords;

// Builds a path of the given length whose records get the distinct numbers 100, 101 and so on, so
// PathOf(3) holds 100, 101 and 102. These numbers differ from the element indexes 0, 1, 2 that the
// searches use.
CMyUnkPtr<CPathI> PathOf(std::uint32_t elements)
{
    std::vector<SNetworkElement> records;
    for (std::uint32_t i = 0; i < elements; ++i)
        records.push_back(EdgeRecord(100 + i));
    return PathOfRecords(records);
}

// A generator that yields the listed elements (and counts how often it is asked).
class StubGenerator : public CFactGeneratorI
{
  public:
    StubGenerator(const char16_t* name, std::vector<std::uint32_t> elements)
        : m_name(name), m_elements(std::move(elements))
    {
    }
    const CMyString& GetName() override { return m_name; }
    // The path is ignored, so the listed elements may lie past its element count. Start does not
    // rewind the cursor either; that is left to Reset, which the access has to call before a new
    // route yields anything again.
    void Start(const CMyUnkPtr<CPathI>&) override { ++starts; }
    void Reset() override { m_cursor = 0; }
    bool Next(SFactOccurrence& occurrence) override
    {
        // Counted before the end check, so a call that finds the list exhausted counts as well.
        ++nexts;
        if (m_cursor >= m_elements.size())
            return false;
        // The occurrence carries no data storage; the tests with real data read it through the
        // value index instead.
        occurrence.value = kFactNoValue;
        // The elements come out in list order, so a list has to be ascending for "first in the
        // list" and "first along the path" to mean the same occurrence.
        occurrence.position = SPathPosition{m_elements[m_cursor++], 0.0};
        return true;
    }
    int starts = 0;
    int nexts = 0;

  private:
    CMyString m_name;
    std::vector<std::uint32_t> m_elements;
    std::size_t m_cursor = 0;
};

// Fills the access directly from generators, with no network, section or rule parser. A fact's
// index is its place in the vector: the first generator is fact 0, which is the index the searches
// below pass.
CMyUnkPtr<CFactsAccessIm> AccessOver(std::vector<CMyUnkPtr<CFactGeneratorI>> generators)
{
    CMyUnkPtr<CFactGeneratorsSetIm> set = MakeMyUnk<CFactGeneratorsSetIm>();
    for (const auto& generator : generators)
        set->Add(generator);
    CMyUnkPtr<CFactsAccessIm> access = MakeMyUnk<CFactsAccessIm>();
    access->InitFromSet(set);
    return access;
}

// Gives a position that no test path contains. An answer that was never written therefore cannot
// pass for a found one, and a failed search can be checked for leaving its output alone.
SFactPosition Unfound()
{
    SFactPosition p;
    p.position = SPathPosition{0xFFFFFFFFu, 1.0e300};
    return p;
}

// With occurrences at 2 and 5, a search from 0 gives number 0 at element 2, one from 3 gives
// number 1 at element 5, and one from 6 gives nothing. The number counts from the start of the
// route, not from the element asked for.
TEST(FactPositions, OccurrencesAtTwoAndFiveAreFoundFromAnyElement)
{
    auto stub = MakeMyUnk<StubGenerator>(u"Stub", std::vector<std::uint32_t>{2, 5});
    auto access = AccessOver({stub});
    access->Reset(PathOf(8));

    SFactPosition first = Unfound();
    ASSERT_TRUE(access->FindFactPosition(0, 0, first));
    EXPECT_EQ(first.position, (SPathPosition{2, 0.0}));
    EXPECT_EQ(first.occurrence, 0u);
    EXPECT_EQ(first.value, kFactNoValue);

    SFactPosition next = first;
    // The same object is both input and output, so the access has to take the old position from it
    // before writing the new one. Occurrences() below relies on this too.
    ASSERT_TRUE(access->FindNextFactPosition(next, next));
    EXPECT_EQ(next.position, (SPathPosition{5, 0.0}));
    EXPECT_EQ(next.occurrence, 1u);
    EXPECT_FALSE(access->FindNextFactPosition(next, next));

    SFactPosition fromThree = Unfound();
    ASSERT_TRUE(access->FindFactPosition(3, 0, fromThree));
    EXPECT_EQ(fromThree.position, (SPathPosition{5, 0.0}));
    EXPECT_EQ(fromThree.occurrence, 1u);

    SFactPosition fromSix = Unfound();
    EXPECT_FALSE(access->FindFactPosition(6, 0, fromSix));
    EXPECT_EQ(fromSix.position.element, 0xFFFFFFFFu);      // left unchanged
    EXPECT_FALSE(access->FindFactPosition(8, 0, fromSix)); // the element count
}

// The recognizers ask the elements in order, and the access tries its last answer first: asked in
// any order, each element still finds the first occurrence at or after it.
TEST(FactPositions, ElementsAskedInAnyOrderFindTheFirstOccurrenceAtOrAfterThem)
{
    // Element 3 occurs twice, as numbers 1 and 2. Asking from 2 or 3 has to give number 1, even
    // when a later occurrence was the last answer.
    const std::vector<std::uint32_t> at{1, 3, 3, 6};
    auto access = AccessOver({MakeMyUnk<StubGenerator>(u"Stub", at)});
    access->Reset(PathOf(9));
    // The order jumps both ways. For example, 7 finds nothing because the list ends at 6, yet the
    // 6 asked right after it must still find number 3, and the following 3 must go back to number
    // 1.
    for (const std::uint32_t element : {0u, 1u, 2u, 3u, 4u, 7u, 6u, 3u, 2u, 0u, 5u, 5u, 8u, 1u})
    {
        SCOPED_TRACE(element);
        SFactPosition p = Unfound();
        // A linear search of the list serves as the reference: its offset is the expected
        // occurrence number, and reaching the end means the access must answer false.
        const auto first = std::find_if(at.begin(), at.end(),
                                        [element](std::uint32_t e) { return e >= element; });
        ASSERT_EQ(access->FindFactPosition(element, 0, p), first != at.end());
        if (first != at.end())
        {
            EXPECT_EQ(p.occurrence, static_cast<std::uint32_t>(first - at.begin()));
            EXPECT_EQ(p.position.element, *first);
        }
    }
}

// Occurrence lists of every shape (none, one per element, several on one element, past the
// element count), each asked element by element forward, then backward, then in a scattered
// order: each answer is the first occurrence at or after the element.
TEST(FactPositions, EveryOccurrenceListAnswersTheFirstAtOrAfterInAnyAskingOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> at;
    };
    // In the last list, 7 and 9 are not elements of a seven-element path, but the access still
    // returns what the generator yields: asking from 5 finds element 7 as number 2.
    const Case cases[] = {
        {"none", {}},
        {"every element", {0, 1, 2, 3, 4, 5, 6}},
        {"repeated", {0, 0, 2, 2, 2, 5}},
        {"last element only", {6}},
        {"past the count", {1, 4, 7, 9}},
    };
    const std::uint32_t count = 7;
    const std::vector<std::uint32_t> orders[] = {
        {0, 1, 2, 3, 4, 5, 6},
        {6, 5, 4, 3, 2, 1, 0},
        {3, 0, 6, 2, 2, 5, 1, 4, 0},
    };
    for (const Case& c : cases)
        for (const auto& order : orders)
        {
            SCOPED_TRACE(c.name);
            // Each order gets a new access and stub, so occurrences generated and answers
            // remembered in one order cannot help the next.
            auto access = AccessOver({MakeMyUnk<StubGenerator>(u"Stub", c.at)});
            access->Reset(PathOf(count));
            for (const std::uint32_t element : order)
            {
                SCOPED_TRACE(element);
                SFactPosition p = Unfound();
                const bool found = access->FindFactPosition(element, 0, p);
                const auto first = std::find_if(
                    c.at.begin(), c.at.end(), [element](std::uint32_t e) { return e >= element; });
                ASSERT_EQ(found, first != c.at.end());
                if (found)
                {
                    EXPECT_EQ(p.occurrence, static_cast<std::uint32_t>(first - c.at.begin()));
                    EXPECT_EQ(p.position.element, *first);
                }
            }
        }
}

// Generation is on demand. Reset starts both generators once, but Next is called just for the fact
// searched, and no further than the answer needs.
TEST(FactPositions, AFactNoOneAsksForIsNeverGenerated)
{
    auto asked = MakeMyUnk<StubGenerator>(u"Asked", std::vector<std::uint32_t>{1});
    auto idle = MakeMyUnk<StubGenerator>(u"Idle", std::vector<std::uint32_t>{1, 2});
    auto access = AccessOver({asked, idle});
    access->Reset(PathOf(4));
    SFactPosition p = Unfound();
    ASSERT_TRUE(access->FindFactPosition(0, 0, p));
    ASSERT_TRUE(access->FindFactPosition(0, 0, p));
    EXPECT_EQ(idle->nexts, 0);
    EXPECT_EQ(idle->starts, 1);
    // The first search stops at the occurrence on element 1 without asking for the end of the
    // list, so one Next call is enough for both searches.
    EXPECT_EQ(asked->nexts, 1); // cached: the second search generates nothing
}

// The first search, from element 2, generates both occurrences and leaves the stub's cursor at the
// end. After the second Reset the occurrence at 1 must be number 0 again, which needs the stub
// rewound and the old list dropped.
TEST(FactPositions, ResetRestartsTheNumbering)
{
    auto stub = MakeMyUnk<StubGenerator>(u"Stub", std::vector<std::uint32_t>{1, 3});
    auto access = AccessOver({stub});
    access->Reset(PathOf(5));
    SFactPosition p = Unfound();
    ASSERT_TRUE(access->FindFactPosition(2, 0, p));
    EXPECT_EQ(p.occurrence, 1u);
    access->Reset(PathOf(5));
    ASSERT_TRUE(access->FindFactPosition(0, 0, p));
    EXPECT_EQ(p.occurrence, 0u);
    EXPECT_EQ(p.position, (SPathPosition{1, 0.0}));
}

// A position stays usable just until the next Reset. The kept one names occurrence 2, while after
// Reset the list is empty, so stepping on from it has to be refused by a bounds check rather than
// looked up.
TEST(FactPositions, StalePositionOrUnknownFactIsAnsweredFalseInsteadOfReadingOutside)
{
    auto stub = MakeMyUnk<StubGenerator>(u"Stub", std::vector<std::uint32_t>{1, 2, 3});
    auto access = AccessOver({stub});
    access->Reset(PathOf(5));
    SFactPosition last = Unfound();
    ASSERT_TRUE(access->FindFactPosition(3, 0, last));
    ASSERT_EQ(last.occurrence, 2u);
    access->Reset(PathOf(5)); // nothing generated yet for the new route
    SFactPosition next = Unfound();
    EXPECT_FALSE(access->FindNextFactPosition(last, next));
    SFactPosition unknown = last;
    // The access holds a single fact, index 0, so 7 is out of range for both kinds of search.
    unknown.fact = 7;
    EXPECT_FALSE(access->FindNextFactPosition(unknown, next));
    EXPECT_FALSE(access->FindFactPosition(0, 7, next));
}

TEST(FactPositions, DataValuesNameTheirStorageUntilReset)
{
    auto access = AccessOver({});
    access->Reset(PathOf(2));
    std::uint32_t index = 0;
    // Add writes the new storage's index into its argument. That index is what an occurrence
    // carries as its value and what GetFactValue takes.
    access->GetContext().dataCache->Add(index)->Set(kFactKeyStreetSide, 2);
    std::uint32_t data = 0;
    EXPECT_TRUE(access->GetFactValue(index, kFactKeyStreetSide, data));
    EXPECT_EQ(data, 2u);
    // Three ways to miss: a key not set in an existing storage, the marker for no value, and an
    // index one past the last storage.
    EXPECT_FALSE(access->GetFactValue(index, kFactKeyElement, data));
    EXPECT_FALSE(access->GetFactValue(kFactNoValue, kFactKeyStreetSide, data));
    EXPECT_FALSE(access->GetFactValue(index + 1, kFactKeyStreetSide, data));
    // Reset drops the storages along with the occurrences, so a value index from the earlier route
    // must no longer read anything.
    access->Reset(PathOf(2));
    EXPECT_FALSE(access->GetFactValue(index, kFactKeyStreetSide, data));
}

// Keys of the facts' own and any others, set once or set again: each reads its last value, and
// a key never set reads nothing.
TEST(FactPositions, DataStoragesKeepEveryKeyTheirLastValue)
{
    auto access = AccessOver({});
    access->Reset(PathOf(2));
    std::uint32_t index = 0;
    CMyUnkPtr<CFactDataStorage> storage = access->GetContext().dataCache->Add(index);
    // Keys 8 and kFactKeyElement are set twice, so 81 and 9 must replace 80 and 0.
    // kFactKeyRightRoads is set to 0, which has to read back as a present value and not as an
    // unset key.
    const std::pair<std::uint32_t, std::uint32_t> sets[] = {
        {kFactKeyElement, 0},
        {kFactKeyStreetSide, 1},
        {7, 70},
        {8, 80},
        {0xFFFFFFFFu, 5},
        {kFactKeyElement, 9},
        {8, 81},
        {kFactKeyRightRoads, 0},
        {31, 3},
        {32, 4},
    };
    for (const auto& [key, value] : sets)
        storage->Set(key, value);
    const std::pair<std::uint32_t, std::uint32_t> expected[] = {
        {kFactKeyElement, 9}, {kFactKeyStreetSide, 1}, {7, 70}, {8, 81},
        {0xFFFFFFFFu, 5},     {kFactKeyRightRoads, 0}, {31, 3}, {32, 4},
    };
    for (const auto& [key, value] : expected)
    {
        SCOPED_TRACE(key);
        // The start value matches no stored value, so a read that reports success without writing
        // is noticed.
        std::uint32_t data = 12345;
        ASSERT_TRUE(access->GetFactValue(index, key, data));
        EXPECT_EQ(data, value);
    }
    for (const std::uint32_t unset : {kFactKeyPreviousElement, kFactKeySource, 6u, 9u, 33u})
    {
        SCOPED_TRACE(unset);
        std::uint32_t data = 12345;
        EXPECT_FALSE(access->GetFactValue(index, unset, data));
        // A failed read must leave the caller's variable as it was.
        EXPECT_EQ(data, 12345u);
    }
}

// ---- the facts of a style ----

class Fact : public CDirConfigFactI
{
  public:
    Fact(std::u16string id, std::u16string rule) : m_id(std::move(id)), m_rule(std::move(rule)) {}
    // The pointer refers to the member string, so it is valid for as long as this object lives.
    const char16_t* GetId() override { return m_id.c_str(); }
    const char16_t* GetRule() override { return m_rule.c_str(); }

  private:
    std::u16string m_id, m_rule;
};

class Facts : public CDirConfigFactsI
{
  public:
    explicit Facts(std::vector<std::pair<std::u16string, std::u16string>> facts)
    {
        for (auto& [id, rule] : facts)
            m_facts.push_back(MakeMyUnk<Fact>(id, rule));
    }
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_facts.size()); }
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigFactI>& fact) override
    {
        // The index is not checked: callers must stay between 0 and GetCount() - 1.
        fact = CMyUnkPtr<CDirConfigFactI>(m_facts[static_cast<std::size_t>(index)]);
    }

  private:
    std::vector<CMyUnkPtr<Fact>> m_facts;
};

// A names setup with one family, in which field 0 is called NAME, the attribute the name tests add
// to the network. Other fields give an empty name. Both strings are members because GetFieldName
// returns a reference that has to outlive the call.
class Names : public CNamesSetupI
{
  public:
    std::uint32_t GetCount() override { return 1; }
    const CMyString& GetFieldName(std::uint32_t family, std::uint32_t field) override
    {
        return family == 0 && field == 0 ? m_name : m_empty;
    }

  private:
    CMyString m_name{u"NAME"};
    CMyString m_empty;
};

// A rule "at:<elements>" holds at the listed digits; any other text does not parse.
class DigitsRule : public CTokenEvaluatorI
{
  public:
    explicit DigitsRule(std::u16string digits) : m_digits(std::move(digits)) {}
    bool Evaluate(const SRuleContext& context) override
    {
        // The element is turned into a single digit, so element 3 looks for '3'. This works for
        // elements 0 to 9, which is why rules of this kind need short paths.
        return m_digits.find(static_cast<char16_t>(u'0' + context.current->element)) !=
               std::u16string::npos;
    }
    // These rules refer to no other facts, so there is nothing to add.
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    std::u16string m_digits;
};

// Stands in for the rule language. The exception text matters: Init catches the error, leaves the
// fact out and writes the text as the reason, which LeftOutFactsWriteOneLineEach looks for.
CMyUnkPtr<CTokenEvaluatorI> ParseDigits(const CMyString& rule)
{
    const std::u16string text = rule.GetText();
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test.
    if (text.rfind(u"at:", 0) != 0)
        throw std::runtime_error("column 1: expected a rule");
    return CMyUnkPtr<CTokenEvaluatorI>(MakeMyUnk<DigitsRule>(text.substr(3)));
}

// Runs Init as for a configured style, with ParseDigits as the rule parser. The network must
// already have the attributes the built-in facts need, or those facts are left out here; its route
// may be set later, before Reset.
CMyUnkPtr<CFactsAccessIm> BuildFacts(const CMyUnkPtr<FakeDirectionsNetwork>& network,
                                     std::vector<std::pair<std::u16string, std::u16string>> facts)
{
    auto access = MakeMyUnk<CFactsAccessIm>();
    // The section and the names live on this stack frame, so the access may use them during Init
    // but not afterwards.
    Facts section(std::move(facts));
    Names names;
    access->Init(CMyUnkPtr<CDirectionsNetworkI>(network), &section, &names, &ParseDigits);
    return access;
}

// Walks a fact from the route start and returns the elements it occurs at. An unknown fact also
// gives an empty list, so callers should expect at least one element to tell the two apart.
std::vector<std::uint32_t> Occurrences(CFactsAccessI& access, const char16_t* fact)
{
    std::vector<std::uint32_t> elements;
    std::uint32_t index = 0;
    if (!access.GetFactIndex(fact, index))
        return elements;
    SFactPosition p = Unfound();
    for (bool found = access.FindFactPosition(0, index, p); found;
         found = access.FindNextFactPosition(p, p))
        elements.push_back(p.position.element);
    return elements;
}

TEST(ConfiguredFacts, FirstOfTwoEqualIdsWinsAndTheSecondIsReported)
{
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    // The capture has to exist before BuildFacts, because the line about a left-out fact is
    // written during Init.
    rovadel::win::DebugOutputCapture capture;
    // The two rules hold at different elements, so the result shows which was kept: 1 and 3 come
    // from the first, and a 2 would mean the second had replaced it or been merged in.
    auto access = BuildFacts(network, {{u"Turn", u"at:13"}, {u"Turn", u"at:2"}});
    auto path = PathOf(5);
    network->SetRoute(path);
    access->Reset(path);
    EXPECT_EQ(Occurrences(*access, u"Turn"), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_NE(capture.Text().find(u"\"Turn\" left out"), std::u16string::npos);
}

TEST(ConfiguredFacts, NoOccurrenceAtTheRouteEnd)
{
    // The rule holds at every index the digits name, the element count 4 among them.
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    auto access = BuildFacts(network, {{u"Everywhere", u"at:01234"}});
    auto path = PathOf(4);
    network->SetRoute(path);
    access->Reset(path);
    // Element 0 is kept, so a configured rule may hold at the route start, and the last occurrence
    // is at 3, the last element.
    EXPECT_EQ(Occurrences(*access, u"Everywhere"), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(ConfiguredFacts, LeftOutFactsWriteOneLineEach)
{
    struct Case
    {
        const char* what;
        std::u16string id, rule, reason;
    };
    // A non-empty rule goes to the parser, while an empty one asks for a built-in fact by its id.
    // The last two ids are known built-ins that fail because the network has no ROADGROUP
    // attribute.
    const Case cases[] = {
        {"rule error", u"Bad", u"nonsense", u"column 1"},
        {"unknown empty-rule id", u"Mystery", u"", u"no built-in fact"},
        {"built-in without what it needs", u"Intersection", u"", u"ROADGROUP"},
        {"side fact", u"LeftIntersection", u"", u"ROADGROUP"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto network = MakeMyUnk<FakeDirectionsNetwork>();
        rovadel::win::DebugOutputCapture capture;
        auto access = BuildFacts(network, {{c.id, c.rule}});
        std::uint32_t index = 0;
        // A fact that is left out gets no index, so it cannot be searched at all.
        EXPECT_FALSE(access->GetFactIndex(c.id.c_str(), index));
        const std::u16string text = capture.Text();
        EXPECT_NE(text.find(u"\"" + c.id + u"\" left out"), std::u16string::npos);
        EXPECT_NE(text.find(c.reason), std::u16string::npos);
        EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 1);
    }
}

TEST(BuiltInFacts, NameChangedWhereTheNameChangesAlsoInLetterCaseNeverAtTheStart)
{
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    auto path = PathOf(5);
    network->SetRoute(path);
    const std::uint32_t name = network->AddAttribute(u"NAME", kAttributeValueText);
    // Compared pairwise: 0 to 1 is the same, 1 to 2 differs in case, 2 to 3 differs in full, 3 to
    // 4 is the same. The occurrence sits on the later element of a pair, giving 2 and 3; element 0
    // has no element before it.
    const char16_t* names[] = {u"Main St", u"Main St", u"MAIN ST", u"Oak Ave", u"Oak Ave"};
    for (std::uint32_t i = 0; i < 5; ++i)
        network->SetString(i, name, names[i]);
    auto access = BuildFacts(network, {{u"NameChanged", u""}});
    access->Reset(path);
    EXPECT_EQ(Occurrences(*access, u"NameChanged"), (std::vector<std::uint32_t>{2, 3}));
}

TEST(BuiltInFacts, IntersectionWithOnlyPlainValencies)
{
    // TOVALENCY of the element before each junction: 1 gives none, 2 one, 0 none.
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    auto path = PathOf(4);
    network->SetRoute(path);
    const std::uint32_t group = network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
    const std::uint32_t to = network->AddAttribute(u"TOVALENCY", kAttributeValueInteger);
    network->AddAttribute(u"FROMVALENCY", kAttributeValueInteger);
    // The junction before element 2 takes the 2 of element 1, so the occurrence is at 2. The 3 on
    // the last element has no effect, as no junction between path elements follows it.
    const std::int32_t valencies[] = {1, 2, 0, 3};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        network->SetInt(i, group, 1);
        network->SetInt(i, to, valencies[i]);
    }
    auto access = BuildFacts(network, {{u"Intersection", u""}});
    access->Reset(path);
    EXPECT_EQ(Occurrences(*access, u"Intersection"), (std::vector<std::uint32_t>{2}));
}

TEST(BuiltInFacts, IntersectionInsideARampCountsTheAdjacenciesOfItsCoveredElements)
{
    // Element 1 is a ramp (ROADGROUP 4) covering two network edges (the host network has no
    // covering edges, so the fake lists them); only the junction between them has more than one
    // adjacent edge.
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    auto path = PathOf(3);
    network->SetRoute(path);
    const std::uint32_t group = network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
    network->AddAttribute(u"TOVALENCY", kAttributeValueInteger);
    network->AddAttribute(u"FROMVALENCY", kAttributeValueInteger);
    network->SetInt(0, group, 1);
    network->SetInt(1, group, 4);
    network->SetInt(2, group, 1);
    // The covered edges are extra records, known by the indexes AddRecord returns, and are not
    // elements of the path.
    const std::uint32_t a = network->AddRecord(EdgeRecord(200, 1, 0.0, 1.0));
    const std::uint32_t b = network->AddRecord(EdgeRecord(201, 1, 0.0, 1.0));
    network->SetCovered(1, {a, b});
    network->SetAdjacencies(a, 0, {{300, 301}});                       // into the ramp: 1
    // The junction inside the ramp is read at the end of the first covered edge, and its list
    // includes the next covered edge itself: three entries, so more than one, and an intersection
    // results.
    network->SetAdjacencies(a, 1, {{b, 400}, {302, 401}, {303, 402}}); // inside: 3
    network->SetAdjacencies(b, 1, {});                                 // out of it: at least 1
    auto access = BuildFacts(network, {{u"Intersection", u""}});
    access->Reset(path);
    std::uint32_t index = 0;
    ASSERT_TRUE(access->GetFactIndex(u"Intersection", index));
    SFactPosition p = Unfound();
    ASSERT_TRUE(access->FindFactPosition(0, index, p));
    // The occurrence is placed on the path element, the ramp, while the two covered edges that
    // meet at the junction are found through the value's data storage.
    EXPECT_EQ(p.position.element, 1u);
    std::uint32_t data = 0;
    ASSERT_TRUE(access->GetFactValue(p.value, kFactKeyElement, data));
    EXPECT_EQ(data, b);
    ASSERT_TRUE(access->GetFactValue(p.value, kFactKeyPreviousElement, data));
    EXPECT_EQ(data, a);
    EXPECT_FALSE(access->FindNextFactPosition(p, p));
}
TEST(ConfiguredFacts, RulesOfTheRuleLanguageThatFailReportTheirColumn)
{
    // Rules that do not parse are left out, each with one line naming its column.
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    const std::uint32_t name = network->AddAttribute(u"NAME", kAttributeValueText);
    // The attribute has to exist for NameChanged, but its index is not needed; the cast avoids an
    // unused-variable warning.
    static_cast<void>(name);
    auto access = MakeMyUnk<CFactsAccessIm>();
    Facts section({{u"NameChanged", u""}, {u"Broken", u"Or Or"}, {u"Nested", u"NameChanged"}});
    Names names;
    rovadel::win::DebugOutputCapture capture;
    // Uses the real rule parser in place of ParseDigits. The failing facts come after a good one,
    // and each is dropped on its own without stopping Init or affecting the others.
    access->Init(CMyUnkPtr<CDirectionsNetworkI>(network), &section, &names,
                 CreateRuleEvaluatorFactory(CMyUnkPtr<CDirectionsNetworkI>(network), {}));
    std::uint32_t index = 0;
    EXPECT_TRUE(access->GetFactIndex(u"NameChanged", index));
    EXPECT_FALSE(access->GetFactIndex(u"Broken", index));
    EXPECT_FALSE(access->GetFactIndex(u"Nested", index));
    const std::u16string text = capture.Text();
    EXPECT_NE(text.find(u"warning: fact \"Broken\" left out: rule error at column "),
              std::u16string::npos);
    EXPECT_NE(text.find(u"warning: fact \"Nested\" left out: rule error at column"),
              std::u16string::npos);
    // Two lines for two failures: the fact that was kept writes nothing.
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 2);
}

TEST(BuiltInFacts, StaticValenciesComeBeforePlainOnes)
{
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    auto path = PathOf(3);
    network->SetRoute(path);
    const std::uint32_t group = network->AddAttribute(u"ROADGROUP", kAttributeValueInteger);
    const std::uint32_t to = network->AddAttribute(u"TOVALENCY", kAttributeValueInteger);
    network->AddAttribute(u"FROMVALENCY", kAttributeValueInteger);
    const std::uint32_t toStatic =
        network->AddAttribute(u"TOSTATICVALENCY", kAttributeValueInteger);
    network->AddAttribute(u"FROMSTATICVALENCY", kAttributeValueInteger);
    // Four-way after element 0, end to end after element 1 (by the static valencies).
    const std::int32_t plain[] = {1, 4, 1};
    // The two sets disagree on purpose of telling them apart: static values 4 and 1 put the
    // intersection at element 1, whereas plain values 1 and 4 would put it at element 2.
    const std::int32_t fixed[] = {4, 1, 1};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        network->SetInt(i, group, 1);
        network->SetInt(i, to, plain[i]);
        network->SetInt(i, toStatic, fixed[i]);
    }
    auto access = BuildFacts(network, {{u"Intersection", u""}});
    access->Reset(path);
    EXPECT_EQ(Occurrences(*access, u"Intersection"), (std::vector<std::uint32_t>{1}));
}

// Two empty names compare equal, so element 1 is no change. Going from an empty name to "Elm" does
// count, which gives the occurrence at 2.
TEST(BuiltInFacts, NameChangedBetweenUnnamedElementsIsNoChange)
{
    auto network = MakeMyUnk<FakeDirectionsNetwork>();
    auto path = PathOf(3);
    network->SetRoute(path);
    const std::uint32_t name = network->AddAttribute(u"NAME", kAttributeValueText);
    network->SetString(0, name, u"");
    network->SetString(1, name, u"");
    network->SetString(2, name, u"Elm");
    auto access = BuildFacts(network, {{u"NameChanged", u""}});
    access->Reset(path);
    EXPECT_EQ(Occurrences(*access, u"NameChanged"), (std::vector<std::uint32_t>{2}));
}
} // namespace
