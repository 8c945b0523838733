// Conflict resolution: the configured rules over every pair of overlapping results of one route
// part, entry i always the primary and entry j the secondary.

#include "generator/CConflictResolver.h"

#include "config/CDirConfigInstructionsI.h"
#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/PathPositionOrder.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/Recognizers.h"
#include "platform/win/System.h"
#include "route/CDirectionsNetworkI.h"
#include "route/RouteMeasures.h"

#include <algorithm>
#include <string>

namespace
{
bool Contains(const CMyVector<std::uint32_t>& values, std::uint32_t value) noexcept
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// S begins at or before P's end.
bool BeginsByEnd(const SConflictEntry& p, const SConflictEntry& s) noexcept
{
    return !IsPositionBefore(p.end, s.begin);
}

CMyUnkPtr<CRecognitionDataI> DataOf(const SConflictEntry& entry)
{
    CMyUnkPtr<CRecognitionDataI> data;
    if (entry.result)
        entry.result->GetData(data);
    return data;
}

// The element a part of the entry's data says its maneuver ends on (attribute 4), where that lies
// beyond the entry's end: a result placed at one point (a run of steps) that holds the turn where
// it ends. 0 when there is none.
std::uint32_t ManeuverEndBeyond(const SConflictEntry& entry, std::uint32_t part)
{
    const CMyUnkPtr<CRecognitionDataI> data = DataOf(entry);
    std::uint32_t element = 0;
    if (!data || !data->GetIntOf(part, kRecAttrManeuverEnd, element) ||
        element <= entry.end.element)
        return 0;
    return element;
}

// The last element whose results the entry may meet: its end, or the maneuver end that a part of
// its data holds beyond it.
std::uint32_t ReachOf(const SConflictEntry& entry)
{
    std::uint32_t reach = entry.end.element;
    const CMyUnkPtr<CRecognitionDataI> data = DataOf(entry);
    if (const CRecognitionDataEx* composite = AsRecognitionDataEx(data))
        composite->ForEachPart(
            [&reach](std::uint32_t, const CRecognitionData& bag)
            {
                bag.ForEachValue(
                    [&reach](std::uint32_t id, double element)
                    {
                        if (id == kRecAttrManeuverEnd && element > reach)
                            reach = static_cast<std::uint32_t>(element);
                    });
            });
    return reach;
}

// Where the maneuver that P's part of the origin says begins (the first element of steps told at
// the start of the short path onto them), else P's begin element.
std::uint32_t OriginBeginOf(const SConflictEntry& entry, std::uint32_t part)
{
    const CMyUnkPtr<CRecognitionDataI> data = DataOf(entry);
    std::uint32_t element = 0;
    if (!data || !data->GetIntOf(part, kRecAttrOriginBegin, element) ||
        element < entry.begin.element)
        return entry.begin.element;
    return element;
}

// S begins where P ends. Where P's part of the rule's origin says P's maneuver ends beyond P's
// end (steps told at their start, with the turn where they end), S begins at the start of that
// element instead.
bool EndsWhereBegins(const SConflictRule& rule, const SConflictEntry& p, const SConflictEntry& s)
{
    const std::uint32_t end = rule.origin != kConflictNone ? ManeuverEndBeyond(p, rule.origin) : 0;
    if (end != 0)
        return s.begin.element == end && s.begin.fraction == 0.0;
    return IsSamePosition(p.end, s.begin);
}

std::uint32_t StopOf(const SConflictEntry& entry)
{
    return entry.result ? entry.result->GetStopIndex() : 0;
}

// The data of a result that joins P and S: P's data first, S's second, through the merge table;
// with an origin, S's begin element in the origin's part. S said at a turn position keeps its own
// later turns one on (a double turn joined as the second turn: its second turn is the third).
CMyUnkPtr<CRecognitionDataEditI>
MergedData(const SConflictRule& rule, const SConflictEntry& p, const SConflictEntry& s)
{
    const CMyUnkPtr<CRecognitionDataI> first = DataOf(p);
    const CMyUnkPtr<CRecognitionDataI> second = DataOf(s);
    CMyUnkPtr<CRecognitionDataEditI> merged = MakeMergeDestination(first, rule.origin);
    MergeRecognitionData(first, second, rule.origin, *merged);
    if (rule.origin != kConflictNone)
        merged->SetDoubleOf(rule.origin, kRecAttrOriginBegin, s.begin.element);
    bool shifted = false;
    if (const CRecognitionDataEx* composite = AsRecognitionDataEx(second))
        composite->ForEachPart(
            [&rule, &merged, &shifted](std::uint32_t part, const CRecognitionData& bag)
            {
                for (const SConflictPartShift& shift : rule.shifts)
                    if (shift.from != kConflictNone && shift.from == part)
                    {
                        bag.ForEachValue([&merged, &shift](std::uint32_t id, double value)
                                         { merged->SetDoubleOf(shift.to, id, value); });
                        shifted = true;
                    }
            });
    // S's own turn, now at the origin, leads onto where S begins (its later turns hold their
    // own ends).
    std::uint32_t end = 0;
    if (shifted && !merged->GetIntOf(rule.origin, kRecAttrManeuverEnd, end))
        merged->SetDoubleOf(rule.origin, kRecAttrManeuverEnd, s.begin.element);
    return merged;
}

// The origin ids of the turn-position names, looked up once for all the rules of a section: a
// name found keeps its id (ids never change), and one not found is looked up again only once a
// new text has been numbered. GetId numbers a name where the rules first need it, as before.
class CTurnOriginIds
{
  public:
    explicit CTurnOriginIds(CIdentifiersCache& ids) noexcept : m_ids(ids)
    {
        for (std::uint32_t& absent : m_absentAt)
            absent = kNotLooked;
    }

    bool Find(std::uint32_t k, std::uint32_t& id) noexcept
    {
        if (m_known[k] != 0)
        {
            id = m_id[k];
            return true;
        }
        if (m_absentAt[k] == m_ids.GetCount())
            return false;
        if (m_ids.Find(kTurnPositionOrigins[k], m_id[k]))
        {
            m_known[k] = 1;
            id = m_id[k];
            return true;
        }
        m_absentAt[k] = m_ids.GetCount();
        return false;
    }
    std::uint32_t GetId(std::uint32_t k)
    {
        std::uint32_t id = 0;
        if (Find(k, id))
            return id;
        m_id[k] = m_ids.GetId(kTurnPositionOrigins[k]);
        m_known[k] = 1;
        return m_id[k];
    }

  private:
    static constexpr std::uint32_t kNotLooked = 0xFFFFFFFFu;

    CIdentifiersCache& m_ids;
    std::uint32_t m_id[kTurnPositionCount] = {};
    std::uint8_t m_known[kTurnPositionCount] = {};
    // The text count when the name was last found absent.
    std::uint32_t m_absentAt[kTurnPositionCount];
};

// The turn position (0 for SecondTurn) that an origin names, or kTurnPositionCount.
std::uint32_t TurnPositionOf(std::uint32_t origin, CTurnOriginIds& originIds)
{
    for (std::uint32_t k = 0; k < kTurnPositionCount; ++k)
    {
        std::uint32_t id = 0;
        if (originIds.Find(k, id) && id == origin)
            return k;
    }
    return kTurnPositionCount;
}

CMyUnkPtr<CRecognitionResultI> NewResult(std::uint32_t id,
                                         const SPathPosition& begin,
                                         const SPathPosition& end,
                                         std::uint32_t stopIndex,
                                         CMyUnkPtr<CRecognitionDataI> data)
{
    return MakeMyUnk<CRecognitionResult>(id, begin, end, stopIndex, std::move(data));
}

void Extend(const SConflictRule& rule,
            SConflictEntry& p,
            const SConflictEntry& s,
            CMyUnkPtr<CRecognitionDataI> data)
{
    const SPathPosition end = IsPositionAfter(p.end, s.end) ? p.end : s.end;
    const std::uint32_t id = rule.result != kConflictNone ? rule.result : p.recognizerId;
    p.result = NewResult(id, p.begin, end, StopOf(p), std::move(data));
    p.end = end;
    p.recognizerId = id;
}

void Extend(const SConflictRule& rule, SConflictEntry& p, const SConflictEntry& s)
{
    Extend(rule, p, s, CMyUnkPtr<CRecognitionDataI>(MergedData(rule, p, s)));
}

void Replace(const SConflictRule& rule,
             const SConflictEntry& p,
             const SConflictEntry& s,
             SConflictEntry& x)
{
    CMyUnkPtr<CRecognitionResultI> replaced =
        NewResult(rule.result, s.begin, s.end, StopOf(s),
                  CMyUnkPtr<CRecognitionDataI>(MergedData(rule, p, s)));
    x.result = std::move(replaced);
    x.recognizerId = rule.result;
}

// Extend(P, S) with an origin onto a stretch S (a joined turn) that begins at a junction along P's
// steps, after their first element and before where they end (where two flights part, the turn
// onto one joined with the way at its foot): one item, S taken. The origin's part then holds the
// element S leads onto (attribute 4) and S's own angle over its stretch (attribute 16), so that
// the turn is said by that angle onto that way.
void ExtendAlongRun(const SConflictRule& rule, SConflictEntry& p, SConflictEntry& s)
{
    const std::uint32_t reach = ManeuverEndBeyond(p, rule.origin);
    if (s.begin.element <= OriginBeginOf(p, rule.origin) || s.begin.element >= reach)
        return;
    CMyUnkPtr<CRecognitionDataEditI> data = MergedData(rule, p, s);
    data->SetDoubleOf(rule.origin, kRecAttrManeuverEnd, s.end.element);
    double angle = 0.0;
    const CMyUnkPtr<CRecognitionDataI> stretch = DataOf(s);
    if (stretch && stretch->GetDouble(kRecAttrTurnAngle, angle))
        data->SetDoubleOf(rule.origin, kRecAttrTurnAngle, angle);
    Extend(rule, p, s, CMyUnkPtr<CRecognitionDataI>(data));
    s.removed = 1;
}

// P's result copied with every value of its data (all parts of a composite bag), then the element
// at whose start P's maneuver is placed.
void RestrictBeginningCopy(SConflictEntry& p, const SConflictEntry& s)
{
    CMyUnkPtr<CRecognitionDataEditI> copy;
    CopyRecognitionData(DataOf(p), copy);
    if (!copy)
        copy = MakeMyUnk<CRecognitionData>();
    copy->SetDouble(kRecAttrManeuverStart, s.begin.element);
    p.result =
        NewResult(p.recognizerId, p.begin, p.end, StopOf(p), CMyUnkPtr<CRecognitionDataI>(copy));
}

void RunAction(const SConflictRule& rule, SConflictEntry& p, SConflictEntry& s)
{
    switch (rule.action)
    {
    case eCATRestrictBeginning:
        if (IsSamePosition(p.begin, s.begin))
            s.removed = 1;
        else if (BeginsByEnd(p, s))
            RestrictBeginningCopy(p, s);
        break;
    case eCATRestrict:
        if (BeginsByEnd(p, s))
            s.removed = 1;
        break;
    case eCATExtend:
        Extend(rule, p, s);
        break;
    case eCATMerge:
        if (BeginsByEnd(p, s))
        {
            Extend(rule, p, s);
            s.removed = 1;
        }
        break;
    case eCATRestrictContinuation:
        if (IsPositionAfter(p.end, s.begin))
            s.removed = 1;
        break;
    case eCATAbsorb:
        if (!IsPositionAfter(p.begin, s.begin) && !IsPositionBefore(p.end, s.end))
        {
            Extend(rule, p, s);
            s.removed = 1;
        }
        break;
    case eCATReplacePrimary:
    case eCATReplaceSecondary:
        if (!BeginsByEnd(p, s))
            break;
        if (rule.result == kConflictNone)
            p.removed = 1;
        else
            Replace(rule, p, s, rule.action == eCATReplacePrimary ? p : s);
        break;
    case eCATMergeBeginning:
        if (IsSamePosition(p.begin, s.begin))
        {
            Extend(rule, p, s);
            s.removed = 1;
        }
        break;
    case eCATMergeEnding:
        if (EndsWhereBegins(rule, p, s))
        {
            Extend(rule, p, s);
            s.removed = 1;
        }
        break;
    }
}
} // namespace

// The state of one entry's scan in one pass: the ids the entry has had and the rules that changed
// it.
struct CConflictResolver::SScan
{
    CMyVector<std::uint32_t> ids;
    CMyVector<std::uint32_t> changers;
};

CConflictResolver::CConflictResolver() noexcept = default;
CConflictResolver::~CConflictResolver() = default;

void CConflictResolver::ClearRules() noexcept { m_rules.Resize(0); }

void CConflictResolver::SetNetwork(const CMyUnkPtr<CDirectionsNetworkI>& network)
{
    std::uint32_t length = 0;
    EnsureImplemented(network && network->FindAttribute(u"LENGTH", length));
    m_network = network;
    m_lengthAttribute = length;
    m_turnAngleFound = network->FindAttribute(u"TURNANGLE", m_turnAngleAttribute);
}

void CConflictResolver::Init(const CMyUnkPtr<CDirConfigConflictResolverI>& section,
                             CIdentifiersCache& recognizerIds,
                             CIdentifiersCache& originIds)
{
    const std::uint32_t count = section ? section->GetCount() : 0;
    CTurnOriginIds turnOrigins(originIds);
    for (std::uint32_t k = 0; k < count; ++k)
    {
        CMyUnkPtr<CDirConfigConflictI> conflict;
        section->GetItem(static_cast<std::int32_t>(k), conflict);
        if (!conflict)
            continue;
        SConflictRule rule;
        if (!recognizerIds.Find(conflict->GetPrimary(), rule.primary) ||
            !recognizerIds.Find(conflict->GetSecondary(), rule.secondary))
            continue;
        const std::uint32_t action = conflict->GetAction();
        if (action > kLastConflictAction)
            ThrowNotImplemented();
        rule.action = static_cast<EConflictAction>(action);
        rule.priority = static_cast<std::uint32_t>(conflict->GetPriority());
        m_highestPriority = std::max(m_highestPriority, rule.priority);
        const char16_t* text = nullptr;
        if (conflict->GetResult(text) != 0)
            rule.result = recognizerIds.GetId(text);
        text = nullptr;
        if (conflict->GetOrigin(text) != 0)
            rule.origin = originIds.GetId(text);
        // The secondary's turn position m (from its second) goes to the origin's position plus
        // m - 1, up to the fifth.
        const std::uint32_t position = TurnPositionOf(rule.origin, turnOrigins);
        for (std::uint32_t m = 1; position + m < kTurnPositionCount; ++m)
            rule.shifts[m - 1] = {turnOrigins.GetId(m - 1), turnOrigins.GetId(position + m)};
        double threshold = kConflictNoThreshold;
        if (conflict->GetDistanceThreshold(threshold) != 0)
            rule.distanceThreshold = threshold;
        m_rules.Add(rule);
    }
}

void CConflictResolver::BuildWorkList(const CMyUnkPtr<CRecognitionResultCollI>& results,
                                      CConflictWorkList& work)
{
    work.Resize(0);
    const std::uint32_t count = results ? results->GetCount() : 0;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        SConflictEntry entry;
        results->GetItem(entry.result, k);
        if (!entry.result)
            continue;
        entry.recognizerId = entry.result->GetRecognizerId();
        entry.result->GetBegin(entry.begin);
        entry.result->GetEnd(entry.end);
        work.Add(std::move(entry));
    }
}

void CConflictResolver::CollectResults(const CConflictWorkList& work,
                                       CMyUnkPtr<CRecognitionResultCollI>& results)
{
    CMyUnkPtr<CRecognitionResultColl> collection = MakeMyUnk<CRecognitionResultColl>();
    for (const SConflictEntry& entry : work)
        if (entry.removed == 0 && entry.result)
            collection->Add(entry.result);
    results = collection;
}

std::uint32_t CConflictResolver::FindRunStart(std::uint32_t i,
                                              const CConflictWorkList& work) noexcept
{
    const std::uint32_t element = work[static_cast<std::int32_t>(i)].begin.element;
    while (i > 0 && work[static_cast<std::int32_t>(i - 1)].begin.element == element)
        --i;
    return i;
}

namespace
{
// A sort key of a priority and two recognizer numbers; the numbers are small.
std::uint64_t RuleKey(std::uint32_t priority, std::uint32_t primary, std::uint32_t secondary)
{
    return (static_cast<std::uint64_t>(priority) << 32) ^
           (static_cast<std::uint64_t>(primary) << 16) ^ secondary;
}

bool HasKey(const CMyVector<std::uint64_t>& keys, std::uint64_t key)
{
    return std::binary_search(keys.begin(), keys.end(), key);
}
} // namespace

void CConflictResolver::IndexRules()
{
    m_pairKeys.Resize(0);
    m_extensionKeys.Resize(0);
    for (const SConflictRule& rule : m_rules)
    {
        m_pairKeys.Add(RuleKey(rule.priority, rule.primary, rule.secondary));
        if (rule.action == eCATExtend && rule.distanceThreshold != kConflictNoThreshold)
            m_extensionKeys.Add(RuleKey(rule.priority, rule.primary, 0));
    }
    std::sort(m_pairKeys.begin(), m_pairKeys.end());
    std::sort(m_extensionKeys.begin(), m_extensionKeys.end());
}

bool CConflictResolver::HasRuleFor(std::uint32_t priority,
                                   std::uint32_t primary,
                                   std::uint32_t secondary) const noexcept
{
    // A key may stand for more than one triple (it is no hash of them): a match only lets the
    // rules be looked through.
    return HasKey(m_pairKeys, RuleKey(priority, primary, secondary));
}

void CConflictResolver::Resolve(CConflictWorkList& work)
{
    m_reported.Resize(0);
    IndexRules();
    // One pass per priority that a rule carries: a pass for any other priority changes nothing,
    // and counting up to the highest would make billions of them for a priority like 0xFFFFFFFF.
    CMyVector<std::uint32_t> priorities;
    for (const SConflictRule& rule : m_rules)
        if (rule.priority != 0 && !Contains(priorities, rule.priority))
            priorities.Add(rule.priority);
    std::sort(priorities.begin(), priorities.end());
    for (const std::uint32_t priority : priorities)
        ResolvePass(work, priority);
}

void CConflictResolver::ResolvePass(CConflictWorkList& work, std::uint32_t priority)
{
    const auto n = static_cast<std::uint32_t>(work.GetSize());
    for (std::uint32_t i = 0; i < n; ++i)
        ScanEntry(work, i, priority);
}

void CConflictResolver::ScanEntry(CConflictWorkList& work, std::uint32_t i, std::uint32_t priority)
{
    const auto n = static_cast<std::uint32_t>(work.GetSize());
    SConflictEntry& entry = work[static_cast<std::int32_t>(i)];
    // The lists of the last scan lend their room.
    SScan scan;
    scan.ids.Swap(m_scanIds);
    scan.changers.Swap(m_scanChangers);
    scan.ids.Resize(0);
    scan.changers.Resize(0);
    std::uint32_t current = entry.recognizerId;
    scan.ids.Add(current);
    // Only the rules applied to the entry change how far it reaches.
    std::uint32_t reach = ReachOf(entry);
    std::uint32_t j = FindRunStart(i, work);
    while (j < n)
    {
        const SConflictEntry& other = work[static_cast<std::int32_t>(j)];
        if (other.begin.element > reach && !ExtendsTo(entry, other, priority))
            break;
        // An entry of the run that begins before entry i is no secondary of it; the later ones
        // still may be.
        if (IsPositionAfter(entry.begin, other.begin))
        {
            ++j;
            continue;
        }
        if (j != i && StopOf(entry) == StopOf(other))
        {
            ApplyRules(work, i, j, priority, scan);
            reach = ReachOf(entry);
        }
        if (entry.recognizerId == current)
        {
            ++j;
            continue;
        }
        current = entry.recognizerId;
        if (Contains(scan.ids, current))
        {
            // Back to an id this entry already had: rules that change it back and forth would
            // restart the scan without end.
            ReportAlternatingIds(scan, priority);
            ++j;
            continue;
        }
        scan.ids.Add(current);
        j = FindRunStart(i, work);
    }
    m_scanIds.Swap(scan.ids);
    m_scanChangers.Swap(scan.changers);
}

void CConflictResolver::ApplyRules(
    CConflictWorkList& work, std::uint32_t i, std::uint32_t j, std::uint32_t priority, SScan& scan)
{
    SConflictEntry& p = work[static_cast<std::int32_t>(i)];
    SConflictEntry& s = work[static_cast<std::int32_t>(j)];
    // No rule of the pair: none applies, and so none changes the ids that later rules match.
    if (!HasRuleFor(priority, p.recognizerId, s.recognizerId))
        return;
    const auto count = static_cast<std::uint32_t>(m_rules.GetSize());
    for (std::uint32_t k = 0; k < count; ++k)
    {
        if (p.removed != 0 || s.removed != 0)
            break;
        const SConflictRule& rule = m_rules[static_cast<std::int32_t>(k)];
        if (rule.priority != priority || rule.primary != p.recognizerId ||
            rule.secondary != s.recognizerId)
            continue;
        if (rule.distanceThreshold != kConflictNoThreshold && !IsWithinThreshold(rule, p, s))
            continue;
        const std::uint32_t before = p.recognizerId;
        // Where P's part of the origin says P's maneuver ends beyond P's end (steps told where
        // the way onto them begins), the rule reads that maneuver.
        const std::uint32_t reach =
            rule.origin != kConflictNone ? ManeuverEndBeyond(p, rule.origin) : 0;
        if (rule.action == eCATExtend && rule.origin != kConflictNone &&
            IsSamePosition(s.begin, s.end))
        {
            // Onto a turn from where the maneuver ends on, with nothing said between.
            if (reach == 0 || (s.begin.element >= reach && !SaidBetween(work, i, reach, s.begin)))
                ExtendOntoTurn(rule, p, s);
        }
        else if (rule.action == eCATExtend && reach != 0)
            // Onto a stretch that begins at a junction along the steps.
            ExtendAlongRun(rule, p, s);
        else if (rule.action == eCATRestrict && reach != 0)
        {
            // What lies on the way onto the maneuver and ends no further than it.
            if (s.begin.element <= OriginBeginOf(p, rule.origin) && s.end.element <= reach)
                s.removed = 1;
        }
        else if (rule.action == eCATMergeBeginning && reach != 0)
            MergeBeginningBeyond(rule, p, s);
        else if (rule.action == eCATReplacePrimary && rule.origin != kConflictNone &&
                 rule.result == kConflictNone)
        {
            // P's last turn leads onto where S begins, and S says that turn (a joined turn from a
            // new name onto steps a few metres on): P is no item of its own.
            if (EndsWhereBegins(rule, p, s))
                p.removed = 1;
        }
        else
            RunAction(rule, p, s);
        if (p.recognizerId != before && !Contains(scan.changers, k))
            scan.changers.Add(k);
    }
}

bool CConflictResolver::IsWithinThreshold(const SConflictRule& rule,
                                          const SConflictEntry& primary,
                                          const SConflictEntry& secondary)
{
    double distance = 0.0;
    if (secondary.begin.element > primary.begin.element)
    {
        EnsureImplemented(static_cast<bool>(m_network));
        distance = SumAttributeOverElements(*m_network, m_lengthAttribute, primary.begin.element,
                                            secondary.begin.element - 1);
    }
    return !(distance > rule.distanceThreshold);
}

// Extend(P, S) with an origin onto S said at one point (a simple turn, whose data holds neither):
// where the merged data has none, or says a maneuver end before S, the origin's part also holds
// the element S's maneuver leads onto (attribute 4) and the turn angle there (attribute 16), as a
// joined turn's data does, so that the turn is said by its angle onto its way.
void CConflictResolver::ExtendOntoTurn(const SConflictRule& rule,
                                       SConflictEntry& p,
                                       const SConflictEntry& s)
{
    CMyUnkPtr<CRecognitionDataEditI> data = MergedData(rule, p, s);
    std::uint32_t element = 0;
    const bool hasEnd = data->GetIntOf(rule.origin, kRecAttrManeuverEnd, element);
    // A maneuver end before S (steps, a few metres of path, then the turn) gives way to S's.
    const bool before = hasEnd && element < s.begin.element;
    if (!hasEnd || before)
        data->SetDoubleOf(rule.origin, kRecAttrManeuverEnd, s.begin.element);
    double angle = 0.0;
    if (m_turnAngleFound && (before || !data->GetDoubleOf(rule.origin, kRecAttrTurnAngle, angle)))
        data->SetDoubleOf(rule.origin, kRecAttrTurnAngle,
                          m_network->GetDoubleValue(s.begin.element, m_turnAngleAttribute));
    Extend(rule, p, s, CMyUnkPtr<CRecognitionDataI>(data));
}

// An entry other than entry i, not removed, that begins on an element from first up to (not
// including) the position before: something said between where P's maneuver ends and a turn.
bool CConflictResolver::SaidBetween(const CConflictWorkList& work,
                                    std::uint32_t i,
                                    std::uint32_t first,
                                    const SPathPosition& before)
{
    const auto n = static_cast<std::uint32_t>(work.GetSize());
    for (std::uint32_t k = 0; k < n; ++k)
    {
        const SConflictEntry& entry = work[static_cast<std::int32_t>(k)];
        if (k != i && entry.removed == 0 && entry.begin.element >= first &&
            entry.begin.element < before.element)
            return true;
    }
    return false;
}

// MergeBeginning(P, S) with an origin whose part of P says P's maneuver ends beyond P's end (steps
// told at their start, with the turn where they end): only an S that reaches that maneuver end is
// joined, and the origin's part then holds the element S's last turn leads onto (attribute 4)
// and the turn angle there (attribute 16). An S that ends before (a joined turn onto the steps) is
// left to the other rules.
void CConflictResolver::MergeBeginningBeyond(const SConflictRule& rule,
                                             SConflictEntry& p,
                                             SConflictEntry& s)
{
    if (!IsSamePosition(p.begin, s.begin) || s.end.element < ManeuverEndBeyond(p, rule.origin))
        return;
    CMyUnkPtr<CRecognitionDataEditI> data = MergedData(rule, p, s);
    data->SetDoubleOf(rule.origin, kRecAttrManeuverEnd, s.end.element);
    if (m_turnAngleFound)
        data->SetDoubleOf(rule.origin, kRecAttrTurnAngle,
                          m_network->GetDoubleValue(s.end.element, m_turnAngleAttribute));
    Extend(rule, p, s, CMyUnkPtr<CRecognitionDataI>(data));
    s.removed = 1;
}

// A primary that a rule of the pass extends over a distance (a crossing and the turn a few metres
// on) meets the results that begin within that distance, also beyond its end.
bool CConflictResolver::ExtendsTo(const SConflictEntry& primary,
                                  const SConflictEntry& secondary,
                                  std::uint32_t priority)
{
    if (!HasKey(m_extensionKeys, RuleKey(priority, primary.recognizerId, 0)))
        return false;
    for (const SConflictRule& rule : m_rules)
        if (rule.priority == priority && rule.action == eCATExtend &&
            rule.primary == primary.recognizerId &&
            rule.distanceThreshold != kConflictNoThreshold &&
            IsWithinThreshold(rule, primary, secondary))
            return true;
    return false;
}

void CConflictResolver::ReportAlternatingIds(const SScan& scan, std::uint32_t priority)
{
    for (const CMyVector<std::uint32_t>& reported : m_reported)
        if (reported.GetSize() == scan.changers.GetSize() &&
            std::equal(reported.begin(), reported.end(), scan.changers.begin()))
            return;
    m_reported.Add(scan.changers);
    std::u16string line = u"Directions: conflict rules";
    for (const std::uint32_t k : scan.changers)
    {
        line += u' ';
        for (const char c : std::to_string(k + 1))
            line += static_cast<char16_t>(c);
    }
    line += u" of priority ";
    for (const char c : std::to_string(priority))
        line += static_cast<char16_t>(c);
    line += u" change a result's recognizer back and forth; its scan goes on without restarting\n";
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.c_str()));
}
