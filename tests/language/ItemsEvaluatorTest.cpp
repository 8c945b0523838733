// The items evaluator: which instructions make items, where the items sit, what the rules see,
// the value maps of the items, failures of Init and cancellation.

#include "FactoryTestSupport.h"
#include "config/CDirConfigInstructionsI.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CRDataType.h"
#include "core/CVoidHndlVImp.h"
#include "generator/CGenericBrkI.h"
#include "generator/CRecognitionResultI.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTokenEvaluatorI.h"
#include "generator/RecognitionData.h"
#include "language/CItemsEvaluator.h"
#include "language/CStringGenerationDataI.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using factory_test::FactoryWorld;

// A rule "true" or "false" that records the positions it was asked about.
struct SSeen
{
    SPathPosition previous;
    SPathPosition current;
};
// Its answer is fixed when the rule is parsed, so the positions affect only what is recorded, not
// which instruction is chosen.
class StubRule : public CTokenEvaluatorI
{
  public:
    StubRule(bool answer, std::vector<SSeen>* seen) : m_answer(answer), m_seen(seen) {}
    bool Evaluate(const SRuleContext& context) override
    {
        // The context holds pointers to the positions, so the values are copied to stay readable
        // after the evaluation ends.
        m_seen->push_back({*context.previous, *context.current});
        return m_answer;
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    bool m_answer;
    // Not owned: it points into the StubRules object that made this rule, which has to outlive any
    // evaluation.
    std::vector<SSeen>* m_seen;
};

class StubRules : public CRuleEvaluatorFactory
{
  public:
    // Shared by the rules parsed here, so entries follow the order of evaluation across
    // instructions and results.
    std::vector<SSeen> seen;
    void ParseRuleExpression(const CMyString& rule,
                             const CMyUnkPtr<CFactsAccessI>&,
                             CMyUnkPtr<CTokenEvaluatorI>& result) override
    {
        // Any other text throws, which is how a test makes Init meet a rule that cannot be parsed.
        if (rule.Compare(u"true") != 0 && rule.Compare(u"false") != 0)
            throw std::runtime_error("Not implemented");
        result = MakeMyUnk<StubRule>(rule.Compare(u"true") == 0, &seen);
    }
};

// An instruction described by its type, an optional rule and a map of resource ids. The map is
// public so a test can add or remove resources before Init reads them.
class FakeInstruction : public CDirConfigInstructionI
{
  public:
    FakeInstruction(std::uint32_t type, std::optional<std::u16string> rule, std::u16string general)
        : m_type(type), m_rule(std::move(rule))
    {
        // Key 6 holds the General string id. A test that clears the map therefore produces an
        // instruction without a General string.
        m_resources[6] = std::move(general);
    }
    std::map<std::uint32_t, std::u16string> m_resources;
    std::uint32_t GetGroupId() override { return 0; }
    std::uint32_t GetType() override { return m_type; }
    // The return value separates having no rule from having an empty one, since both give an empty
    // string. The pointer refers to storage inside the instruction and is valid only while m_rule
    // is unchanged.
    std::uint32_t GetRule(const char16_t*& rule) override
    {
        rule = m_rule ? m_rule->c_str() : u"";
        return m_rule ? 1u : 0u;
    }
    std::uint32_t GetResourceCount() override
    {
        return static_cast<std::uint32_t>(m_resources.size());
    }
    std::uint32_t GetResource(std::uint32_t key, const char16_t*& id) override
    {
        const auto found = m_resources.find(key);
        // A missing key gives an empty string rather than null, together with a result of 0.
        id = found != m_resources.end() ? found->second.c_str() : u"";
        return found != m_resources.end() ? 1u : 0u;
    }
    // Left pure, so the class cannot be created directly; the tests go through MakeMyUnk, which
    // has to supply the override.
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    std::uint32_t m_type;
    std::optional<std::u16string> m_rule;
};

class FakeEvaluator : public CDirConfigEvaluatorI
{
  public:
    // Must match the name whose id EvaluatorWorld stores in turns, because that id on a result is
    // what leads to this evaluator.
    std::u16string recognizer = u"Turns";
    std::uint32_t type = eETSingle;
    std::vector<CMyUnkPtr<FakeInstruction>> instructions;

    // Returns the instruction itself, so a test can go on to edit its resources in the same
    // statement.
    FakeInstruction&
    Add(std::uint32_t instructionType, std::optional<std::u16string> rule, std::u16string general)
    {
        instructions.push_back(
            MakeMyUnk<FakeInstruction>(instructionType, std::move(rule), std::move(general)));
        return *instructions.back();
    }
    const char16_t* GetRecognizerId() override { return recognizer.c_str(); }
    std::uint32_t GetType() override { return type; }
    std::uint32_t GetInstructionCount() override
    {
        return static_cast<std::uint32_t>(instructions.size());
    }
    // The instructions count as group 0, in line with GetGroupId, so another group id adds
    // nothing. The collection is dereferenced at once and has to exist already; entries are
    // appended in the order of Add.
    void CollectInstructions(std::uint32_t groupId,
                             CMyUnkPtr<CDirConfigInstructionCollI>& collection) override
    {
        for (const auto& instruction : instructions)
            if (groupId == 0)
                collection->Add(CMyUnkPtr<CDirConfigInstructionI>(instruction));
    }
    virtual CMyUnknownI* GetUnknown() = 0;
};

class FakeInstructions : public CDirConfigInstructionsI
{
  public:
    std::vector<CMyUnkPtr<FakeEvaluator>> evaluators;
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(evaluators.size()); }
    // The index is not checked, so callers must stay within 0 and GetCount() - 1.
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigEvaluatorI>& evaluator) override
    {
        evaluator = CMyUnkPtr<CDirConfigEvaluatorI>(evaluators[static_cast<std::size_t>(index)]);
    }
    virtual CMyUnknownI* GetUnknown() = 0;
};

// Adds a list of evaluators to the fake style, which tests fill through the public handle before
// Init.
class StyleWithInstructions : public rovadel::test::FakeStyle
{
  public:
    CMyUnkPtr<FakeInstructions> instructions = MakeMyUnk<FakeInstructions>();
    void GetInstructions(CMyUnkPtr<CDirConfigInstructionsI>& out) override
    {
        out = CMyUnkPtr<CDirConfigInstructionsI>(instructions);
    }
};

// One recognized stretch of the path, with fixed begin and end positions and optional attributes.
class StubResult : public CRecognitionResultI
{
  public:
    StubResult(SPathPosition begin,
               SPathPosition end,
               std::uint32_t recognizer,
               CMyUnkPtr<CRecognitionData> data)
        : m_begin(begin), m_end(end), m_recognizer(recognizer), m_data(std::move(data))
    {
    }
    // Fills the caller's position and returns its address, so the result lives only as long as the
    // caller's variable.
    SPathPosition* GetBegin(SPathPosition& position) override
    {
        position = m_begin;
        return &position;
    }
    SPathPosition* GetEnd(SPathPosition& position) override
    {
        position = m_end;
        return &position;
    }
    std::uint32_t GetRecognizerId() override { return m_recognizer; }
    bool GetData(CMyUnkPtr<CRecognitionDataI>& data) override
    {
        // A result added without attributes reports false and leaves the caller's handle
        // untouched.
        if (!m_data)
            return false;
        data = CMyUnkPtr<CRecognitionDataI>(m_data);
        return true;
    }
    // A fixed value that the tests expect to find again as the stop index of the item made from
    // the result.
    std::uint32_t GetStopIndex() override { return 3; }

  private:
    SPathPosition m_begin;
    SPathPosition m_end;
    std::uint32_t m_recognizer;
    CMyUnkPtr<CRecognitionData> m_data;
};

class StubResults : public CRecognitionResultCollI
{
  public:
    std::vector<CMyUnkPtr<StubResult>> results;
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(results.size()); }
    // Returns a reference to the handle passed in, not to the stored one, so changing it does not
    // alter the collection. The index is not checked.
    CMyUnkPtr<CRecognitionResultI>& GetItem(CMyUnkPtr<CRecognitionResultI>& result,
                                            std::uint32_t index) override
    {
        result = CMyUnkPtr<CRecognitionResultI>(results[index]);
        return result;
    }
};

// Cancels once asked more than `after` times.
class StubBreaker : public CGenericBrkI
{
  public:
    explicit StubBreaker(int after) : m_after(after) {}
    // The counter rises with every question. With after set to 1, the first call compares 0 with 1
    // and goes on, the second compares 1 with 1 and cancels.
    bool IsCancelled() override { return m_asked++ >= m_after; }
    void StartProgress(std::int32_t, std::int32_t, std::int32_t) override {}
    void SetProgressMessage(const char16_t*) override {}
    void StepProgress() override {}

  private:
    int m_after;
    int m_asked = 0;
};

// Joins a style with one evaluator, stub rules and a list of results. A test adds instructions,
// calls Init, adds results and then calls Evaluate.
struct EvaluatorWorld : FactoryWorld
{
    CMyUnkPtr<StyleWithInstructions> fullStyle = MakeMyUnk<StyleWithInstructions>();
    CMyUnkPtr<StubRules> rules = MakeMyUnk<StubRules>();
    CMyUnkPtr<FakeEvaluator> evaluator = MakeMyUnk<FakeEvaluator>();
    CMyUnkPtr<CItemsEvaluator> items = MakeMyUnk<CItemsEvaluator>();
    CMyUnkPtr<StubResults> results = MakeMyUnk<StubResults>();
    std::uint32_t turns = 0;

    EvaluatorWorld()
    {
        // Replaces the style of the base as well, so the factory made in Init and the items
        // evaluator work from the same style object.
        style = fullStyle;
        // Another name is requested first, so the id of the recognizer is not simply the first one
        // asked of the cache.
        identifiers->GetId(u"Other");
        turns = identifiers->GetId(u"Turns");
        // The keys are what instructions name as their General string; the values are expressions
        // to compile, so "{two}" generates the text "two".
        language->SetString(u"One", u"{one}")
            .SetString(u"Two", u"{two}")
            .SetString(u"Three", u"{three}");
        language->SetString(u"Fmt", u"{fmt}");
        fullStyle->instructions->evaluators.push_back(evaluator);
    }
    // Instructions are loaded here, so they have to be added before this call; a bad one makes it
    // throw. The facts handle is empty, which suits the stub rules since they ignore it.
    void Init()
    {
        CMyUnkPtr<CLngTextGenFactoryI> factory = MakeFactory();
        items->Init(factory, CMyUnkPtr<CFactsAccessI>(), CMyUnkPtr<CDirConfigStyleI>(fullStyle),
                    identifiers, CMyUnkPtr<CRuleEvaluatorFactory>(rules));
    }
    // Every result carries the id of the world's own recognizer. Leaving out data gives an empty
    // handle, so GetData reports none.
    StubResult&
    AddResult(SPathPosition begin, SPathPosition end, CMyUnkPtr<CRecognitionData> data = {})
    {
        results->results.push_back(MakeMyUnk<StubResult>(begin, end, turns, std::move(data)));
        return *results->results.back();
    }
    // Passes an empty path, so positions have to come from the results alone. The returned handle
    // starts empty and holds whatever the evaluator hands out.
    CMyUnkPtr<CItemsCollectionI> Evaluate(CGenericBrkI* breaker = nullptr)
    {
        CMyUnkPtr<CItemsCollectionI> out;
        items->Evaluate(CMyUnkPtr<CRecognitionResultCollI>(results), CMyUnkPtr<CPathI>(), breaker,
                        out);
        return out;
    }
};

// Generates with null caller data, so it suits only items whose text reads nothing from the caller
// record.
std::string TextOf(CRouteItemI& item)
{
    CMyUnkPtr<CLngStringGeneratorI> generator;
    std::uint32_t tag = 0;
    EXPECT_TRUE(item.GetTextGenerator(generator, tag));
    CMyUnkPtr<CLngStringI> string;
    generator->Generate(nullptr, string);
    return rovadel::crt::Utf16ToUtf8(string->GetText());
}

CMyUnkPtr<CRouteItemI> ItemAt(const CMyUnkPtr<CItemsCollectionI>& items, std::uint32_t i)
{
    CMyUnkPtr<CRouteItemI> item;
    EXPECT_TRUE(items->GetItem(i, item));
    return item;
}

// Gives false both for an item without a value map and for a map lacking the name, so it cannot
// tell the two apart.
bool HasValue(CRouteItemI& item, const char16_t* name)
{
    CMyUnkPtr<CMyStrURLIEx> values;
    if (!item.GetValues(values))
        return false;
    CMyUnkPtr<CRDataType> value;
    return values->Get(name, value) != 0;
}

TEST(ItemsEvaluator, GenerationDataIsHeldAsTheInterfaceItsReadersAskTheHandleFor)
{
    EvaluatorWorld world;
    world.evaluator->type = eETSingle;
    world.evaluator->Add(0, u"true", u"One");
    world.Init();
    world.AddResult({2, 0.5}, {4, 0.25});
    const CMyUnkPtr<CItemsCollectionI> items = world.Evaluate();
    ASSERT_TRUE(items);
    CMyUnkPtr<CRouteItemI> item = ItemAt(items, 0);
    CMyUnkPtr<CMyStrURLIEx> values;
    ASSERT_TRUE(item->GetValues(values));
    CMyUnkPtr<CRDataType> value;
    ASSERT_NE(values->Get(u"GenerateData", value), 0);
    // The type id is checked before the static_cast below, which is valid only for a Void value.
    ASSERT_EQ(value->GetTypeId(), kRDTypeVoid);
    CVoidHndlVInt* handle = nullptr;
    ASSERT_NE(static_cast<CRVoidType*>(value.Get())->GetValue(handle), 0);
    CMyUnkPtr<CStringGenerationDataI> data;
    // Asks the handle for the interface type, not the implementing class; a handle stored under
    // the class could refuse this request.
    ASSERT_TRUE(handle->Get(data));
    std::uint32_t generated = 0;
    // The data starts without a value. Writing through the handle and reading back shows that it
    // is usable by whoever generates the text.
    EXPECT_FALSE(data->GetValue(generated));
    data->SetValue(27);
    EXPECT_TRUE(data->GetValue(generated));
    EXPECT_EQ(generated, 27u);
}

// Three instructions are tried in order: one false, then two true. A single evaluator stops at the
// first that holds and makes one item; a multiple evaluator goes on and makes two.
TEST(ItemsEvaluator, ASingleEvaluatorMakesTheFirstItemWhoseRuleHolds)
{
    for (const std::uint32_t type : {eETSingle, eETMultiple})
    {
        SCOPED_TRACE(type);
        EvaluatorWorld world;
        world.evaluator->type = type;
        world.evaluator->Add(0, u"false", u"One");
        // Only this instruction gets a format string, under key 0, so BypassFormat must appear on
        // its item and not on the next one.
        world.evaluator->Add(0, u"true", u"Two").m_resources[0] = u"Fmt";
        world.evaluator->Add(11, u"true", u"Three");
        world.Init();
        world.AddResult({2, 0.5}, {4, 0.25});
        const CMyUnkPtr<CItemsCollectionI> items = world.Evaluate();
        ASSERT_TRUE(items);
        ASSERT_EQ(items->GetCount(), type == eETSingle ? 1u : 2u);
        CMyUnkPtr<CRouteItemI> second = ItemAt(items, 0);
        EXPECT_EQ(TextOf(*second), "two");
        // Instruction type 0 comes out as item code 3 and type 11 as code 6, so the code is mapped
        // rather than copied.
        EXPECT_EQ(second->GetCode(), 3u);
        EXPECT_EQ(second->GetStopIndex(), 3u);
        EXPECT_TRUE(HasValue(*second, u"BypassFormat"));
        EXPECT_TRUE(HasValue(*second, u"GenerateData"));
        EXPECT_TRUE(HasValue(*second, u"MANEUVER_END_ROAD"));
        if (type == eETMultiple)
        {
            // Each item has its own generation data and format.
            CMyUnkPtr<CRouteItemI> third = ItemAt(items, 1);
            EXPECT_EQ(TextOf(*third), "three");
            EXPECT_EQ(third->GetCode(), 6u);
            EXPECT_FALSE(HasValue(*third, u"BypassFormat"));
            EXPECT_TRUE(HasValue(*third, u"GenerateData"));
            EXPECT_TRUE(HasValue(*third, u"MANEUVER_END_ROAD"));
        }
    }
}

TEST(ItemsEvaluator, PositionsComeFromTheResultAndItsAttributes)
{
    EvaluatorWorld world;
    world.evaluator->Add(0, u"true", u"One");
    world.Init();
    CMyUnkPtr<CRecognitionData> at12 = MakeMyUnk<CRecognitionData>();
    at12->SetDouble(37, 12);
    // Begin element 3 gives the previous position {2, 0.0}: one element back, with the 0.5
    // dropped. The attribute value 12 replaces both the end for the rule and the place of the
    // item.
    world.AddResult({3, 0.5}, {6, 0.0}, at12);
    // Nothing lies before element 0, so the previous position is taken from the end instead: {5,
    // 0.3} becomes {4, 0.3}, keeping the 0.3.
    world.AddResult({0, 0.0}, {5, 0.3});
    CMyUnkPtr<CRecognitionData> end9 = MakeMyUnk<CRecognitionData>();
    end9->SetDouble(8, 9);
    // The rule sees {9, 0.0} as current, while the item itself stays at the begin position {7,
    // 0.0}.
    world.AddResult({7, 0.0}, {8, 0.5}, end9);
    const CMyUnkPtr<CItemsCollectionI> items = world.Evaluate();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->GetCount(), 3u);
    ASSERT_EQ(world.rules->seen.size(), 3u);
    // Attribute 37 places item and current position.
    EXPECT_EQ(world.rules->seen[0].current, (SPathPosition{12, 0.0}));
    EXPECT_EQ(world.rules->seen[0].previous, (SPathPosition{2, 0.0}));
    // From element 0: the previous position is before the end.
    EXPECT_EQ(world.rules->seen[1].previous, (SPathPosition{4, 0.3}));
    EXPECT_EQ(world.rules->seen[1].current, (SPathPosition{5, 0.3}));
    // Attribute 8 moves the rule's end only.
    EXPECT_EQ(world.rules->seen[2].current, (SPathPosition{9, 0.0}));
    SPathPosition position;
    std::vector<SPathPosition> positions;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        ItemAt(items, i)->GetPosition(position);
        positions.push_back(position);
    }
    // Items come out ordered by position although their results were added as 12, 0 and 7; the
    // rules, by contrast, were asked in the order of the results.
    const std::vector<SPathPosition> sorted = {{0, 0.0}, {7, 0.0}, {12, 0.0}};
    EXPECT_EQ(positions, sorted);
}

TEST(ItemsEvaluator, InstructionsThatCannotLoadFailInit)
{
    const struct
    {
        std::uint32_t type;
        const char16_t* rule;
    } cases[] = {{12, nullptr}, {15, nullptr}, {0, u"broken"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        EvaluatorWorld world;
        // A sound instruction comes first, so the throw shows that one bad instruction fails the
        // whole Init.
        world.evaluator->Add(0, std::nullopt, u"One");
        if (c.rule != nullptr)
            world.evaluator->Add(c.type, std::u16string(c.rule), u"Two");
        else
            world.evaluator->Add(c.type, std::nullopt, u"Two");
        EXPECT_THROW(world.Init(), std::runtime_error);
    }
    // A General string the language lacks leaves the instruction out; no General fails.
    EvaluatorWorld lacking;
    lacking.evaluator->Add(0, std::nullopt, u"Missing");
    lacking.Init();
    lacking.AddResult({1, 0.0}, {2, 0.0});
    // The result still matches the evaluator, so a collection is handed out, but with no
    // instruction left it is empty.
    EXPECT_EQ(lacking.Evaluate()->GetCount(), 0u);
    EvaluatorWorld noGeneral;
    // Clearing the map removes key 6, so asking for the General string reports it as absent, which
    // is different from naming a string the language does not have.
    noGeneral.evaluator->Add(0, std::nullopt, u"One").m_resources.clear();
    EXPECT_THROW(noGeneral.Init(), std::runtime_error);
}

TEST(ItemsEvaluator, CancellingHandsNothingOut)
{
    EvaluatorWorld world;
    world.evaluator->Add(0, std::nullopt, u"One");
    world.Init();
    world.AddResult({1, 0.0}, {2, 0.0});
    world.AddResult({3, 0.0}, {4, 0.0});
    // Lets the first question pass and cancels on the second, so the evaluation is stopped after
    // it has begun.
    StubBreaker breaker(1);
    // Filling the output beforehand makes a cancelled run visible: the handle must still point at
    // this very collection, neither emptied nor replaced by a partial one.
    CMyUnkPtr<CItemsCollectionI> before = MakeMyUnk<CItemsCollectionImpl>();
    CMyUnkPtr<CItemsCollectionI> out = before;
    world.items->Evaluate(CMyUnkPtr<CRecognitionResultCollI>(world.results), CMyUnkPtr<CPathI>(),
                          &breaker, out);
    EXPECT_EQ(out.Get(), before.Get());
    // Results of a recognizer without evaluator, and stop evaluators, make no items.
    EvaluatorWorld stop;
    stop.evaluator->type = eETStop;
    stop.evaluator->Add(0, std::nullopt, u"One");
    stop.Init();
    stop.AddResult({1, 0.0}, {2, 0.0});
    // A stop evaluator is not a cancellation: a collection is handed out, only without items, even
    // though the instruction has no rule to fail.
    EXPECT_EQ(stop.Evaluate()->GetCount(), 0u);
}

} // namespace
