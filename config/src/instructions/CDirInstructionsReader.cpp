/*
 * Turns the conflict resolution and instructions sections of a style's DOM tree into configuration
 * objects. The two section readers walk the matching child elements and hand each to an item
 * reader, which builds a new object, fills it from attributes and children, and assigns it to out
 * as its last step. Item readers run inside the parser's ReadItem and answer 0 for a dropped item,
 * which the collection then leaves out; a collection that ends up empty is an error. Path scopes
 * opened on the shared parser name the element in errors, so each one is opened before the checks
 * it has to cover.
 */
#include "instructions/CDirInstructionsReader.h"

#include "core/CMyUnkWrap.h"
#include "formatting/FormattingNames.h"
#include "model/CDirConfigInstructionsIm.h"

#include <array>

using rovadel::config::detail::ForEachChildElement;
using Scope = CDirConfigDOMParserIm::CPathScope;
namespace names = rovadel::config::detail;

namespace
{

// The number beside a name is what the conflict stores, so action "eCATMerge" ends up as
// SetAction(3). The numbers have to stay as they are for code that reads the stored action.
constexpr std::array<SDirConfigName, 10> kConflictActions{{
    {0, u"eCATRestrictBeginning"},
    {1, u"eCATRestrict"},
    {2, u"eCATExtend"},
    {3, u"eCATMerge"},
    {4, u"eCATRestrictContinuation"},
    {5, u"eCATAbsorb"},
    {6, u"eCATReplacePrimary"},
    {7, u"eCATReplaceSecondary"},
    {8, u"eCATMergeBeginning"},
    {9, u"eCATMergeEnding"},
}};

constexpr std::array<SDirConfigName, 3> kEvaluatorTypes{{
    {0, u"eETSingle"},
    {1, u"eETMultiple"},
    {2, u"eETStop"},
}};

// Consulted only when an instruction carries a groupId; "Depart", for example, is stored as 2.
constexpr std::array<SDirConfigName, 8> kInstructionGroups{{
    {0, u"General"},
    {1, u"FirstRoad"},
    {2, u"Depart"},
    {3, u"Arrive"},
    {4, u"Header"},
    {5, u"Footer"},
    {6, u"OtherRoad"},
    {7, u"Door"},
}};

// There is no 12; elevation is listed before passage.
constexpr std::array<SDirConfigName, 14> kInstructionTypes{{
    {0, u"eITTurn"},
    {1, u"eITUTurn"},
    {2, u"eITFerry"},
    {3, u"eITHeader"},
    {4, u"eITFooter"},
    {5, u"eITDepart"},
    {6, u"eITArrive"},
    {7, u"eITFork"},
    {8, u"eITRamp"},
    {9, u"eITEvent"},
    {10, u"eITRoundabout"},
    {11, u"eITComplex"},
    {14, u"eITElevation"},
    {13, u"eITPassage"},
}};

} // namespace

CDirInstructionsReader::CDirInstructionsReader(CDirConfigDOMParserIm& parser) noexcept
    : m_parser(parser)
{
}

// Since out is assigned after the count check, a section that fails leaves the caller's pointer as
// it was.
void CDirInstructionsReader::ReadConflictResolver(const QXML::CXmlElement* element,
                                                  CMyUnkPtr<CDirConfigConflictResolverI>& out)
{
    Scope scope(m_parser, u"ConflictResolver");
    CMyUnkPtr<CDirConfigConflictResolverIm> resolver = MakeMyUnk<CDirConfigConflictResolverIm>();
    ForEachChildElement(element, u"Conflict",
                        [&](QXML::CXmlElement* child)
                        {
                            CMyUnkPtr<CDirConfigConflictI> conflict;
                            // A dropped conflict answers 0 and is skipped, and the walk goes on
                            // with the next element.
                            if (ReadConflict(child, conflict) != 0)
                                resolver->AddItem(conflict);
                        });
    // The count covers conflicts that were added, not elements that were present: three Conflict
    // elements that were all dropped fail just like a section with none.
    m_parser.Require(resolver->GetCount() != 0, u"No conflict resolvers were found.");
    out = resolver;
}

// The two recognizers, the action and the priority are required; result, origin and
// distanceThreshold may be absent.
std::uint32_t CDirInstructionsReader::ReadConflict(const QXML::CXmlElement* element,
                                                   CMyUnkPtr<CDirConfigConflictI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            // Being local to the lambda, the scope is destroyed before control returns to
            // ReadItem, whether the lambda returns or throws, so the path does not leak into the
            // next item.
            Scope scope(m_parser, u"Conflict");
            CMyUnkPtr<CDirConfigConflictIm> conflict = MakeMyUnk<CDirConfigConflictIm>();
            conflict->SetPrimary(m_parser.RequireAttribute(element, u"primary"));
            conflict->SetSecondary(m_parser.RequireAttribute(element, u"secondary"));

            std::uint32_t action = 0;
            m_parser.RequireName(element, u"action", kConflictActions, action);
            conflict->SetAction(action);

            conflict->SetPriority(CDirConfigDOMParserIm::ReadInteger(
                m_parser.RequireAttribute(element, u"priority")));

            // For these optional attributes the setter is not called when the attribute is absent,
            // so the new object keeps its initial value.
            if (const char16_t* const result = GetDomAttributeValue(element, u"result"))
                conflict->SetResult(result);
            if (const char16_t* const origin = GetDomAttributeValue(element, u"origin"))
                conflict->SetOrigin(origin);
            // A missing threshold is accepted, but one that is present has to pass the finite
            // decimal check.
            if (const char16_t* const threshold =
                    GetDomAttributeValue(element, u"distanceThreshold"))
                conflict->SetDistanceThreshold(m_parser.RequireFiniteDecimal(threshold));
            out = conflict;
            return 1;
        });
}

// Items can be dropped at two levels here: an evaluator that loses all its instructions fails its
// own check, and when no evaluator is left the whole section fails.
void CDirInstructionsReader::ReadInstructions(const QXML::CXmlElement* element,
                                              CMyUnkPtr<CDirConfigInstructionsI>& out)
{
    Scope scope(m_parser, u"Instructions");
    CMyUnkPtr<CDirConfigInstructionsIm> instructions = MakeMyUnk<CDirConfigInstructionsIm>();
    ForEachChildElement(element, u"Evaluator",
                        [&](QXML::CXmlElement* child)
                        {
                            CMyUnkPtr<CDirConfigEvaluatorI> evaluator;
                            if (ReadEvaluator(child, evaluator) != 0)
                                instructions->AddItem(evaluator);
                        });
    m_parser.Require(instructions->GetCount() != 0, u"No evaluators were found.");
    out = instructions;
}

std::uint32_t CDirInstructionsReader::ReadEvaluator(const QXML::CXmlElement* element,
                                                    CMyUnkPtr<CDirConfigEvaluatorI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            Scope scope(m_parser, u"Evaluator");
            CMyUnkPtr<CDirConfigEvaluatorIm> evaluator = MakeMyUnk<CDirConfigEvaluatorIm>();
            evaluator->SetRecognizerId(m_parser.RequireAttribute(element, u"recognizerId"));
            std::uint32_t type = 0;
            m_parser.RequireName(element, u"type", kEvaluatorTypes, type);
            evaluator->SetType(type);

            ForEachChildElement(element, u"Instruction",
                                [&](QXML::CXmlElement* child)
                                {
                                    // Declared anew for each child, so an instruction from an
                                    // earlier pass cannot be added twice.
                                    CMyUnkPtr<CDirConfigInstructionI> instruction;
                                    if (ReadInstruction(child, instruction) != 0)
                                        evaluator->AddInstruction(instruction);
                                });
            // Raised inside this evaluator's ReadItem, so an evaluator without usable instructions
            // is treated as a failed item of its own and its siblings can still be read.
            m_parser.Require(evaluator->GetInstructionCount() != 0,
                             u"No evaluator's instructions were found.");
            out = evaluator;
            return 1;
        });
}

// Reads the attributes first, then tells Rule and Resource children apart in a single walk;
// children with other names are ignored.
std::uint32_t CDirInstructionsReader::ReadInstruction(const QXML::CXmlElement* element,
                                                      CMyUnkPtr<CDirConfigInstructionI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            Scope scope(m_parser, u"Instruction");
            CMyUnkPtr<CDirConfigInstructionIm> instruction = MakeMyUnk<CDirConfigInstructionIm>();
            // Serves the group and then the type, so the group has to be stored before the type
            // lookup reuses the variable.
            std::uint32_t value = 0;
            if (const char16_t* const group = GetDomAttributeValue(element, u"groupId"))
            {
                m_parser.ConvertName(group, kInstructionGroups, value);
                instruction->SetGroupId(value);
            }
            m_parser.RequireName(element, u"type", kInstructionTypes, value);
            instruction->SetType(value);

            // The Rule and Resource children push nothing: their errors name the instruction.
            bool hasRule = false;
            // Both flags live outside the lambda because they must carry over from one child to
            // the next.
            bool hasResource = false;
            ForEachChildElement(
                element,
                [&](QXML::CXmlElement* child)
                {
                    if (IsDomNodeName(child, u"Rule"))
                    {
                        // Tested before the text is read, so a second Rule is reported as a
                        // repetition even if it has no text.
                        if (hasRule)
                            m_parser.RaiseError(u"Rule must be only one.");
                        instruction->SetRule(m_parser.RequireText(child));
                        hasRule = true;
                    }
                    else if (IsDomNodeName(child, u"Resource"))
                    {
                        // A Resource without a key is stored under General, 6, while key "Toward"
                        // is converted to 13.
                        std::uint32_t key = names::kGeneralResourceKey;
                        if (const char16_t* const keyText = GetDomAttributeValue(child, u"key"))
                        {
                            m_parser.ConvertName(keyText, names::kResourceKeys, key);
                            if (instruction->HasResource(key))
                                m_parser.RaiseError(
                                    u"Can not have more than one resource with the same 'key'.");
                        }
                        instruction->SetResource(key,
                                                 m_parser.RequireAttribute(child, u"stringId"));
                        hasResource = true;
                    }
                });
            // At least one Resource is mandatory, whereas an instruction without a Rule passes.
            m_parser.Require(hasResource, u"Must have at least one resource for instruction.");
            out = instruction;
            return 1;
        });
}
