// Rule texts: parsed against a small fake network view and facts access, then every tree is
// evaluated at each element start and end of a three-element path (with a collector and
// recognition data), asked for its fact ids and released.
//
// The input is UTF-8 text (FuzzText.h: the three-byte forms of surrogates read as lone
// surrogates), one rule per input.

#include "FuzzText.h"
#include "core/CMyUnkWrap.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTokenEvaluatorI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/RuleParseError.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/config/ListedNamesSetup.h"
#include "support/generator/FakeFactsAccess.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PlanarCalculator.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Each input runs through one factory twice, first with an empty facts pointer and then with the
// facts of MakeFacts, and any tree that comes out goes to EvaluateEverywhere. The path is built
// once and shared by all inputs, while the network, names and factory are made anew for each. The
// fake records, path elements and fact numbers are tied together by plain indexes, so a change to
// one builder has to be carried into the others. A broken expectation ends the process through
// Require.
constexpr std::uint32_t kElements = 3;
// The path's elements, then three side roads.
constexpr std::uint32_t kRecords = 6;

// Aborts in every build, where an assert would vanish under NDEBUG, so the fuzzer sees a failed
// expectation as a crash.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Records 0 to 2 carry the ids 10 to 12 and source 1 that MakePath gives its elements; records 3
// to 5 are the side roads.
CMyUnkPtr<rovadel::test::FakeDirectionsNetwork> MakeNetwork()
{
    auto network = MakeMyUnk<rovadel::test::FakeDirectionsNetwork>();
    // The type both declares the attribute and picks the setter below; whatever is neither text
    // nor double is stored as an integer.
    struct SColumn
    {
        const char16_t* name;
        std::uint32_t type;
    };
    const SColumn columns[] = {
        {u"ROADGROUP", kAttributeValueInteger},   {u"ONE_WAY", kAttributeValueInteger},
        {u"LENGTH", kAttributeValueDouble},       {u"BASE_NAME", kAttributeValueText},
        {u"FROMVALENCY", kAttributeValueInteger}, {u"TURNANGLE", kAttributeValueInteger},
        {u"CURVE_ANGLE", kAttributeValueInteger}, {u"SOURCE_TYPE", kAttributeValueInteger},
    };
    for (std::uint32_t i = 0; i < kRecords; ++i)
        network->AddRecord(rovadel::test::EdgeRecord(10 + i, 1, 0.0, 1.0));
    network->AddAttribute(u"SHAPE", kAttributeValueShape);
    network->SetTables(MakePlanarCalculator());
    for (const SColumn& column : columns)
    {
        const std::uint32_t a = network->AddAttribute(column.name, column.type);
        // Values differ by record: integers run 0, 3, up to 15 and doubles 0.0, 0.25, up to 1.25.
        // Odd records are "Main Street", so the names along the path read Cross, Main, Cross and
        // change at both element boundaries.
        for (std::uint32_t i = 0; i < kRecords; ++i)
        {
            if (column.type == kAttributeValueText)
                network->SetString(i, a, i % 2 == 1 ? u"Main Street" : u"Cross Street");
            else if (column.type == kAttributeValueDouble)
                network->SetDouble(i, a, 0.25 * i);
            else
                network->SetInt(i, a, static_cast<std::int32_t>(i * 3));
        }
    }
    // Element 1 starts at a crossing of element 0's end: the three other roads meet there.
    network->SetAdjacencies(0, 1, {{3, 100}, {4, 101}, {1, 102}});
    network->SetAdjacencies(1, 1, {{5, 103}});
    return network;
}

CMyUnkPtr<FakeFactsAccess> MakeFacts()
{
    auto facts = MakeMyUnk<FakeFactsAccess>();
    for (const char16_t* name : {u"a", u"b", u"c", u"Intersection", u"NameChanged"})
        facts->AddFact(name);
    // The first argument is a fact's place in the list above, 0 for "a" to 4 for "NameChanged".
    // Every occurrence sits at a fraction that EvaluateEverywhere visits, and "a" has two of them.
    facts->AddOccurrence(0, SPathPosition(0, 0.0));
    facts->AddOccurrence(0, SPathPosition(1, 0.5));
    facts->AddOccurrence(1, SPathPosition(1, 0.0));
    facts->AddOccurrence(2, SPathPosition(2, 1.0));
    facts->AddOccurrence(3, SPathPosition(1, 0.0));
    facts->AddOccurrence(4, SPathPosition(2, 0.0));
    return facts;
}

// Ids and source must match the first kElements records of MakeNetwork, and each element covers
// its whole edge.
CMyUnkPtr<CPathIm> MakePath()
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    for (std::uint32_t i = 0; i < kElements; ++i)
    {
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindEdge);
        element->SetElementID(10 + i);
        element->SetSourceID(1);
        element->SetFractions(0.0, 1.0);
        path->AddElement(element);
    }
    return path;
}

// Evaluates the tree at twelve positions, with one collector and one recognition data object
// shared by them all, then checks what was gathered.
void EvaluateEverywhere(const CMyUnkPtr<CTokenEvaluatorI>& root, CPathI* path)
{
    CMyUnkPtr<CRecognitionDataEditI> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrStopInfo, 3);
    data->SetDouble(kRecAttrElevation, 0);
    CMyVector<SFactPosition> collector;
    // The bound is inclusive, so index 3, one past the last element, is tried too.
    for (std::uint32_t i = 0; i <= kElements; ++i)
        for (const double fraction : {0.0, 0.5, 1.0})
        {
            // At i = 0 the unsigned subtraction wraps to 4294967295, so the first evaluations get
            // a previous position that names no element.
            const SPathPosition previous(i - 1, 0.0);
            const SPathPosition current(i, fraction);
            SRuleContext context;
            context.previous = &previous;
            context.current = &current;
            context.path = path;
            context.collector = &collector;
            // Elements 0 and 2 are evaluated with recognition data, 1 and the index past the end
            // with a null pointer.
            context.data = i % 2 == 0 ? data.Get() : nullptr;
            try
            {
                root->Evaluate(context);
            }
            catch (const std::runtime_error& error)
            {
                // Only the framework's refusal may leave an evaluation.
                Require(std::string(error.what()) == "Not implemented");
            }
        }
    // MakeFacts adds five facts, so a collected number must lie in 0 to 4.
    for (const SFactPosition& occurrence : collector)
        Require(occurrence.fact < 5);
    CMyVector<std::uint32_t> ids;
    root->CollectFactIds(ids);
    // The ids must come without duplicates; an empty list passes.
    for (std::int32_t i = 0; i < ids.GetSize(); ++i)
        for (std::int32_t j = i + 1; j < ids.GetSize(); ++j)
            Require(ids[i] != ids[j]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = rovadel::fuzz::WideText(data, size);
    const CMyString rule(text.c_str(), static_cast<std::uint32_t>(text.size()));
    static CMyUnkPtr<CPathIm> path = MakePath();
    CMyUnkPtr<rovadel::test::FakeDirectionsNetwork> network = MakeNetwork();
    CMyUnkPtr<CNamesSetupI> names = MakeMyUnk<rovadel::test::ListedNamesSetup>(
        std::vector<std::u16string>{u"NAME", u"ALT_NAME"});
    CMyUnkPtr<CRuleEvaluatorFactory> factory = CreateRuleEvaluatorFactory(network, names);
    // Once without facts, as configured facts are parsed, and once with them.
    for (const bool withFacts : {false, true})
    {
        CMyUnkPtr<CFactsAccessI> facts;
        if (withFacts)
            facts = MakeFacts();
        // Declared inside the loop, so each parse starts from an empty root and the checks below
        // speak of that parse alone.
        CMyUnkPtr<CTokenEvaluatorI> root;
        try
        {
            factory->ParseRuleExpression(rule, facts, root);
        }
        catch (const CRuleParseError& error)
        {
            Require(root.IsEmpty());
            // Columns count from 1 and may point just past the end: 1 to 5 for a text of four
            // UTF-16 units, only 1 for an empty one.
            Require(error.GetColumn() >= 1 && error.GetColumn() <= text.size() + 1);
            // A rule refused without facts is still tried with them.
            continue;
        }
        catch (const std::bad_alloc&)
        {
            continue;
        }
        // A parse that returns without throwing must have produced a tree.
        Require(!root.IsEmpty());
        EvaluateEverywhere(root, path.Get());
    }
    return 0;
}
