#include "model/rules/RuleNetworkFunctions.h"

#include "config/CNamesSetupI.h"
#include "config/RoadClassFromName.h"
#include "core/AngleMath.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "generator/CFactsAccessI.h"
#include "generator/CForkRecognize.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTokenEvaluatorI.h"
#include "generator/CWayOnJudge.h"
#include "generator/PathPositionOrder.h"
#include "generator/RuleParseError.h"
#include "model/rules/RuleFunctions.h"
#include "model/rules/RuleLexer.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"
#include "route/TurnGeometry.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace
{

[[noreturn]] void Refuse(const CRuleCallLexer& lexer, ERuleErrorReason reason)
{
    throw CRuleParseError(lexer.GetColumn(), reason);
}

struct SAttributeRef
{
    CMyUnkPtr<CDirectionsNetworkI> network;
    std::uint32_t index = 0;
    std::uint32_t type = kAttributeValueText;
};

struct STypedValue
{
    std::uint32_t type = kAttributeValueText;
    std::int32_t integer = 0;
    double real = 0.0;
    CMyString text;
};

SAttributeRef BindAttribute(const SRuleCallContext& context, const char16_t* name)
{
    SAttributeRef ref;
    ref.network = context.network;
    CMyUnkPtr<CNetworkAttributeI> attribute;
    if (ref.network.IsEmpty() || !ref.network->FindAttribute(name, ref.index) ||
        !ref.network->GetAttribute(ref.index, attribute) || attribute.IsEmpty())
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    ref.type = attribute->GetValueType();
    // A shape has no value a rule could compare.
    if (ref.type != kAttributeValueDouble && ref.type != kAttributeValueInteger &&
        ref.type != kAttributeValueText)
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    return ref;
}

SAttributeRef BindAttributeParameter(const SRuleCallContext& context)
{
    CMyString name;
    context.lexer->Require(name);
    return BindAttribute(context, name.GetText());
}

bool EqualsIgnoringCase(const char16_t* a, const char16_t* b)
{
    UErrorCode status = U_ZERO_ERROR;
    return u_strCaseCompare(a, -1, b, -1, U_FOLD_CASE_DEFAULT, &status) == 0 && U_SUCCESS(status);
}

// A whole decimal integer with an optional sign, within the i32 range.
bool ParseWholeNumber(const CMyString& text, std::int32_t& value)
{
    const char16_t* p = text.GetText();
    bool negative = false;
    if (*p == u'-' || *p == u'+')
        negative = *p++ == u'-';
    if (*p == 0)
        return false;
    std::int64_t magnitude = 0;
    for (; *p != 0; ++p)
    {
        if (*p < u'0' || *p > u'9')
            return false;
        magnitude = magnitude * 10 + (*p - u'0');
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

struct SNamedInteger
{
    const char16_t* name;
    std::int32_t value;
};

constexpr SNamedInteger kIntegerNames[] = {
    {u"eSTWalkways", 1}, {u"eSTElevations", 2}, {u"eSTDoors", 3}, {u"True", 1}, {u"False", 0}};

STypedValue ParseLiteral(const SRuleCallContext& context, std::uint32_t type, const CMyString& text)
{
    STypedValue value;
    value.type = type;
    if (type == kAttributeValueDouble)
    {
        value.real = TextToDouble(text.GetText());
        return value;
    }
    if (type == kAttributeValueText)
    {
        if (!EqualsIgnoringCase(text.GetText(), u"eNull"))
            value.text = text;
        return value;
    }
    const char16_t* p = text.GetText();
    if (p[0] == u't' && p[1] == u'o' && p[2] == u'v' && p[3] == u'u')
    {
        std::uint32_t roadClass = 0;
        if (!RoadClassFromName(p, roadClass))
            Refuse(*context.lexer, ERuleErrorReason::eBadParameter);
        value.integer = static_cast<std::int32_t>(roadClass);
        return value;
    }
    for (const SNamedInteger& named : kIntegerNames)
        if (EqualsIgnoringCase(p, named.name))
        {
            value.integer = named.value;
            return value;
        }
    // A text that is neither a name nor a whole number would otherwise read as 0.
    if (!ParseWholeNumber(text, value.integer))
        Refuse(*context.lexer, ERuleErrorReason::eBadParameter);
    return value;
}

STypedValue ParseLiteralParameter(const SRuleCallContext& context, std::uint32_t type)
{
    CMyString text;
    context.lexer->Require(text);
    return ParseLiteral(context, type, text);
}

STypedValue ReadValue(const SAttributeRef& ref, std::uint32_t element)
{
    STypedValue value;
    value.type = ref.type;
    if (ref.type == kAttributeValueDouble)
        value.real = ref.network->GetDoubleValue(element, ref.index);
    else if (ref.type == kAttributeValueInteger)
        value.integer = ref.network->GetIntValue(element, ref.index);
    else
    {
        const char16_t* text = ref.network->GetStringValue(element, ref.index);
        value.text = text != nullptr ? text : u"";
    }
    return value;
}

bool SameValue(const STypedValue& a, const STypedValue& b)
{
    if (a.type == kAttributeValueDouble)
        return a.real == b.real;
    if (a.type == kAttributeValueInteger)
        return a.integer == b.integer;
    return EqualsIgnoringCase(a.text.GetText(), b.text.GetText());
}

// A value as read, for a compare at once: a text is the network's, valid until its next request.
struct SValueView
{
    std::int32_t integer = 0;
    double real = 0.0;
    const char16_t* text = u"";
};

SValueView ViewOf(const STypedValue& value)
{
    return SValueView{value.integer, value.real, value.text.GetText()};
}

// ReadValue without the copy of a text.
SValueView PeekValue(const SAttributeRef& ref, std::uint32_t element)
{
    SValueView value;
    if (ref.type == kAttributeValueDouble)
        value.real = ref.network->GetDoubleValue(element, ref.index);
    else if (ref.type == kAttributeValueInteger)
        value.integer = ref.network->GetIntValue(element, ref.index);
    else if (const char16_t* text = ref.network->GetStringValue(element, ref.index))
        value.text = text;
    return value;
}

// SameValue of two views of values of the given type.
bool SameView(std::uint32_t type, const SValueView& a, const SValueView& b)
{
    if (type == kAttributeValueDouble)
        return a.real == b.real;
    if (type == kAttributeValueInteger)
        return a.integer == b.integer;
    return EqualsIgnoringCase(a.text, b.text);
}

std::uint32_t ElementCount(const SRuleContext& context)
{
    return context.path != nullptr ? context.path->GetElementCount() : 0u;
}

bool AtRouteStart(const SPathPosition& position)
{
    return position.element == 0 && position.fraction == 0.0;
}

// The element after the junction at the context's current position: false inside an element, at
// the route's start and past its last element.
bool ElementAfterJunction(const SRuleContext& context, std::uint32_t& current)
{
    const SPathPosition& position = *context.current;
    current = position.element;
    if (position.fraction == 1.0)
        ++current;
    else if (position.fraction != 0.0)
        return false;
    return current != 0 && current < ElementCount(context);
}

// checkValue, checkPreValue, changed, changedTo and changedFrom.
enum class EAttributeTest
{
    eCurrent,
    ePrevious,
    eChanged,
    eChangedTo,
    eChangedFrom,
};

class CAttributeTest : public CTokenEvaluatorI
{
  public:
    CAttributeTest(EAttributeTest test, const SAttributeRef& attribute, const STypedValue& literal)
        : m_test(test), m_attribute(attribute), m_literal(literal), m_literalView(ViewOf(m_literal))
    {
    }

    bool Evaluate(const SRuleContext& context) override
    {
        const std::uint32_t count = ElementCount(context);
        const std::uint32_t previous = context.previous->element;
        const std::uint32_t current = context.current->element;
        const std::uint32_t type = m_attribute.type;
        const SValueView& literal = m_literalView;
        // An element outside the path is never read.
        if (m_test == EAttributeTest::eCurrent)
            return current < count && SameView(type, PeekValue(m_attribute, current), literal);
        if (m_test == EAttributeTest::ePrevious)
            return previous < count && SameView(type, PeekValue(m_attribute, previous), literal);
        if (AtRouteStart(*context.current) || previous >= count || current >= count)
            return false;
        // Elements are mostly asked one after another: a number read for the current element
        // serves as the next one's previous while the network's answers stay the same. A text
        // may still be filled in later; it is read each time.
        const std::uint64_t stamp =
            type != kAttributeValueText ? m_attribute.network->GetAnswersStamp() : 0;
        SValueView before;
        if (stamp != 0 && stamp == m_keptStamp && previous == m_keptElement)
            before = m_kept;
        else
            before = PeekValue(m_attribute, previous);
        if (type == kAttributeValueText)
        {
            // Kept past the next read, in a buffer of its own that lasts from call to call.
            m_before.Assign(before.text);
            before.text = m_before.GetText();
        }
        const SValueView after = PeekValue(m_attribute, current);
        if (stamp != 0)
        {
            m_keptStamp = stamp;
            m_keptElement = current;
            m_kept = after;
        }
        if (m_test == EAttributeTest::eChanged)
        {
            // A change across a stop is none; the stops are asked only of a change, which most
            // elements are not.
            if (SameView(type, before, after))
                return false;
            CMyUnkPtr<CPathElementI> from;
            CMyUnkPtr<CPathElementI> to;
            return !(context.path->GetElement(previous, from) &&
                     context.path->GetElement(current, to) &&
                     from->GetStopIndex() != to->GetStopIndex());
        }
        if (m_test == EAttributeTest::eChangedTo)
            return SameView(type, after, literal) && !SameView(type, before, after);
        return SameView(type, before, literal) && !SameView(type, after, before);
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    EAttributeTest m_test;
    SAttributeRef m_attribute;
    STypedValue m_literal;
    SValueView m_literalView;
    CMyString m_before;
    // The number read for the current element at the last two-element test, and the network's
    // stamp then (0: none kept).
    std::uint64_t m_keptStamp = 0;
    std::uint32_t m_keptElement = 0;
    SValueView m_kept;
};

void MakeAttributeTest(SRuleCallContext& context,
                       EAttributeTest test,
                       CMyUnkPtr<CTokenEvaluatorI>& node)
{
    const SAttributeRef attribute = BindAttributeParameter(context);
    STypedValue literal;
    if (test != EAttributeTest::eChanged)
        literal = ParseLiteralParameter(context, attribute.type);
    node = MakeMyUnk<CAttributeTest>(test, attribute, literal);
}

class CCheckRangeEvaluator : public CTokenEvaluatorI
{
  public:
    CCheckRangeEvaluator(const SAttributeRef& attribute,
                         const STypedValue& lower,
                         const STypedValue& upper)
        : m_attribute(attribute), m_lower(lower), m_upper(upper)
    {
    }

    bool Evaluate(const SRuleContext& context) override
    {
        const std::uint32_t current = context.current->element;
        if (current >= ElementCount(context))
            return false;
        const SValueView value = PeekValue(m_attribute, current);
        if (m_attribute.type == kAttributeValueInteger)
            return value.integer >= m_lower.integer && value.integer <= m_upper.integer;
        return value.real >= m_lower.real && value.real <= m_upper.real;
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    SAttributeRef m_attribute;
    STypedValue m_lower;
    STypedValue m_upper;
};

class CCheckTurnAngleEvaluator : public CTokenEvaluatorI
{
  public:
    CCheckTurnAngleEvaluator(std::int32_t minimum,
                             std::int32_t maximum,
                             const STurnAngleState& helper)
        : m_minimum(minimum), m_maximum(maximum), m_helper(helper)
    {
    }

    bool Evaluate(const SRuleContext& context) override
    {
        m_count = ElementCount(context);
        if (m_count == 0)
            return false;
        const std::uint32_t previous = context.previous->element;
        const std::uint32_t current = context.current->element;
        const bool atEnd = context.current->fraction == 1.0;
        m_helper.running = 0;
        for (std::uint64_t i = std::uint64_t{previous + 1}; i < m_count; ++i)
        {
            if (!(i <= current || (atEnd && i == std::uint64_t{current} + 1)))
                break;
            AccumulateTurnAngle(m_helper, static_cast<std::uint32_t>(i));
        }
        const std::int32_t a = NormalizeAngleFrom(m_helper.running - Curve(current), 0.0);
        if (a < m_minimum || a > m_maximum)
            return false;
        if (std::uint64_t{current} + 1 >= std::uint64_t{m_count} - 1)
            return true;
        if (previous < m_count)
            AccumulateTurnAngle(m_helper, previous);
        AccumulateTurnAngle(m_helper, current + 1);
        const std::int32_t b = NormalizeAngleFrom(m_helper.running - Curve(current + 1), 0.0);
        return m_minimum <= b && b <= m_maximum;
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    // CURVE_ANGLE of element i truncated toward zero; 0 outside the path.
    std::int32_t Curve(std::uint32_t i) const
    {
        if (i >= m_count)
            return 0;
        const double curve = std::trunc(m_helper.network->GetDoubleValue(i, m_helper.curveAngle));
        return std::isfinite(curve) ? static_cast<std::int32_t>(std::fmod(curve, 360.0)) : 0;
    }

    std::int32_t m_minimum;
    std::int32_t m_maximum;
    std::uint32_t m_count = 0;
    STurnAngleState m_helper;
};

class CCheckIntersection : public CTokenEvaluatorI
{
  public:
    struct SBinding
    {
        CMyUnkPtr<CDirectionsNetworkI> network;
        CMyUnkPtr<CFactsAccessI> facts;
        std::uint32_t intersectionFact = 0;
        bool useFact = false;
        std::uint32_t fromValency = 0;
        SRoadGroupRef roadGroup;
        CMyVector<std::uint32_t> classes;
        CMyVector<std::uint32_t> names;
    };

    explicit CCheckIntersection(SBinding binding) : m_b(std::move(binding)) {}

    bool Evaluate(const SRuleContext& context) override
    {
        const SPathPosition& position = *context.current;
        const std::uint32_t count = ElementCount(context);
        const std::uint32_t previous = context.previous->element;
        const std::uint32_t current = position.element;
        if (AtRouteStart(position) || previous >= count || current >= count)
            return false;
        const std::int32_t groupBefore = RoadGroup(previous);
        const std::int32_t groupAfter = RoadGroup(current);
        if (groupBefore != groupAfter && (groupBefore == 0 || groupAfter == 0))
            return false;
        if (m_b.useFact)
        {
            SFactPosition occurrence;
            if (!m_b.facts->FindFactPosition(current, m_b.intersectionFact, occurrence) ||
                !IsSamePosition(occurrence.position, position))
                return false;
        }
        else
        {
            const std::uint32_t at = position.fraction == 1.0 ? current + 1 : current;
            // The element after the last one lies outside the path.
            if (at >= count ||
                static_cast<std::uint32_t>(m_b.network->GetIntValue(at, m_b.fromValency)) <= 1)
                return false;
        }
        CMyString crossing;
        if (!FindCrossingRoad(context, current, crossing))
            return false;
        // Element 0 has no element before it, so no crossing road of its own to compare.
        CMyString earlier;
        if (previous >= 1 && FindCrossingRoad(context, previous, earlier) &&
            earlier.Compare(crossing.GetText()) == 0)
            return false;
        return true;
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    std::int32_t RoadGroup(std::uint32_t element) const
    {
        if (m_b.roadGroup.found == 0)
            return -1;
        return m_b.network->GetIntValue(element, m_b.roadGroup.index);
    }

    CMyString NameOf(std::uint32_t element, std::int32_t k) const
    {
        const char16_t* text = m_b.network->GetStringValue(element, m_b.names[k]);
        return CMyString(text != nullptr ? text : u"");
    }

    bool FindCrossingRoad(const SRuleContext& context, std::uint32_t i, CMyString& name) const
    {
        CMyUnkPtr<CPathElementI> before;
        CMyUnkPtr<CPathElementI> at;
        std::uint32_t sourceBefore = 0;
        std::uint32_t sourceAt = 0;
        EnsureImplemented(i >= 1 && context.path->GetElement(i - 1, before) &&
                          context.path->GetElement(i, at) && before->GetSourceID(sourceBefore) &&
                          at->GetSourceID(sourceAt));
        CMyUnkPtr<CAdjBrowserI> browser;
        bool asked = false;
        if (sourceBefore == sourceAt || before->GetToPosition() == 100.0)
            asked = m_b.network->GetAdjacencies(i - 1, 1, 0, browser);
        else
        {
            EnsureImplemented(at->GetFromPosition() == 0.0);
            asked = m_b.network->GetAdjacencies(i, 0, 0, browser);
        }
        if (!asked || browser.IsEmpty() || m_b.classes.IsEmpty())
            return false;
        CMyString nameBefore = NameOf(i - 1, 0);
        CMyString nameAt = NameOf(i, 0);
        if (nameBefore.IsEmpty())
            nameBefore = nameAt;
        else if (nameAt.IsEmpty())
            nameAt = nameBefore;
        const bool named = !nameBefore.IsEmpty();
        std::uint32_t edge = 0;
        std::uint32_t junction = 0;
        while (browser->Next(edge, junction))
        {
            const CMyString candidate = NameOf(edge, 0);
            if (candidate.IsEmpty() || EqualsIgnoringCase(candidate, nameBefore) ||
                EqualsIgnoringCase(candidate, nameAt))
                continue;
            bool sameRoad = false;
            for (std::int32_t k = 1; named && k < m_b.names.GetSize() && !sameRoad; ++k)
            {
                const CMyString other = NameOf(edge, k);
                sameRoad =
                    EqualsIgnoringCase(other, nameBefore) || EqualsIgnoringCase(other, nameAt);
            }
            if (sameRoad)
                continue;
            const auto group = static_cast<std::uint32_t>(RoadGroup(edge));
            for (const std::uint32_t roadClass : m_b.classes)
                if (roadClass == group)
                {
                    name = candidate;
                    return true;
                }
        }
        return false;
    }

    SBinding m_b;
};

} // namespace

void MakeCheckValue(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    MakeAttributeTest(context, EAttributeTest::eCurrent, node);
}

void MakeCheckPreValue(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    MakeAttributeTest(context, EAttributeTest::ePrevious, node);
}

void MakeChanged(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    MakeAttributeTest(context, EAttributeTest::eChanged, node);
}

void MakeChangedTo(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    MakeAttributeTest(context, EAttributeTest::eChangedTo, node);
}

void MakeChangedFrom(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    MakeAttributeTest(context, EAttributeTest::eChangedFrom, node);
}

void MakeCheckSource(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    const SAttributeRef attribute = BindAttribute(context, context.extra);
    const STypedValue literal = ParseLiteralParameter(context, attribute.type);
    node = MakeMyUnk<CAttributeTest>(EAttributeTest::eCurrent, attribute, literal);
}

void MakeCheckRange(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    const SAttributeRef attribute = BindAttributeParameter(context);
    if (attribute.type == kAttributeValueText)
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    const STypedValue lower = ParseLiteralParameter(context, attribute.type);
    const STypedValue upper = ParseLiteralParameter(context, attribute.type);
    node = MakeMyUnk<CCheckRangeEvaluator>(attribute, lower, upper);
}

void MakeCheckTurnAngle(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    std::int32_t bounds[2] = {0, 0};
    for (std::int32_t& bound : bounds)
    {
        CMyString text;
        context.lexer->Require(text);
        // Angles lie in [0, 360): a bound outside it would be compared as a huge number.
        if (!ParseWholeNumber(text, bound) || bound < 0 || bound > 360)
            Refuse(*context.lexer, ERuleErrorReason::eBadParameter);
    }
    STurnAngleState helper;
    // Without CURVE_ANGLE every evaluation would fail; refuse the rule instead.
    if (!InitTurnAngleHelper(helper, context.network) || helper.curveAngleFound == 0)
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    node = MakeMyUnk<CCheckTurnAngleEvaluator>(bounds[0], bounds[1], helper);
}

void MakeCheckIntersection(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    CCheckIntersection::SBinding binding;
    CMyString text;
    while (context.lexer->Next(text))
    {
        std::uint32_t roadClass = 0;
        if (!RoadClassFromName(text.GetText(), roadClass))
            Refuse(*context.lexer, ERuleErrorReason::eBadParameter);
        binding.classes.Add(roadClass);
    }
    binding.network = context.network;
    if (binding.network.IsEmpty() ||
        !binding.network->FindAttribute(u"FROMVALENCY", binding.fromValency))
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    if (!context.facts.IsEmpty() &&
        context.facts->GetFactIndex(u"Intersection", binding.intersectionFact))
    {
        binding.facts = context.facts;
        binding.useFact = true;
    }
    if (!context.names.IsEmpty())
        for (std::uint32_t family = 0; family < context.names->GetCount(); ++family)
        {
            std::uint32_t index = 0;
            const CMyString& field = context.names->GetFieldName(family, eNamesFieldBase);
            if (!field.IsEmpty() && binding.network->FindAttribute(field.GetText(), index))
                binding.names.Add(index);
        }
    // The crossing-road search compares the first name attribute, so one must exist.
    if (binding.names.IsEmpty())
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    InitRoadGroupHelper(binding.roadGroup, binding.network);
    node = MakeMyUnk<CCheckIntersection>(std::move(binding));
}

namespace
{
// checkObvious([maxBend[, farOff[, nameMargin[, minorMargin]]]]): the route's way on at the
// junction before the current position is the obvious one; checkObviousAhead(...) the same with
// the route's way read over 10 m of the route ahead, past a piece of a few metres (a crossing
// mapped as two nodes); checkMerge(): another road joins the route there
// (generator/CWayOnJudge.h). Both are false inside an element, at the route's start and where the
// junction cannot be read.
class CCheckJunction : public CTokenEvaluatorI
{
  public:
    // rule: the obvious-way-on test; none: the merge test. ahead: the route's way is read along
    // the route.
    CCheckJunction(CMyUnkPtr<CWayOnJudge> judge, std::optional<SObviousRule> rule, bool ahead)
        : m_judge(std::move(judge)), m_rule(rule), m_ahead(ahead)
    {
    }

    bool Evaluate(const SRuleContext& context) override
    {
        std::uint32_t current = 0;
        if (!ElementAfterJunction(context, current))
            return false;
        if (!m_judge->Read(current - 1, current, true, m_ahead ? ElementCount(context) : 0))
            return false;
        return m_rule ? m_judge->IsObvious(*m_rule) : m_judge->IsJoined();
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    CMyUnkPtr<CWayOnJudge> m_judge;
    std::optional<SObviousRule> m_rule;
    bool m_ahead;
};

// The factory's shared judge, made at first need; one of the node's own without one.
CMyUnkPtr<CWayOnJudge> JudgeFor(SRuleCallContext& context)
{
    if (context.wayOnJudge == nullptr)
        return MakeMyUnk<CWayOnJudge>(context.network, context.names);
    if (context.wayOnJudge->IsEmpty())
        *context.wayOnJudge = MakeMyUnk<CWayOnJudge>(context.network, context.names);
    return *context.wayOnJudge;
}
} // namespace

namespace
{
// checkSplitArm(metres): another way on at the junction before the current position (not the
// route's, not one that turns back) leads within the given metres to a roundabout's ring: the
// junction is where an arm splits into two legs a few metres before the ring. False inside an
// element, at the route's start and where the junction cannot be read.
class CCheckSplitArm : public CTokenEvaluatorI
{
  public:
    CCheckSplitArm(CMyUnkPtr<CWayOnJudge> judge, double miles)
        : m_judge(std::move(judge)), m_miles(miles)
    {
    }

    bool Evaluate(const SRuleContext& context) override
    {
        std::uint32_t current = 0;
        return ElementAfterJunction(context, current) && m_judge->Read(current - 1, current) &&
               m_judge->OtherWayReachesRoundabout(m_miles);
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    CMyUnkPtr<CWayOnJudge> m_judge;
    double m_miles;
};
} // namespace

void MakeCheckSplitArm(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    CMyString text;
    context.lexer->Require(text);
    std::int32_t metres = 0;
    if (!ParseWholeNumber(text, metres) || metres < 0)
        Refuse(*context.lexer, ERuleErrorReason::eBadParameter);
    if (context.network.IsEmpty())
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    // LENGTH is in miles.
    node = MakeMyUnk<CCheckSplitArm>(JudgeFor(context), metres / 1609.344);
}

namespace
{
// checkCrossing(): the route's way at the junction before the current position goes on between
// ways of a higher road group than its own, at least one to each side (a footway that crosses a
// road where the road's two arms meet it). False inside an element, at the route's start and
// where the junction cannot be read.
class CCheckCrossing : public CTokenEvaluatorI
{
  public:
    explicit CCheckCrossing(CMyUnkPtr<CWayOnJudge> judge) : m_judge(std::move(judge)) {}

    bool Evaluate(const SRuleContext& context) override
    {
        std::uint32_t current = 0;
        return ElementAfterJunction(context, current) && m_judge->Read(current - 1, current) &&
               m_judge->CrossesRoad();
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    CMyUnkPtr<CWayOnJudge> m_judge;
};
} // namespace

void MakeCheckCrossing(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    if (context.network.IsEmpty())
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    node = MakeMyUnk<CCheckCrossing>(JudgeFor(context));
}

void MakeCheckMerge(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    if (context.network.IsEmpty())
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    node = MakeMyUnk<CCheckJunction>(JudgeFor(context), std::nullopt, false);
}

namespace
{
void MakeObviousTest(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node, bool ahead)
{
    SObviousRule rule;
    double* const thresholds[] = {&rule.maxBend, &rule.farOff, &rule.nameMargin, &rule.minorMargin};
    CMyString text;
    for (double* threshold : thresholds)
    {
        if (!context.lexer->Next(text))
            break;
        std::int32_t degrees = 0;
        if (!ParseWholeNumber(text, degrees) || degrees < 0 || degrees > 180)
            Refuse(*context.lexer, ERuleErrorReason::eBadParameter);
        *threshold = degrees;
    }
    if (context.network.IsEmpty())
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    node = MakeMyUnk<CCheckJunction>(JudgeFor(context), rule, ahead);
}
} // namespace

void MakeCheckObvious(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    MakeObviousTest(context, node, false);
}

void MakeCheckObviousAhead(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    MakeObviousTest(context, node, true);
}

namespace
{
// checkFork(): the route takes a fork at the junction before the current position, as the fork
// recognizer decides it (generator/CForkRecognize.h): it goes on within 60 degrees of straight
// ahead on a road of a known group, and another branch of that group lies ahead. False inside an
// element, at the route's start and where the junction cannot be read.
class CCheckFork : public CTokenEvaluatorI
{
  public:
    CCheckFork(CMyUnkPtr<CDirectionsNetworkI> network,
               CMyUnkPtr<CForkRecognize> forks,
               std::uint32_t turnAngle,
               std::uint32_t roadGroup)
        : m_network(std::move(network)), m_forks(std::move(forks)), m_turnAngle(turnAngle),
          m_roadGroup(roadGroup)
    {
    }

    bool Evaluate(const SRuleContext& context) override
    {
        std::uint32_t current = 0;
        if (!ElementAfterJunction(context, current) ||
            m_network->GetIntValue(current, m_roadGroup) == -1)
            return false;
        const auto angle = static_cast<std::uint32_t>(m_network->GetIntValue(current, m_turnAngle));
        if (angle > kNearlyStraight && angle < 360 - kNearlyStraight)
            return false;
        std::uint32_t side = 0;
        return m_forks->GetForkSide(current - 1, current, side);
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    // The fork recognizer's window: the route goes on within 60 degrees of straight ahead.
    static constexpr std::uint32_t kNearlyStraight = 60;

    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CForkRecognize> m_forks;
    std::uint32_t m_turnAngle;
    std::uint32_t m_roadGroup;
};
} // namespace

void MakeCheckFork(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    std::uint32_t turnAngle = 0;
    std::uint32_t roadGroup = 0;
    if (context.network.IsEmpty() || !context.network->FindAttribute(u"TURNANGLE", turnAngle) ||
        !context.network->FindAttribute(u"ROADGROUP", roadGroup))
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    // The fork recognizer's options (the previous element's group, only branches of it, no fork
    // at a merge), and its decisions where the factory shares them.
    CMyUnkPtr<CForkRecognize> forks;
    if (context.factory != nullptr)
        forks = context.factory->SharedForkDecision(context.network, context.names);
    if (!forks)
        forks = MakeRecognizerForkDecision(context.network, context.names);
    node = MakeMyUnk<CCheckFork>(context.network, std::move(forks), turnAngle, roadGroup);
}

namespace
{
// checkNameFlip(attribute, metres): the text attribute changes at the junction before the
// current position and changes back within the given metres of route: the value before the
// junction comes back within them after it, or the value after it is the one the route had
// within them before it (a name mapped as "Netto", "Neto", "Netto" over a few metres).
class CCheckNameFlip : public CTokenEvaluatorI
{
  public:
    CCheckNameFlip(const SAttributeRef& name, std::uint32_t length, double miles)
        : m_name(name), m_length(length), m_miles(miles)
    {
    }

    bool Evaluate(const SRuleContext& context) override
    {
        std::uint32_t current = 0;
        if (!ElementAfterJunction(context, current))
            return false;
        const std::uint32_t count = ElementCount(context);
        const STypedValue before = ReadValue(m_name, current - 1);
        const STypedValue after = ReadValue(m_name, current);
        if (SameValue(before, after))
            return false;
        // Ahead: the elements from current on that are not named as before.
        double run = 0.0;
        for (std::uint32_t e = current; e < count && run <= m_miles; ++e)
        {
            if (SameValue(ReadValue(m_name, e), before))
                return true;
            run += m_name.network->GetDoubleValue(e, m_length);
        }
        // Behind: the elements before the junction that are not named as after it.
        run = 0.0;
        for (std::uint32_t e = current; e-- > 0 && run <= m_miles;)
        {
            if (SameValue(ReadValue(m_name, e), after))
                return true;
            run += m_name.network->GetDoubleValue(e, m_length);
        }
        return false;
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    SAttributeRef m_name;
    std::uint32_t m_length;
    double m_miles;
};
} // namespace

namespace
{
// checkNameBack(attribute, metres, degrees): the text attribute is empty before the junction
// before the current position and not after it, and the route had that same value before the
// empty stretch, which is at most the given metres long; the route turns by less than the degrees
// into every element of the stretch and at this junction. No turn was said over the stretch (a
// crossing may be, which says no name), so the value never changed for the traveller (a street
// whose divided part is mapped without its name).
class CCheckNameBack : public CTokenEvaluatorI
{
  public:
    CCheckNameBack(const SAttributeRef& name,
                   std::uint32_t length,
                   std::uint32_t turnAngle,
                   double miles,
                   std::int32_t degrees)
        : m_name(name), m_length(length), m_turnAngle(turnAngle), m_miles(miles), m_degrees(degrees)
    {
    }

    bool Evaluate(const SRuleContext& context) override
    {
        std::uint32_t current = 0;
        if (!ElementAfterJunction(context, current))
            return false;
        const STypedValue after = ReadValue(m_name, current);
        if (after.text.IsEmpty() || !ReadValue(m_name, current - 1).text.IsEmpty() ||
            !Straight(current))
            return false;
        double run = 0.0;
        for (std::uint32_t e = current - 1;; --e)
        {
            const STypedValue value = ReadValue(m_name, e);
            if (!value.text.IsEmpty())
                return SameValue(value, after);
            run += m_name.network->GetDoubleValue(e, m_length);
            if (run > m_miles || e == 0 || !Straight(e))
                return false;
        }
    }
    void CollectFactIds(CMyVector<std::uint32_t>&) override {}

  private:
    // The turn into element e is within the degrees either way.
    bool Straight(std::uint32_t e) const
    {
        const std::int32_t angle = m_name.network->GetIntValue(e, m_turnAngle);
        return angle < m_degrees || angle > 360 - m_degrees;
    }

    SAttributeRef m_name;
    std::uint32_t m_length;
    std::uint32_t m_turnAngle;
    double m_miles;
    std::int32_t m_degrees;
};
} // namespace

void MakeCheckNameBack(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    const SAttributeRef name = BindAttributeParameter(context);
    if (name.type != kAttributeValueText)
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    std::int32_t numbers[2] = {0, 0};
    for (std::int32_t& number : numbers)
    {
        CMyString text;
        context.lexer->Require(text);
        if (!ParseWholeNumber(text, number) || number < 0)
            Refuse(*context.lexer, ERuleErrorReason::eBadParameter);
    }
    if (numbers[1] > 180)
        Refuse(*context.lexer, ERuleErrorReason::eBadParameter);
    std::uint32_t length = 0;
    std::uint32_t turnAngle = 0;
    if (!context.network->FindAttribute(u"LENGTH", length) ||
        !context.network->FindAttribute(u"TURNANGLE", turnAngle))
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    // LENGTH is in miles.
    node = MakeMyUnk<CCheckNameBack>(name, length, turnAngle, numbers[0] / 1609.344, numbers[1]);
}

void MakeCheckNameFlip(SRuleCallContext& context, CMyUnkPtr<CTokenEvaluatorI>& node)
{
    const SAttributeRef name = BindAttributeParameter(context);
    if (name.type != kAttributeValueText)
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    CMyString text;
    context.lexer->Require(text);
    std::int32_t metres = 0;
    if (!ParseWholeNumber(text, metres) || metres < 0)
        Refuse(*context.lexer, ERuleErrorReason::eBadParameter);
    std::uint32_t length = 0;
    if (!context.network->FindAttribute(u"LENGTH", length))
        Refuse(*context.lexer, ERuleErrorReason::eMissingAttribute);
    // LENGTH is in miles.
    node = MakeMyUnk<CCheckNameFlip>(name, length, metres / 1609.344);
}
