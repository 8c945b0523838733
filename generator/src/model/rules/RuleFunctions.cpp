/*
 * Maps the function names of rules to the factories that build their nodes, and implements
 * checkFact and checkKey itself. FindRuleFunction picks the row, and the caller runs its factory
 * with a context holding the call lexer, from which the factory reads parameters in order. Bad
 * parameters are refused while the rule is parsed, so the nodes evaluate with values already
 * resolved.
 */
#include "model/rules/RuleFunctions.h"

#include "core/CMyUnkWrap.h"
#include "generator/CRecognitionDataI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RuleParseError.h"
#include "model/rules/RuleLexer.h"
#include "model/rules/RuleNetworkFunctions.h"
#include "model/rules/RuleOperators.h"

#include <array>
#include <cstring>
#include <string>

namespace
{

// checkFact(name): the fact holds at the start of the element after the previous position.
class CCheckFact : public CTokenEvaluatorI
{
  public:
    explicit CCheckFact(const CMyUnkPtr<CFactEvaluator>& fact) : m_fact(fact) {}

    bool Evaluate(const SRuleContext& context) override
    {
        // With the previous position anywhere on element 4, the fact is asked at element 5, offset
        // 0. The previous position must be set, as it is read without a test.
        const SPathPosition start(context.previous->element + 1, 0.0);
        SRuleContext inner = context;
        // The address of a local: valid during this evaluation alone, so nothing may keep it.
        inner.current = &start;
        // The recognition data is withheld from the fact; a checkKey test given this context
        // answers false.
        inner.data = nullptr;
        return m_fact->Evaluate(inner);
    }
    void CollectFactIds(CMyVector<std::uint32_t>& factIds) override
    {
        m_fact->CollectFactIds(factIds);
    }

  private:
    CMyUnkPtr<CFactEvaluator> m_fact;
};

void MakeCheckFact(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    CMyString name;
    context.lexer->Require(name);
    // Binds the node to the facts of the call, which is why the table row of checkFact has
    // bindsFacts set.
    node = MakeMyUnk<CCheckFact>(BindFactOperand(context.facts, name, context.lexer->GetColumn()));
}

// checkKey(key[, mask]): the recognition data carries the key (and a bit of the mask).
class CCheckKey : public CTokenEvaluatorI
{
  public:
    CCheckKey(std::uint32_t id, std::uint32_t mask, bool hasMask)
        : m_id(id), m_mask(mask), m_hasMask(hasMask)
    {
    }

    bool Evaluate(const SRuleContext& context) override
    {
        // Comes before the mask 0 case, so without recognition data even "False" does not hold.
        if (context.data == nullptr)
            return false;
        std::uint32_t value = 0;
        const bool found = context.data->GetInt(m_id, value);
        // The mask 0 ("False") asks for the flag to be absent or clear; value AND 0 would
        // never hold.
        if (m_hasMask && m_mask == 0)
            return !found || value == 0;
        if (!found)
            return false;
        // Without a mask the key's presence is enough, even with the value 0. With one, a single
        // common bit suffices: the value 9 passes "Header" (8) and "Depart" (1) but not "Arrive"
        // (2).
        return !m_hasMask || (value & m_mask) != 0;
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    std::uint32_t m_id;
    std::uint32_t m_mask;
    bool m_hasMask;
};

struct SKeyMask
{
    const char16_t* name;
    std::uint32_t mask;
};

struct SKeyRow
{
    const char16_t* name;
    std::uint32_t id;
    const SKeyMask* masks;
    // Must match the length of masks; 0 goes with a null masks and means that the key takes no
    // mask.
    std::uint32_t maskCount;
};

// "False" has no bit to test; its 0 selects the special case in CCheckKey::Evaluate.
constexpr SKeyMask kFlagMasks[] = {{u"True", 1}, {u"False", 0}};
constexpr SKeyMask kStopInfoMasks[] = {
    {u"Depart", 1}, {u"Arrive", 2}, {u"Header", 8}, {u"Footer", 16}};
constexpr SKeyMask kDepartmentMasks[] = {{u"Start", 1}, {u"Continue", 2}};

constexpr SKeyRow kKeys[] = {
    {u"keyIsTurningArc", kRecAttrTurningArc, kFlagMasks, 2},
    {u"keyIsElevation", kRecAttrElevation, kFlagMasks, 2},
    {u"keyIsCrossing", kRecAttrCrossing, kFlagMasks, 2},
    {u"keyDoorAction", kRecAttrDoorAction, nullptr, 0},
    {u"keyStopInfo", kRecAttrStopInfo, kStopInfoMasks, 4},
    {u"keyDepartment", kRecAttrDepartureKind, kDepartmentMasks, 2},
    {u"keyLastRoad", kRecAttrLastRoad, nullptr, 0},
    {u"keyDestination", kRecAttrDestination, nullptr, 0},
};

void MakeCheckKey(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    CMyString key;
    context.lexer->Require(key);
    const SKeyRow* row = nullptr;
    for (const SKeyRow& candidate : kKeys)
        if (key == candidate.name)
            row = &candidate;
    if (row == nullptr)
        throw CRuleParseError(context.lexer->GetColumn(), ERuleErrorReason::eBadParameter);
    CMyString maskName;
    // The mask is optional: Next answers false at the closing parenthesis, and the node then tests
    // for presence alone.
    if (!context.lexer->Next(maskName))
    {
        node = MakeMyUnk<CCheckKey>(row->id, 0u, false);
        return;
    }
    // Mask names count just within their own key's row, so "Arrive" is refused for keyIsCrossing,
    // and a key without masks refuses whatever is given.
    for (std::uint32_t i = 0; i < row->maskCount; ++i)
        if (maskName == row->masks[i].name)
        {
            node = MakeMyUnk<CCheckKey>(row->id, row->masks[i].mask, true);
            return;
        }
    throw CRuleParseError(context.lexer->GetColumn(), ERuleErrorReason::eBadParameter);
}

// The last column decides how the factory caches the node: a row whose function keeps the facts
// access needs true, or calls with other facts would get the same node. The third column reaches
// the function as context.extra.
constexpr SRuleFunction kFunctions[] = {
    {u"checkValue", &MakeCheckValue, u"", false},
    {u"checkPreValue", &MakeCheckPreValue, u"", false},
    {u"checkRange", &MakeCheckRange, u"", false},
    {u"changed", &MakeChanged, u"", false},
    {u"changedTo", &MakeChangedTo, u"", false},
    {u"changedFrom", &MakeChangedFrom, u"", false},
    {u"checkTurnAngle", &MakeCheckTurnAngle, u"", false},
    {u"checkIntersection", &MakeCheckIntersection, u"", true},
    {u"checkFact", &MakeCheckFact, u"", true},
    {u"checkSource", &MakeCheckSource, u"SOURCE_TYPE", false},
    {u"checkKey", &MakeCheckKey, u"", false},
    {u"checkObvious", &MakeCheckObvious, u"", false},
    {u"checkObviousAhead", &MakeCheckObviousAhead, u"", false},
    {u"checkMerge", &MakeCheckMerge, u"", false},
    {u"checkFork", &MakeCheckFork, u"", false},
    {u"checkSplitArm", &MakeCheckSplitArm, u"", false},
    {u"checkCrossing", &MakeCheckCrossing, u"", false},
    {u"checkNameFlip", &MakeCheckNameFlip, u"", false},
    {u"checkNameBack", &MakeCheckNameBack, u"", false},
};

// The names' lengths, so that a lookup compares only the names as long as the one asked for
// (most of them begin with "check").
constexpr auto kFunctionNameUnits = []
{
    // Computed from the table at compile time, so a new row needs no length written by hand.
    std::array<std::uint32_t, std::size(kFunctions)> units{};
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] =
            static_cast<std::uint32_t>(std::char_traits<char16_t>::length(kFunctions[i].name));
    return units;
}();

} // namespace

const SRuleFunction* FindRuleFunction(const char16_t* name, std::uint32_t units)
{
    // Equal lengths are required before memcmp, so neither name is read past its end, name needs
    // no terminator, and "checkObvious" (12 units) cannot match the start of "checkObviousAhead"
    // (17).
    for (std::size_t i = 0; i < std::size(kFunctions); ++i)
        if (kFunctionNameUnits[i] == units &&
            std::memcmp(kFunctions[i].name, name, units * sizeof(char16_t)) == 0)
            return &kFunctions[i];
    return nullptr;
}
