// The simple (and event) recognizer over the Recognizer's Rule, and the sequence recognizer of
// runs of one road class.

#include "generator/RuleRecognizers.h"

#include "config/CDirConfigFactsI.h"
#include "config/RoadClassFromName.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTokenEvaluatorI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/RuleParseError.h"
#include "platform/win/Crt.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathI.h"
#include "route/RouteMeasures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace
{
// How far along the way in and the way out a roundabout's whole turn reads their headings: 20 m
// in miles.
constexpr double kWholeTurnArm = 0.0124300807955;

// The element number and fraction are the largest values of their types, so an output that a
// search leaves untouched matches no real element in the comparisons that follow.
SFactPosition NoFactPosition()
{
    SFactPosition position;
    position.position = SPathPosition(0xFFFFFFFFu, DBL_MAX);
    return position;
}

// Reasons are reported as UTF-16 text, while exception messages and std::to_string yield narrow
// strings, so both kinds of failure text go through this conversion.
CMyString Utf8Reason(const std::string& text)
{
    return CMyString(rovadel::crt::Utf8ToUtf16(text).c_str());
}
} // namespace

// ---- simple and event recognizer ----

CSimpleRecognizer::CSimpleRecognizer(std::uint32_t recognizerId,
                                     CDirConfigRecognizerI& configuration)
    : m_recognizerId(recognizerId)
{
    const char16_t* rule = nullptr;
    // A rule text is a precondition: the call has to succeed and give a non-null pointer before
    // the text is copied into m_ruleText for Initialize to compile.
    EnsureImplemented(configuration.GetRule(rule) != 0 && rule != nullptr);
    m_ruleText = CMyString(rule);
    m_closePointsThreshold =
        GetRecognizerNumber(configuration, eRPClosePointsThreshold, kClosePointsMiles);
}

CSimpleRecognizer::~CSimpleRecognizer() = default;

// Compiles the rule text and gathers the facts it depends on. The members are assigned after
// parsing and collecting have succeeded, so a failure part way leaves them as they were and
// reports its reason in why. Recognize returns false as long as m_valid is 0.
bool CSimpleRecognizer::Initialize(const CMyUnkPtr<CRuleEvaluatorFactory>& rules,
                                   const CMyUnkPtr<CFactsAccessI>& facts,
                                   CMyString& why)
{
    try
    {
        EnsureImplemented(static_cast<bool>(rules));
        CMyUnkPtr<CTokenEvaluatorI> rule;
        rules->ParseRuleExpression(m_ruleText, facts, rule);
        EnsureImplemented(static_cast<bool>(rule));
        CMyVector<std::uint32_t> ids;
        rule->CollectFactIds(ids);
        // std::unique drops neighbouring duplicates, hence the sort before it. A rule that names
        // facts 7, 3 and 7 keeps 3 and 7, and Recognize walks the occurrences of fact 7 once
        // instead of twice.
        std::sort(ids.begin(), ids.end());
        ids.Resize(static_cast<std::int32_t>(std::unique(ids.begin(), ids.end()) - ids.begin()));
        m_rule = rule;
        m_factIds = std::move(ids);
        m_facts = facts;
        m_valid = 1;
        return true;
    }
    catch (const CRuleParseError& error)
    {
        // Handlers are tried in order, so this one stands before the general one: it can report
        // the column and the reason code, which a plain what() text would not give separately.
        why = Utf8Reason("rule error at column " + std::to_string(error.GetColumn()) + " (reason " +
                         std::to_string(static_cast<std::uint32_t>(error.GetReason())) + ")");
    }
    catch (const std::exception& error)
    {
        why = Utf8Reason(std::string("the rule cannot be compiled: ") + error.what());
    }
    return false;
}

// Evaluates the rule at the start of the element and at each place on it where one of the rule's
// facts occurs, and adds one result for each place where it holds. If it holds nowhere, results is
// left untouched and false is returned.
bool CSimpleRecognizer::Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results)
{
    if (m_valid == 0 || index >= GetElementCount())
        return false;

    // The element's start and every distinct position the rule's facts hold at on it.
    CMyVector<double> fractions;
    // The swap borrows the member's storage for this call, so that it can serve again for the next
    // element. The early return above comes before the swap, and both buffers are handed back
    // after the evaluation loop.
    fractions.Swap(m_fractions);
    fractions.Resize(0);
    // The start is tested even when no fact occurs on the element, so a rule that names no fact is
    // still evaluated once.
    fractions.Add(0.0);
    for (const std::uint32_t fact : m_factIds)
    {
        if (!m_facts)
            break;
        SFactPosition p = NoFactPosition();
        // The search may answer with an occurrence on a later element, so the loop condition
        // compares the element as well as the success flag.
        bool found = m_facts->FindFactPosition(index, fact, p);
        while (found && p.position.element == index)
        {
            // binary_search needs sorted input, so the list is sorted again after each addition.
            // Occurrences at 0.5, 0.0 and 0.5 leave the list at 0.0 and 0.5, and no position gives
            // two results.
            if (!std::binary_search(fractions.begin(), fractions.end(), p.position.fraction))
            {
                fractions.Add(p.position.fraction);
                std::sort(fractions.begin(), fractions.end());
            }
            SFactPosition next = p;
            found = m_facts->FindNextFactPosition(p, next);
            // A facts access that answers the same occurrence again has no further one.
            if (found && next.occurrence == p.occurrence && next.position == p.position)
                break;
            p = next;
        }
    }

    CMyUnkPtr<CRecognitionResultColl> coll;
    // For element 0 the unsigned subtraction wraps to 0xFFFFFFFF, the element number that
    // NoFactPosition uses too, so the first element gets no real predecessor.
    const SPathPosition previous(index - 1, 0.0);
    CMyVector<SFactPosition> collector;
    collector.Swap(m_collector);
    for (const double fraction : fractions)
    {
        const SPathPosition current(index, fraction);
        // Entries gathered at one fraction must not reach the result of the next, also when the
        // rule did not hold there and Emit did not empty the list.
        collector.Resize(0);
        SRuleContext context;
        context.previous = &previous;
        context.current = &current;
        context.path = GetPath().Get();
        context.collector = &collector;
        if (!m_rule->Evaluate(context))
            continue;
        // The collection is created at the first match, so a null coll after the loop means that
        // the rule held nowhere.
        if (!coll)
            GetResultColl(coll);
        Emit(*coll, current, collector);
    }
    m_fractions.Swap(fractions);
    m_collector.Swap(collector);
    if (!coll)
        return false;
    results = coll;
    return true;
}

// Builds a point result, with the same position as begin and end, and empties the collector while
// doing so. With entries A, B and C the covered road is written for C, then B, then A, and the
// value of A remains.
void CSimpleRecognizer::Emit(CRecognitionResultColl& results,
                             const SPathPosition& position,
                             CMyVector<SFactPosition>& collector) const
{
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrConnectionRoad, static_cast<double>(position.element));
    data->SetDouble(kRecAttrClosePointsThreshold, m_closePointsThreshold);
    data->SetDouble(kRecAttrCategory, kRecCategorySimple);
    // From the last entry to the first, so that the first recorded occurrence decides.
    while (collector.GetSize() > 0 && m_facts)
    {
        const std::int32_t last = collector.GetSize() - 1;
        const std::uint32_t value = collector[last].value;
        collector.RemoveAt(last);
        std::uint32_t covered = 0;
        // An entry whose fact value has no first component names no covered road. It is skipped,
        // and what the entries read before it have set stays in place.
        if (!m_facts->GetFactValue(value, 0, covered))
            continue;
        data->SetDouble(kRecAttrCoveredRoad, static_cast<double>(covered));
        std::uint32_t previous = 0;
        if (m_facts->GetFactValue(value, 1, previous))
            data->SetDouble(kRecAttrPreviousRoad, static_cast<double>(previous));
    }
    AddResult(results, m_recognizerId, position, position, GetStopIndexOf(position.element), data);
}

// ---- sequence recognizer ----

CSequenceRecognizer::CSequenceRecognizer(std::uint32_t recognizerId,
                                         CDirConfigRecognizerI& configuration,
                                         const CMyUnkPtr<CDirectionsNetworkI>& network,
                                         const CMyUnkPtr<CFactsAccessI>& facts,
                                         CMyString& why)
    : m_recognizerId(recognizerId)
{
    const char16_t* factName = nullptr;
    EnsureImplemented(configuration.GetParam(eRPFactClassChange, factName) != 0 &&
                      factName != nullptr);
    const char16_t* classText = nullptr;
    // The class text is read here, but its absence is reported after the checks of the fact and
    // the network. If several things are missing, why names the fact first, then ROADGROUP, then
    // the class.
    const bool hasClass =
        configuration.GetParam(eRPClassValue, classText) != 0 && classText != nullptr;
    std::uint32_t fact = 0;
    std::uint32_t roadGroup = 0;
    // Each of these early returns happens before m_valid is set to 1, so construction completes
    // with a reason in why instead of an exception, and the owner can read why.
    if (!facts || !facts->GetFactIndex(factName, fact))
    {
        why = u"the facts have no \"";
        why += factName;
        why += u"\"";
        return;
    }
    if (!network || !network->FindAttribute(u"ROADGROUP", roadGroup))
    {
        why = u"the network has no \"ROADGROUP\"";
        return;
    }
    if (!hasClass)
    {
        why = u"no \"ClassValue\"";
        return;
    }
    std::uint32_t roadClass = 0;
    // A class text that is present must also be a known class name; it is matched as a number
    // against the ROADGROUP value of the elements.
    EnsureImplemented(RoadClassFromName(classText, roadClass));
    m_classChangeFact = fact;
    m_roadGroup = roadGroup;
    m_classValue = static_cast<std::int32_t>(roadClass);
    m_network = network;
    m_facts = facts;
    m_valid = 1;
    std::uint32_t roundabout = 0;
    // The turn angle is an extra for roundabout runs. If the turn helper cannot be set up,
    // m_wholeTurn is not set and the runs are still recognized, without that attribute.
    if (RoadClassFromName(u"tovuRCRoundabout", roundabout) && roundabout == roadClass &&
        InitTurnAngleHelper(m_turns, network))
        m_wholeTurn = 1;
}

CSequenceRecognizer::~CSequenceRecognizer() = default;

// The cached run and the search limit belong to one path. Without this reset Recognize would
// compare the indices of a new path with a run of the old one. The largest value in m_noRunFrom
// means that no search start has been ruled out yet.
void CSequenceRecognizer::Init(const CMyUnkPtr<CPathI>& path)
{
    CRecognizerBase::Init(path);
    m_runBegin = 0;
    m_runEnd = 0;
    m_runFound = 0;
    m_noRunFrom = 0xFFFFFFFFu;
}

// Needs m_network, which the constructor stores together with m_valid; Recognize checks m_valid
// before it gets here.
bool CSequenceRecognizer::IsOfClass(std::uint32_t element) const
{
    return m_network->GetIntValue(element, m_roadGroup) == m_classValue;
}

// Finds the first run of the class from start on by going from class change to class change, and
// stores it as a half-open range. With elements 3, 4 and 5 of the class and changes at 3 and 6, a
// search from 0 stores begin 3 and end 6.
bool CSequenceRecognizer::FindRun(std::uint32_t start)
{
    const std::uint32_t n = GetElementCount();
    std::uint32_t j = start;
    for (;;)
    {
        SFactPosition p = NoFactPosition();
        if (j >= n || !m_facts->FindFactPosition(j, m_classChangeFact, p))
            break;
        const std::uint32_t x = p.position.element;
        if (IsOfClass(x))
        {
            // A run begins at the class change and lasts to the next one (or the route's end).
            m_runBegin = x;
            SFactPosition q = NoFactPosition();
            // The search goes on from x + 1, so that the change which opened the run is not taken
            // for its end as well.
            m_runEnd =
                m_facts->FindFactPosition(x + 1, m_classChangeFact, q) ? q.position.element : n;
            return true;
        }
        // This covers a route that begins inside the class: with elements 0 to 2 of the class and
        // the first change at 3, x is 3 and the walk back ends at 0. The test x > 0 keeps x - 1
        // from wrapping.
        if (x > 0 && IsOfClass(x - 1))
        {
            // A run that the fact did not open ends at x: it begins at its first element of the
            // class, found walking back (not past the search start).
            std::uint32_t begin = x - 1;
            while (begin > start && IsOfClass(begin - 1))
                --begin;
            m_runBegin = begin;
            m_runEnd = x;
            return true;
        }
        j = x + 1;
    }
    // Reached when no class change borders on the class. If element 0 is of the class
    // nevertheless, the class lasts for the whole route, and the run covers all n elements.
    if (start == 0 && IsOfClass(0))
    {
        m_runBegin = 0;
        m_runEnd = n;
        return true;
    }
    // A later start sees a subset of these class changes (and is not element 0).
    m_noRunFrom = std::min(m_noRunFrom, start);
    return false;
}

// Reports a run when index reaches its first element. Searches look ahead and their result is
// kept, so the method is meant to be called with rising indices after Init.
bool CSequenceRecognizer::Recognize(std::uint32_t index,
                                    CMyUnkPtr<CRecognitionResultCollI>& results)
{
    const std::uint32_t n = GetElementCount();
    if (m_valid == 0 || n == 0)
        return false;
    // While index has not passed the end of the kept run, no new search is made. For a run from 3
    // to 6 found at index 0, indices 1 and 2 wait, 3 reports it, 4 to 6 return false, and 7
    // searches again.
    if (m_runFound != 0 && index <= m_runEnd)
    {
        if (index > m_runBegin)
            return false;
    }
    else
    {
        m_runFound = 0;
        // Once a search from some start has failed, later starts are turned away by the comparison
        // alone, which saves walking the same class changes for each remaining element.
        if (index >= m_noRunFrom || !FindRun(index))
            return false;
        m_runFound = 1;
    }
    if (index != m_runBegin || m_runBegin >= m_runEnd)
        return false;

    CMyUnkPtr<CRecognitionResultColl> coll;
    GetResultColl(coll);
    // Whether the run crosses a stop is decided by its last element.
    const std::uint32_t last = m_runEnd - 1;
    const std::uint32_t stop = GetStopIndexOf(m_runBegin);
    if (stop == GetStopIndexOf(last))
        Emit(*coll, m_runBegin, m_runEnd);
    else
    {
        // The last element is known to lie in another route part than the first, so the loop stops
        // at the latest there, with x on the first element of the next part.
        std::uint32_t x = m_runBegin;
        while (x < last)
        {
            ++x;
            if (GetStopIndexOf(x) != stop)
                break;
        }
        Emit(*coll, m_runBegin, x);
        // The rest of the run stays pending from the stop on. For a run from 3 to 9 with a new
        // route part at 6, index 3 reports 3 to 6, and index 6 then reports 6 to 9.
        m_runBegin = x;
    }
    results = coll;
    return true;
}

// Takes the heading over the last 20 m before begin and over the first 20 m after end, and gives
// their difference as the turn. If a point or a heading cannot be found it returns false and
// leaves turn unchanged.
bool CSequenceRecognizer::WholeTurn(std::uint32_t begin, std::uint32_t end, double& turn) const
{
    SRouteLineContext line;
    line.network = m_turns.network.Get();
    line.shapeAttribute = m_turns.shape;
    line.distanceCalculator = m_turns.calculator.Get();
    line.elementCount = GetElementCount();
    // The range is opened to the whole route, so an arm of 20 m can reach across several short
    // elements.
    line.rangeStart = SPathPosition(0, 0.0);
    line.rangeEnd = SPathPosition(line.elementCount, 1.0);
    SPointF64 back;
    SPointF64 in;
    SPointF64 unused;
    SPointF64 out;
    SPointF64 onward;
    double into = 0.0;
    double away = 0.0;
    if (!FindRoutePointAtDistance(line, SPathPosition(begin, 0.0), kWholeTurnArm, back, in,
                                  unused) ||
        !FindRoutePointAtDistance(line, SPathPosition(end, 0.0), kWholeTurnArm, unused, out,
                                  onward) ||
        !GetAzimuth(back, in, into, line.distanceCalculator) ||
        !GetAzimuth(out, onward, away, line.distanceCalculator))
        return false;
    // fmod keeps the sign of its first operand, so 720 is added to make that positive. A way in at
    // 350 and a way out at 10 give -340 + 720 = 380, and so a turn of 20.
    turn = std::fmod(away - into + 720.0, 360.0);
    return true;
}

void CSequenceRecognizer::Emit(CRecognitionResultColl& results,
                               std::uint32_t begin,
                               std::uint32_t end) const
{
    const std::uint32_t n = GetElementCount();
    const std::uint32_t stop = GetStopIndexOf(begin);
    // end is exclusive, so the run normally ends at the start of that element. At the route's end
    // or at a stop it ends at the end of its own last element instead: for end 6 that is (5, 1.0)
    // rather than (6, 0.0). Testing end == n first avoids asking for the stop of an element that
    // does not exist.
    const SPathPosition endPosition = end == n || stop != GetStopIndexOf(end)
                                          ? SPathPosition(end - 1, 1.0)
                                          : SPathPosition(end, 0.0);
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    if (begin != end)
        data->SetDouble(kRecAttrRunEnd, static_cast<double>(endPosition.element));
    // The way out relative to the way in: what a walker round a roundabout turns by.
    double turn = 0.0;
    // A heading in needs an element before the run, and fraction 0.0 tells that the run goes on
    // into an element of the same route part. At the route's start or end, or before a stop, no
    // turn is set.
    if (m_wholeTurn != 0 && begin > 0 && endPosition.fraction == 0.0 &&
        WholeTurn(begin, endPosition.element, turn))
        data->SetDouble(kRecAttrTurnAngle, turn);
    data->SetDouble(kRecAttrCategory, kRecCategorySequence);
    AddResult(results, m_recognizerId, SPathPosition(begin, 0.0), endPosition, stop, data);
}
