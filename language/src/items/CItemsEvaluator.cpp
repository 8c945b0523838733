/*
 * Turns the recognition results found along a path into route items with texts from the configured
 * instructions. Init builds an evaluator for each usable configuration entry and stores it at the
 * number the identifiers cache gives its recognizer; Evaluate sends each result to the evaluator
 * at the result's own recognizer number. That evaluator tries its instructions in order and adds
 * one item, or one per matching instruction in multiple mode. Init has to come first, and a run
 * then goes through Prepare, Evaluate and Finish, with the path from Prepare shared by the rules.
 * The collected items are sorted by position before they are handed out.
 */
#include "language/CItemsEvaluator.h"

#include "config/CDirConfigI.h"
#include "config/CDirConfigInstructionsI.h"
#include "core/CIdentifiersCache.h"
#include "core/CMyString.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CMyUnkWrap.h"
#include "core/CVoidHndlVImp.h"
#include "core/DirectionsWarning.h"
#include "core/Ensure.h"
#include "generator/CGenericBrkI.h"
#include "generator/CRecognitionDataI.h"
#include "generator/CRecognitionResultI.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTokenEvaluatorI.h"
#include "generator/RouteItems.h"
#include "language/CLngStringGeneratorI.h"
#include "language/CLngTextGenFactoryI.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"
#include "strings/CStringGenerationDataIm.h"

#include <exception>
#include <string>
#include <utility>

namespace
{

constexpr std::uint32_t kInstructionGroupGeneral = 0;
constexpr std::uint32_t kResourceGeneral = 6;
constexpr std::uint32_t kResourceDrive = 0;
// The recognition attributes the evaluator reads itself.
constexpr std::uint32_t kAttributeRulePosition = 8;
constexpr std::uint32_t kAttributeItemPosition = 37;

// Kind and code go to the route item's constructor, role goes along with its text generator. A row
// with known false marks a type number that LoadInstructions refuses.
struct SInstructionType
{
    bool known;
    std::uint32_t kind;
    std::uint32_t code;
    std::uint32_t role;
};
// Indexed by the instruction's type number, so the order of the rows matters: type 3 gives kind 9,
// code 21, role 1. The unknown row at 12 keeps types 13 and 14 at their own indexes.
constexpr SInstructionType kInstructionTypes[] = {
    {true, 1, 3, 0},  {true, 1, 24, 0}, {true, 1, 1, 0},  {true, 9, 21, 1},  {true, 8, 22, 2},
    {true, 9, 21, 1}, {true, 8, 22, 2}, {true, 1, 23, 0}, {true, 1, 0, 0},   {true, 10, 20, 0},
    {true, 1, 4, 0},  {true, 1, 6, 0},  {false, 0, 0, 0}, {true, 12, 27, 0}, {true, 1, 26, 0},
};

struct SRoadReference
{
    const char16_t* name;
    std::uint32_t attribute;
};
// Two names may read the same attribute, as ROUNDABOUT_END_ROAD and GENERAL_BEARING_START_ROAD
// both do with 7.
constexpr SRoadReference kRoadReferences[] = {
    {u"ROUNDABOUT_END_ROAD", 7},
    {u"FORK_SIDE", 2},
    {u"GENERAL_BEARING_START_ROAD", 7},
    {u"CONNECTION_ROAD", 6},
    {u"COVERED_ROAD", 9},
    {u"PREVIOUS_ROAD", 10},
    {u"VIOLATED_RESTRICITON", 11},
    {u"COMPLEX_TURN_ORIGIN", 12},
};

template <class T>
void SetObjectValue(CMyURLStrExImpl& values, const char16_t* name, const CMyUnkPtr<T>& object)
{
    CVoidHndlVImp handle(object, false);
    values.SetObject(name, &handle);
}

// An item's own values over the values of its result: each item has its own generation data and
// format, so the items of one result do not hand their turns and formats to each other.
struct SResultValuesHolder
{
    // Held in a base listed before CMyURLStrExImpl because bases are built in that order and
    // destroyed in reverse: the pointer is set before result.Get() is passed on, and is let go
    // after the part that was given it.
    CMyUnkPtr<CMyURLStrExImpl> result;
};
class CItemValues : private SResultValuesHolder, public CMyURLStrExImpl
{
  public:
    explicit CItemValues(CMyUnkPtr<CMyURLStrExImpl> resultValues) noexcept
        : SResultValuesHolder{std::move(resultValues)}, CMyURLStrExImpl(result.Get())
    {
    }
};

} // namespace

CGeneralEvaluator::~CGeneralEvaluator() = default;

// Entries keep the order of the configuration, which decides the winner when an evaluator makes a
// single item. A general string the language lacks drops just that instruction; a null instruction
// or an unlisted type fails the whole load.
void CGeneralEvaluator::LoadInstructions(CLngTextGenFactoryI& factory,
                                         const CMyUnkPtr<CFactsAccessI>& facts,
                                         CRuleEvaluatorFactory& rules,
                                         CDirConfigInstructionCollI& instructions,
                                         CMyArray<SItemInstruction>& entries)
{
    const std::uint32_t count = instructions.GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirConfigInstructionI> instruction;
        instructions.GetItem(static_cast<std::int32_t>(i), instruction);
        EnsureImplemented(static_cast<bool>(instruction));
        const char16_t* general = nullptr;
        EnsureImplemented(instruction->GetResource(kResourceGeneral, general) != 0);
        if (!factory.HasToken(general))
        {
            // The instruction is left out, as before; the user is told.
            ReportDirectionsWarning(u"instruction left out: the language has no string \"" +
                                    std::u16string(general != nullptr ? general : u"") + u"\"");
            continue;
        }
        SItemInstruction entry;
        EnsureImplemented(factory.CreateStringGenerator(general, entry.text) && entry.text);
        // The drive string is optional: without it entry.format stays empty and Evaluate sets no
        // BypassFormat on the item.
        const char16_t* drive = nullptr;
        if (instruction->GetResource(kResourceDrive, drive) != 0 && factory.HasToken(drive))
            EnsureImplemented(factory.CreateStringGenerator(drive, entry.format) && entry.format);
        // An instruction without a rule keeps entry.rule empty, which Evaluate treats as a match
        // for any result.
        const char16_t* rule = nullptr;
        if (instruction->GetRule(rule) != 0)
            rules.ParseRuleExpression(CMyString(rule), facts, entry.rule);
        const std::uint32_t type = instruction->GetType();
        // The size test has to stand before the table access, since the type comes from
        // configuration and indexes the array directly.
        EnsureImplemented(type < std::size(kInstructionTypes) && kInstructionTypes[type].known);
        entry.kind = kInstructionTypes[type].kind;
        entry.code = kInstructionTypes[type].code;
        entry.role = kInstructionTypes[type].role;
        entries.Add(std::move(entry));
    }
}

// An attribute the data lacks leaves its name unset instead of storing 0, because 0 is also a
// possible element number.
void CGeneralEvaluator::SetRoadReferences(CRecognitionDataI& data, CMyURLStrExImpl& values)
{
    for (const SRoadReference& row : kRoadReferences)
    {
        std::uint32_t value = 0;
        if (data.GetInt(row.attribute, value))
            values.SetUInt32(row.name, value);
    }
}

void CGeneralEvaluator::Setup(std::uint32_t multiple,
                              std::uint32_t recognizerNumber,
                              CMyArray<SItemInstruction>&& instructions) noexcept
{
    // Zero stops Evaluate after its first item; any other value lets each matching instruction add
    // one.
    m_multiple = multiple;
    m_recognizerNumber = recognizerNumber;
    m_instructions = std::move(instructions);
    m_initialised = 1;
}

// Has to run before Evaluate, which passes this path to the rules as a raw pointer taken from the
// member.
void CGeneralEvaluator::Prepare(const CMyUnkPtr<CPathI>& path) { m_path = path; }

void CGeneralEvaluator::Finish() {}

void CGeneralEvaluator::Evaluate(const CMyUnkPtr<CRecognitionResultI>& result,
                                 CItemsCollectionImpl& items)
{
    SPathPosition begin;
    SPathPosition end;
    result->GetBegin(begin);
    result->GetEnd(end);
    // Copied before the attributes below can move end, so MANEUVER_END_ROAD names the element
    // where the result itself ends.
    const std::uint32_t endElement = end.element;

    CMyUnkPtr<CMyURLStrExImpl> values = MakeMyUnk<CMyURLStrExImpl>();
    values->SetUInt32(u"MANEUVER_END_ROAD", endElement);
    CMyUnkPtr<CRecognitionDataI> data;
    if (!result->GetData(data))
        data.Release();
    SPathPosition current = end;
    SPathPosition itemPosition = begin;
    if (data)
    {
        SetRoadReferences(*data, *values);
        std::uint32_t attribute = 0;
        // The rule position replaces the result's end, and the item position then overrides where
        // rules look and where the item is placed. With a result from 4 to 6, rule position 7 and
        // item position 5, end becomes 7, current and itemPosition become 5, and MANEUVER_END_ROAD
        // stays 6.
        if (data->GetInt(kAttributeRulePosition, attribute))
            end = SPathPosition{attribute, 0.0};
        current = end;
        if (data->GetInt(kAttributeItemPosition, attribute))
        {
            current = SPathPosition{attribute, 0.0};
            itemPosition = current;
        }
    }
    const std::uint32_t stopIndex = result->GetStopIndex();

    bool made = false;
    // In single mode the first match ends the loop, so an instruction without a rule hides those
    // after it.
    for (std::int32_t i = 0; i < m_instructions.GetSize() && !(made && m_multiple == 0); ++i)
    {
        const SItemInstruction& entry = m_instructions[i];
        if (entry.rule)
        {
            // The rule's previous position is the element before the result. A result beginning at
            // element 0 has none, so the element before end is used with end's fraction: end at 2
            // with fraction 0.5 gives 1 with 0.5. If end is at element 0 too, end itself serves,
            // which keeps the unsigned subtraction from wrapping.
            SPathPosition previous;
            if (begin.element > 0)
                previous = SPathPosition{begin.element - 1, 0.0};
            else if (end.element > 0)
                previous = SPathPosition{end.element - 1, end.fraction};
            else
                previous = end;
            SRuleContext context;
            context.previous = &previous;
            context.current = &current;
            context.path = m_path.Get();
            context.data = data.Get();
            // A rule that fails leaves made unset, so single mode goes on to the next instruction.
            if (!entry.rule->Evaluate(context))
                continue;
        }
        // A fresh layer for each item over the shared result values: road references are visible
        // through it, while GenerateData and BypassFormat stay with this item.
        CMyUnkPtr<CItemValues> itemValues = MakeMyUnk<CItemValues>(values);
        // Kept as the interface, the type its readers ask the handle for.
        SetObjectValue(*itemValues, u"GenerateData",
                       CMyUnkPtr<CStringGenerationDataI>(MakeMyUnk<CStringGenerationDataIm>()));
        if (entry.format)
            SetObjectValue(*itemValues, u"BypassFormat", entry.format);
        CMyUnkPtr<CRouteItemImpl> item =
            MakeMyUnk<CRouteItemImpl>(entry.kind, itemPosition, entry.code, stopIndex);
        item->SetTextGenerator(entry.text, entry.role);
        item->SetValues(CMyUnkPtr<CMyStrURLIEx>(itemValues));
        if (data)
            item->SetResultData(data);
        items.Items().Add(CMyUnkPtr<CRouteItemI>(item));
        made = true;
    }
}

// Returns false, with result untouched, for an evaluator type above eETMultiple or a recognizer
// the cache does not know; Init skips such entries.
bool CreateGeneralEvaluator(CLngTextGenFactoryI& factory,
                            CDirConfigEvaluatorI& evaluator,
                            CIdentifiersCache& identifiers,
                            const CMyUnkPtr<CFactsAccessI>& facts,
                            CRuleEvaluatorFactory& rules,
                            CMyUnkPtr<CItemsEvaluatorI>& result)
{
    const std::uint32_t type = evaluator.GetType();
    if (type > eETMultiple)
        return false;
    std::uint32_t number = 0;
    if (!identifiers.Find(evaluator.GetRecognizerId(), number))
        return false;
    CMyUnkPtr<CDirConfigInstructionCollI> general = CreateDirConfigInstructionColl();
    evaluator.CollectInstructions(kInstructionGroupGeneral, general);
    CMyArray<SItemInstruction> entries;
    CGeneralEvaluator::LoadInstructions(factory, facts, rules, *general, entries);
    CMyUnkPtr<CGeneralEvaluator> made = MakeMyUnk<CGeneralEvaluator>();
    made->Setup(type == eETMultiple ? 1u : 0u, number, std::move(entries));
    result = made;
    return true;
}

// Fails through EnsureImplemented when the path cannot give the element, so a returned index comes
// from a real element.
std::uint32_t GetElementStopIndex(std::uint32_t element, CPathI& path)
{
    CMyUnkPtr<CPathElementI> read;
    EnsureImplemented(path.GetElement(element, read) && read);
    return read->GetStopIndex();
}

CItemsEvaluator::~CItemsEvaluator() = default;

void CItemsEvaluator::Init(const CMyUnkPtr<CLngTextGenFactoryI>& factory,
                           const CMyUnkPtr<CFactsAccessI>& facts,
                           const CMyUnkPtr<CDirConfigStyleI>& style,
                           const CMyUnkPtr<CIdentifiersCache>& identifiers,
                           const CMyUnkPtr<CRuleEvaluatorFactory>& rules)
{
    EnsureImplemented(factory && style && identifiers && rules);
    CMyUnkPtr<CDirConfigInstructionsI> instructions;
    style->GetInstructions(instructions);
    // A style without instructions counts as zero evaluators; Init still completes, and Evaluate
    // then yields an empty collection.
    const std::uint32_t count = instructions ? instructions->GetCount() : 0u;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirConfigEvaluatorI> evaluator;
        instructions->GetItem(static_cast<std::int32_t>(i), evaluator);
        if (!evaluator)
            continue;
        CMyUnkPtr<CItemsEvaluatorI> made;
        if (!CreateGeneralEvaluator(*factory, *evaluator, *identifiers, facts, *rules, made))
            continue;
        std::uint32_t number = 0;
        if (!identifiers->Find(evaluator->GetRecognizerId(), number))
            continue;
        // The array is indexed by recognizer number, so gaps are filled with null pointers. If the
        // first number is 3, four slots are added and 0 to 2 stay null until an evaluator claims
        // them; loops over the array therefore test each slot.
        while (static_cast<std::uint32_t>(m_evaluators.GetSize()) <= number)
            m_evaluators.Add(CMyUnkPtr<CItemsEvaluatorI>());
        // A later entry for the same recognizer replaces the earlier one.
        m_evaluators[static_cast<std::int32_t>(number)] = made;
    }
    m_identifiers = identifiers;
    m_initialised = 1;
}

// Each Finish has its own try block, so one that throws neither stops the rest nor escapes this
// noexcept method, and cannot displace the exception Evaluate is rethrowing.
void CItemsEvaluator::FinishAll() noexcept
{
    for (std::int32_t i = 0; i < m_evaluators.GetSize(); ++i)
        if (m_evaluators[i])
        {
            try
            {
                m_evaluators[i]->Finish();
            }
            catch (...)
            {
            }
        }
}

void CItemsEvaluator::Evaluate(const CMyUnkPtr<CRecognitionResultCollI>& results,
                               const CMyUnkPtr<CPathI>& path,
                               CGenericBrkI* breaker,
                               CMyUnkPtr<CItemsCollectionI>& items)
{
    try
    {
        // Inside the try block so that a failing Prepare still leads to FinishAll. Finish can then
        // reach an evaluator whose Prepare has not run, and has to cope with that.
        for (std::int32_t i = 0; i < m_evaluators.GetSize(); ++i)
            if (m_evaluators[i])
                m_evaluators[i]->Prepare(path);
        CMyUnkPtr<CItemsCollectionImpl> made = MakeMyUnk<CItemsCollectionImpl>();
        // A null breaker means the run cannot be cancelled.
        const auto cancelled = [breaker] { return breaker != nullptr && breaker->IsCancelled(); };
        const std::uint32_t count = results ? results->GetCount() : 0u;
        for (std::uint32_t k = 0; k < count && !cancelled(); ++k)
        {
            CMyUnkPtr<CRecognitionResultI> result;
            results->GetItem(result, k);
            if (!result)
                continue;
            const std::uint32_t n = result->GetRecognizerId();
            // The bounds test comes first because the number is the result's own; a result with no
            // evaluator adds no item.
            if (n < static_cast<std::uint32_t>(m_evaluators.GetSize()) &&
                m_evaluators[static_cast<std::int32_t>(n)])
                m_evaluators[static_cast<std::int32_t>(n)]->Evaluate(result, *made);
        }
        // Asked once more after the loop, so a cancel during the last result also discards the
        // work. The caller's items pointer is then left as it was.
        if (!cancelled())
        {
            SortItemsByPosition(*made);
            items = made;
        }
    }
    catch (const std::exception&)
    {
        FinishAll();
        throw;
    }
    FinishAll();
}
