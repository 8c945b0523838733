// Recognition results and their collections, the recognizer base, the recognizer collection and
// its run, and the building of the collection from a Recognition section.

#include "config/CDirConfigFactsI.h"
#include "core/CIdentifiersCache.h"
#include "core/CMyString.h"
#include "core/CMyUnkWrap.h"
#include "core/DirectionsWarning.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "generator/CGenericBrkI.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/ManeuverRecognizers.h"
#include "generator/NetworkRecognizers.h"
#include "generator/PassageRecognizers.h"
#include "generator/RecognitionData.h"
#include "generator/Recognizers.h"
#include "generator/RuleRecognizers.h"
#include "generator/UTurnRecognizer.h"
#include "model/recognizers/CForkRecognizer.h"
#include "platform/win/System.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"

#include <string>

// ---- results ----

CRecognitionResult::CRecognitionResult(std::uint32_t recognizerId,
                                       const SPathPosition& begin,
                                       const SPathPosition& end,
                                       std::uint32_t stopIndex,
                                       CMyUnkPtr<CRecognitionDataI> data) noexcept
    : m_recognizerId(recognizerId), m_begin(begin), m_end(end), m_stopIndex(stopIndex),
      m_data(std::move(data))
{
}

// Fills the caller's position and returns its address, so no pointer into the result itself is
// handed out.
SPathPosition* CRecognitionResult::GetBegin(SPathPosition& position)
{
    position = m_begin;
    return &position;
}

SPathPosition* CRecognitionResult::GetEnd(SPathPosition& position)
{
    position = m_end;
    return &position;
}

std::uint32_t CRecognitionResult::GetRecognizerId() { return m_recognizerId; }

// Leaves data as it was when the result has none, so callers must go by the return value.
bool CRecognitionResult::GetData(CMyUnkPtr<CRecognitionDataI>& data)
{
    if (!m_data)
        return false;
    data = m_data;
    return true;
}

std::uint32_t CRecognitionResult::GetStopIndex() { return m_stopIndex; }

CRecognitionResultColl::CRecognitionResultColl() noexcept = default;
CRecognitionResultColl::~CRecognitionResultColl() = default;

std::uint32_t CRecognitionResultColl::GetCount()
{
    return static_cast<std::uint32_t>(m_results.GetSize());
}

// Returns the caller's own pointer, so the call can be used directly as an argument. An index out
// of range sets it to null instead of leaving an earlier item in it.
CMyUnkPtr<CRecognitionResultI>&
CRecognitionResultColl::GetItem(CMyUnkPtr<CRecognitionResultI>& result, std::uint32_t index)
{
    if (index < GetCount())
        result = m_results[static_cast<std::int32_t>(index)];
    else
        result = nullptr;
    return result;
}

void CRecognitionResultColl::Add(const CMyUnkPtr<CRecognitionResultI>& result)
{
    m_results.Add(result);
}

void CRecognitionResultColl::Clear() noexcept { m_results.Resize(0); }

// ---- recognizer base ----

CRecognizerBase::CRecognizerBase() noexcept = default;
CRecognizerBase::~CRecognizerBase() = default;

// Must run before Recognize, as the element count and the stop indexes are kept per path. The kept
// stop indexes are dropped even when the same path object is given again.
void CRecognizerBase::Init(const CMyUnkPtr<CPathI>& path)
{
    if (!(m_path == path))
        m_path = path;
    m_elementCount = m_path ? m_path->GetElementCount() : 0;
    m_stops.Resize(0);
    m_initialised = 1;
}

// Lets go of the path and all that was derived from it. m_results is not touched, so GetResultColl
// can use the collection again in a later run.
void CRecognizerBase::Reset()
{
    m_path = nullptr;
    m_elementCount = 0;
    m_stops.Resize(0);
    m_initialised = 0;
}

// Reads an element's stop index from the path once and keeps it, since recognizers ask for the
// same elements repeatedly. kNoStopKept marks a slot not yet filled; a stop index equal to it is
// returned but not kept.
std::uint32_t CRecognizerBase::GetStopIndexOf(std::uint32_t element) const
{
    // Elements past the count have no slot in m_stops, so they go straight to the path.
    const bool keep = element < m_elementCount;
    if (keep && element < static_cast<std::uint32_t>(m_stops.GetSize()) &&
        m_stops[static_cast<std::int32_t>(element)] != kNoStopKept)
        return m_stops[static_cast<std::int32_t>(element)];
    CMyUnkPtr<CPathElementI> held;
    const CPathElementI* found = m_path ? ElementAt(*m_path, element, held) : nullptr;
    // There is no value to fall back on: the path must be set and must have the element.
    EnsureImplemented(found != nullptr);
    const std::uint32_t stop = found->GetStopIndex();
    if (keep && stop != kNoStopKept)
    {
        // The slots are made at the first request, so a recognizer that never asks for a stop
        // index allocates nothing.
        if (m_stops.IsEmpty())
        {
            m_stops.Resize(static_cast<std::int32_t>(m_elementCount));
            for (std::uint32_t& kept : m_stops)
                kept = kNoStopKept;
        }
        m_stops[static_cast<std::int32_t>(element)] = stop;
    }
    return stop;
}

// Gives an empty collection for one answer. The last one is cleared and used again only if no one
// else holds it, that is, if its count is below 2; otherwise a new one is made so that a caller's
// results do not vanish under it.
void CRecognizerBase::GetResultColl(CMyUnkPtr<CRecognitionResultColl>& results)
{
    if (m_results && m_results.GetUnk()->GetRefCount() < 2)
        m_results->Clear();
    else
        m_results = MakeMyUnk<CRecognitionResultColl>();
    results = m_results;
}

// Turns a boundary index into a position. With 5 elements, index 4 is element 4 at 0.0, and index
// 5, the route's end, is element 4 at 1.0. On an empty path index 0 stays element 0 at 0.0, as
// there is no element before it.
SPathPosition CRecognizerBase::GetIndexPosition(std::uint32_t index) const noexcept
{
    if (index == m_elementCount && index != 0)
        return SPathPosition(index - 1, 1.0);
    return SPathPosition(index, 0.0);
}

void CRecognizerBase::AddResult(CRecognitionResultColl& results,
                                std::uint32_t recognizerId,
                                const SPathPosition& begin,
                                const SPathPosition& end,
                                std::uint32_t stopIndex,
                                const CMyUnkPtr<CRecognitionData>& data)
{
    CMyUnkPtr<CRecognitionResult> result = MakeMyUnk<CRecognitionResult>(
        recognizerId, begin, end, stopIndex, CMyUnkPtr<CRecognitionDataI>(data));
    results.Add(result);
}

// ---- recognizer collection ----

CRecognizerColl::CRecognizerColl() noexcept = default;
CRecognizerColl::~CRecognizerColl() = default;

void CRecognizerColl::AddMain(const CMyUnkPtr<CRecognizerI>& recognizer) { m_main.Add(recognizer); }

// Event recognizers are kept apart so that RecognizeAt can pass over them when the caller wants no
// events.
void CRecognizerColl::AddEvent(const CMyUnkPtr<CRecognizerI>& recognizer)
{
    m_events.Add(recognizer);
}

std::uint32_t CRecognizerColl::GetMainCount() const noexcept
{
    return static_cast<std::uint32_t>(m_main.GetSize());
}

std::uint32_t CRecognizerColl::GetEventCount() const noexcept
{
    return static_cast<std::uint32_t>(m_events.GetSize());
}

namespace
{
// Moves one recognizer's answer for one index into the common output. A false return and a null
// collection both mean that nothing was found.
void AppendResultsOf(CRecognizerI& recognizer, std::uint32_t index, CRecognitionResultColl& output)
{
    // Held only for this call. Its release lets the recognizer's GetResultColl clear and reuse the
    // collection at the next index, by which time the items are already in output.
    CMyUnkPtr<CRecognitionResultCollI> found;
    if (!recognizer.Recognize(index, found) || !found)
        return;
    const std::uint32_t count = found->GetCount();
    CMyUnkPtr<CRecognitionResultI> result;
    for (std::uint32_t k = 0; k < count; ++k)
        output.Add(found->GetItem(result, k));
}

bool IsCancelled(CGenericBrkI* cancel) { return cancel != nullptr && cancel->IsCancelled(); }
} // namespace

// Results come out in list order, with the main recognizers before the event ones. Since Recognize
// goes through the indexes in rising order, the output is sorted by index first and by recognizer
// second.
void CRecognizerColl::RecognizeAt(std::uint32_t index,
                                  CRecognitionResultColl& output,
                                  std::uint32_t events)
{
    for (const CMyUnkPtr<CRecognizerI>& recognizer : m_main)
        AppendResultsOf(*recognizer, index, output);
    if (events != 0)
        for (const CMyUnkPtr<CRecognizerI>& recognizer : m_events)
            AppendResultsOf(*recognizer, index, output);
}

void CRecognizerColl::ResetAll() noexcept
{
    for (const CMyUnkPtr<CRecognizerI>& recognizer : m_main)
        recognizer->Reset();
    for (const CMyUnkPtr<CRecognizerI>& recognizer : m_events)
        recognizer->Reset();
}

// Runs each recognizer over the whole path: Init for all, then RecognizeAt for each index, then
// Reset for all. results is set only by a run that reaches its end, so after a cancel or an
// exception it is as the caller passed it.
void CRecognizerColl::Recognize(const CMyUnkPtr<CPathI>& path,
                                CGenericBrkI* cancel,
                                CMyUnkPtr<CRecognitionResultCollI>& results,
                                std::uint32_t events)
{
    try
    {
        for (const CMyUnkPtr<CRecognizerI>& recognizer : m_main)
            recognizer->Init(path);
        // Event recognizers are set up even when events is 0 and they will not be asked.
        for (const CMyUnkPtr<CRecognizerI>& recognizer : m_events)
            recognizer->Init(path);
        CMyUnkPtr<CRecognitionResultColl> output = MakeMyUnk<CRecognitionResultColl>();
        const std::uint32_t count = path ? path->GetElementCount() : 0;
        // The upper bound is included because indexes stand for boundaries: 3 elements give 0 to
        // 3, and the last is the route's end, where a door or a stop can still be found. A null or
        // empty path is asked once, with index 0.
        for (std::uint32_t i = 0; i <= count; ++i)
        {
            if (IsCancelled(cancel))
                break;
            RecognizeAt(i, *output, events);
        }
        // Asked again after the loop, so that a partial output is not handed over, nor a full one
        // when the cancel came during the last index.
        if (IsCancelled(cancel))
            return;
        ResetAll();
        results = output;
    }
    catch (...)
    {
        // An exception from a recognizer must not leave the others holding the path, so all are
        // reset before it goes on to the caller.
        ResetAll();
        throw;
    }
}

// ---- building ----

void ReportItemLeftOut(std::u16string_view kind,
                       const char16_t* id,
                       const CMyString& why,
                       bool configurationFault)
{
    // Builds a line such as: recognizer "X" left out: the network has no LENGTH. A null id or
    // reason is written as empty text, because a null pointer must not be appended to a string.
    std::u16string line(kind);
    line += u" \"";
    line += id != nullptr ? id : u"";
    line += u"\" left out: ";
    line += why.GetText() != nullptr ? why.GetText() : u"";
    // Faults in the configuration go out as a directions warning; the rest goes only to the
    // debugger output.
    if (configurationFault)
    {
        ReportDirectionsWarning(line);
        return;
    }
    line = u"Directions: " + line + u"\n";
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.c_str()));
}

void ReportRecognizerLeftOut(const char16_t* id, const CMyString& why)
{
    // What the network lacks is no fault of the configuration, nor is a fact left out (which
    // says so itself when the configuration is at fault).
    const std::u16string_view reason(why.GetText() != nullptr ? why.GetText() : u"");
    // The wording of the reason decides the outcome, so the factories' messages must keep these
    // beginnings. "the network has no ROADGROUP" goes to the debugger only, while "recognizers of
    // type 9 are not available" would be a warning.
    const bool configurationFault =
        !reason.starts_with(u"the network") && !reason.starts_with(u"the facts");
    ReportItemLeftOut(u"recognizer", id, why, configurationFault);
}

// The fallback covers only a parameter that is absent or null. A text that is present goes to
// TextToDouble whatever it holds.
double GetRecognizerNumber(CDirConfigRecognizerI& recognizer, std::uint32_t param, double fallback)
{
    const char16_t* text = nullptr;
    if (recognizer.GetParam(param, text) == 0 || text == nullptr)
        return fallback;
    return TextToDouble(text);
}

// Without an origin, or with an empty one, the result describes its own part. With one, originIds
// must be there to turn the name into a number.
std::uint32_t GetRecognizerOrigin(CDirConfigRecognizerI& recognizer,
                                  const CMyUnkPtr<CIdentifiersCache>& originIds)
{
    const char16_t* text = nullptr;
    if (recognizer.GetParam(eRPOrigin, text) == 0 || text == nullptr || *text == 0)
        return kRecognitionOwnPart;
    EnsureImplemented(static_cast<bool>(originIds));
    return originIds->GetId(text);
}

namespace
{
// What a factory needs besides the recognizer's number and configuration.
struct SRecognizerBuildContext
{
    // The members are references, so a context must not outlive the pointers it was built from.
    // BuildRecognizerColl keeps it on the stack for the length of its loop.
    const CMyUnkPtr<CDirectionsNetworkI>& network;
    const CMyUnkPtr<CNamesSetupI>& namesSetup;
    const CMyUnkPtr<CFactsAccessI>& facts;
    const CMyUnkPtr<CIdentifiersCache>& originIds;
    const CMyUnkPtr<CRuleEvaluatorFactory>& ruleFactory;
};

// Adds a recognizer a factory made to the main list; false when the factory made none.
bool AddMade(CRecognizerColl& coll, const CMyUnkPtr<CRecognizerI>& made)
{
    // The factory has already written its reason into why, so a null needs only to be passed on as
    // false.
    if (!made)
        return false;
    coll.AddMain(made);
    return true;
}

// Makes the recognizer of one Recognizer into coll; false, with the reason, when it is left out.
bool MakeRecognizer(const SRecognizerBuildContext& context,
                    std::uint32_t number,
                    std::uint32_t type,
                    CDirConfigRecognizerI& configuration,
                    CRecognizerColl& coll,
                    CMyString& why)
{
    // Each case adds its recognizer only after it has been set up, so one that fails never enters
    // the collection and is freed with its local pointer.
    switch (type)
    {
    case eRTStop:
        coll.AddMain(MakeMyUnk<CStopRecognizer>(number));
        return true;
    case eRTDepart:
        coll.AddMain(
            MakeMyUnk<CDepartRecognizer>(number, configuration, context.network, context.facts));
        return true;
    case eRTTimeZone:
        coll.AddMain(MakeMyUnk<CTimeZoneRecognizer>(number));
        return true;
    case eRTSimple:
    case eRTEvent:
    {
        // Both types are the same class with the same setup; the type only decides which list it
        // joins, and thus whether the events argument governs it.
        CMyUnkPtr<CSimpleRecognizer> recognizer =
            MakeMyUnk<CSimpleRecognizer>(number, configuration);
        if (!recognizer->Initialize(context.ruleFactory, context.facts, why))
            return false;
        if (type == eRTEvent)
            coll.AddEvent(recognizer);
        else
            coll.AddMain(recognizer);
        return true;
    }
    case eRTSequence:
    {
        // The constructor does the setup and writes the reason into why, so success has to be
        // asked for afterwards with IsValid.
        CMyUnkPtr<CSequenceRecognizer> recognizer = MakeMyUnk<CSequenceRecognizer>(
            number, configuration, context.network, context.facts, why);
        if (!recognizer->IsValid())
            return false;
        coll.AddMain(recognizer);
        return true;
    }
    case eRTRestrictionViolation:
    {
        CMyUnkPtr<CRestrictionRecognizer> recognizer = MakeMyUnk<CRestrictionRecognizer>(number);
        if (!recognizer->Initialize(context.network, why))
            return false;
        coll.AddMain(recognizer);
        return true;
    }
    case eRTTurningArc:
    {
        CMyUnkPtr<CTurningArcRecognizer> recognizer = MakeMyUnk<CTurningArcRecognizer>(number);
        if (!recognizer->Initialize(context.network, why))
            return false;
        coll.AddMain(recognizer);
        return true;
    }
    case eRTFork:
    {
        CMyUnkPtr<CRecognizerI> fork;
        // Stays null when there is no rule factory, and is handed to the fork factory like that.
        CMyUnkPtr<CForkRecognize> decisions;
        if (context.ruleFactory)
            decisions =
                context.ruleFactory->SharedForkDecision(context.network, context.namesSetup);
        if (!MakeForkRecognizer(number, configuration, context.network, context.namesSetup,
                                context.facts, fork, why, decisions))
            return false;
        coll.AddMain(fork);
        return true;
    }
    case eRTUTurn:
        return AddMade(coll, MakeUTurnRecognizer(number, configuration, context.network,
                                                 context.namesSetup, context.facts, why));
    case eRTComplex:
        return AddMade(coll,
                       MakeComplexRecognizer(number, configuration, context.network, context.facts,
                                             context.originIds, context.ruleFactory, why));
    case eRTJoinedTurn:
        return AddMade(coll, MakeJoinedTurnRecognizer(number, configuration, context.network,
                                                      context.facts, context.originIds,
                                                      context.ruleFactory, why));
    case eRTAreaPassage:
        return AddMade(coll, MakeDoorTransitionRecognizer(number, context.namesSetup, configuration,
                                                          context.network, why));
    case eRTElevation:
        return AddMade(coll, MakeElevationRecognizer(number, configuration, context.network,
                                                     context.originIds, why));
    case eRTManeuver:
    case eRTIntersection:
        // Two types share this factory, so the type is passed along with the number.
        return AddMade(coll, MakeManeuverClassRecognizer(number, type, context.network, why));
    default:
        // Reached by types that are within the known range but have no case above. The text does
        // not begin like a lack in the network or the facts, so it is reported as a fault of the
        // configuration.
        why.Format(u"recognizers of type %u are not available", type);
        return false;
    }
}
} // namespace

// Makes a recognizer for each configured entry, in the order of the section, which becomes the
// order of the results at each index. An entry that cannot be made is reported and left out, and
// the rest are still built.
void BuildRecognizerColl(const CMyUnkPtr<CDirectionsNetworkI>& network,
                         const CMyUnkPtr<CNamesSetupI>& namesSetup,
                         const CMyUnkPtr<CFactsAccessI>& facts,
                         const CMyUnkPtr<CDirConfigRecognitionI>& recognition,
                         const CMyUnkPtr<CIdentifiersCache>& recognizerIds,
                         const CMyUnkPtr<CIdentifiersCache>& originIds,
                         const CMyUnkPtr<CRuleEvaluatorFactory>& ruleFactory,
                         CMyUnkPtr<CPathRecognizerI>& collection)
{
    EnsureImplemented(static_cast<bool>(recognizerIds));
    CMyUnkPtr<CRecognizerColl> coll = MakeMyUnk<CRecognizerColl>();
    const SRecognizerBuildContext context{network, namesSetup, facts, originIds, ruleFactory};
    // Without a Recognition section the loop is skipped and the caller gets an empty collection,
    // not null.
    const std::uint32_t count = recognition ? recognition->GetCount() : 0;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        CMyUnkPtr<CDirConfigRecognizerI> configuration;
        recognition->GetItem(static_cast<std::int32_t>(k), configuration);
        if (!configuration)
            continue;
        const char16_t* id = configuration->GetId();
        // The number is asked for before the recognizer is made, so an entry that is then left out
        // has gone through recognizerIds as well.
        const std::uint32_t number = recognizerIds->GetId(id);
        const std::uint32_t type = configuration->GetType();
        // A type above the known range ends the whole build, unlike one in range that
        // MakeRecognizer merely leaves out.
        if (type > kLastRecognizerType)
            ThrowNotImplemented();
        CMyString why;
        if (!MakeRecognizer(context, number, type, *configuration, *coll, why))
            ReportRecognizerLeftOut(id, why);
    }
    // Set last, so an exception during the build leaves the caller's pointer as it was.
    collection = coll;
}
