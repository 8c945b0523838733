// The generation run of CDirGeneratorIm: five timed stages over one route path, the rebuild of
// the configuration-dependent objects after a recorded change, and the clean-up that ends every
// run whatever its outcome.

#include "config/CDirConfigFactsI.h"
#include "config/CDirConfigFormattingI.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigInstructionsI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CNamesSetupI.h"
#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "core/CStringCache.h"
#include "core/Ensure.h"
#include "core/TextFormat.h"
#include "core/dirgen_data_error.h"
#include "generator/CConflictResolver.h"
#include "generator/CDirStopI.h"
#include "generator/CDirectionsI.h"
#include "generator/CFactsAccessIm.h"
#include "generator/CLandmarksRouteRecognizerI.h"
#include "generator/CRecognitionResultI.h"
#include "generator/CRecognizerI.h"
#include "generator/CRouteItemI.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/CTripPlan.h"
#include "generator/ItemMerges.h"
#include "generator/LandmarkStage.h"
#include "generator/Recognizers.h"
#include "generator/RouteItems.h"
#include "language/CItemsEvaluator.h"
#include "language/CLngStringGeneratorI.h"
#include "language/CLngTextGenFactoryI.h"
#include "language/CLngTokenFactoryContext.h"
#include "language/CMeasureFormaterFactory.h"
#include "network/CCustomDataSourceI.h"
#include "network/CDataSourceCollection.h"
#include "network/CTableI.h"
#include "output/CDirOutput.h"
#include "pipeline/CDirGeneratorIm.h"
#include "pipeline/CDirSimpleBreaker.h"
#include "pipeline/RunReports.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CPathI.h"
#include "route/TurnGeometry.h"

#include <exception>
#include <new>

namespace
{
// The Maneuver group's resource keys of the five schedule texts, in the order the generator
// keeps them: DayHeader, DayStart, DayEnd, RestBreak, AfterBreak.
constexpr std::uint32_t kManeuverGroup = 1;
constexpr std::uint32_t kScheduleTextKeys[5] = {22, 18, 19, 20, 21};

bool RecognizesEvents(std::uint32_t mode) noexcept
{
    return mode == kGenModeComplete || mode == kGenModeInstructionsOnly;
}
} // namespace

struct CDirGeneratorIm::SRun
{
    SRun(const CMyUnkPtr<CPathI>& runPath, CGenericBrkI* breaker) noexcept
        : path(runPath), outer(breaker), inner(&outer)
    {
    }

    const CMyUnkPtr<CPathI>& path;
    // The outer breaker is asked between the steps; the inner one, over it, goes to the
    // recognizer collection. Both latch, so a cancel seen anywhere holds for the rest.
    CDirSimpleBreaker outer;
    CDirSimpleBreaker inner;
    // Held only to prove that the network has its source tables.
    CMyUnkPtr<CDistanceCalculatorI> tables;
    CMyUnkPtr<CDirStopsCollI> stops;
    CMyUnkPtr<CTripPlan> tripPlan;
    CMyUnkPtr<CItemsCollectionI> items;
    CMyUnkPtr<CItemsCollectionI> finalItems;
};

std::uint32_t CDirGeneratorIm::Generate(const CMyUnkPtr<CPathI>& path,
                                        CGenericBrkI* breaker,
                                        CDirProgressI* progress)
{
    // A run needs a network and a path: without them nothing is touched.
    if (!m_network || !path)
        return kGenerateFailed;

    std::uint32_t code = kGenerateSucceeded;
    try
    {
        SRun run(path, breaker);
        ReportProgress(progress, 0.0);
        if (!run.outer.IsCancelled())
            ConfigureRoute(path, progress);
        ReportProgress(progress, 0.85);
        if (!run.outer.IsCancelled())
            ConfigureObjects(run);
        ReportProgress(progress, 0.9);
        if (!run.outer.IsCancelled())
        {
            CDirStageTimer facts(u"DirFacts");
            facts.End();
            if (!run.outer.IsCancelled())
                Recognize(run);
        }
        if (m_tokenFactory)
            m_tokenFactory->Reset();
        ReportProgress(progress, 0.95);
        if (!run.outer.IsCancelled())
            FillItems(run);
        ReportProgress(progress, 1.0);
    }
    catch (const dirgen_data_error&)
    {
        code = kGenerateBadData;
    }
    catch (const std::bad_alloc&)
    {
        code = kGenerateOutOfMemory;
    }
    catch (const std::exception&)
    {
        code = kGenerateFailed;
    }
    catch (...)
    {
        // A thrown HRESULT or anything else: a failure like the others, so that the clean-up
        // still empties what this run cached.
        code = kGenerateFailed;
    }
    CleanUpRun();
    return code;
}

bool CDirGeneratorIm::StyleDiffersFromBuilt() const noexcept
{
    return m_builtStyle.Get() != m_style.Get();
}

void CDirGeneratorIm::ConfigureRoute(const CMyUnkPtr<CPathI>& path, CDirProgressI* progress)
{
    CDirStageTimer stage(u"DirConfig1");
    if (m_changes.networkChanged != 0 || StyleDiffersFromBuilt())
    {
        EnsureImplemented(static_cast<bool>(m_styleNetwork));
        m_network->Configure(m_styleNetwork);
    }
    ReportProgress(progress, 0.05);
    m_network->SetRoute(path);
    stage.End();
}

void CDirGeneratorIm::ConfigureObjects(SRun& run)
{
    CDirStageTimer stage(u"DirConfig2");
    EnsureImplemented(m_network->GetTables(run.tables) && run.tables);
    EnsureImplemented(static_cast<bool>(m_style));

    const bool any = m_changes.localeChanged != 0 || m_changes.languageChanged != 0 ||
                     m_changes.unitsChanged != 0;
    if (any || m_changes.styleChanged != 0)
    {
        CMyUnkPtr<CDirConfigFormattingI> formatting;
        m_style->GetFormatting(formatting);
        EnsureImplemented(static_cast<bool>(formatting));
        CMyUnkPtr<CMeasureFormaterFactory> measureFormats;
        CreateMeasureFormaterFactory(formatting, m_lengthUnits, measureFormats);
        m_measureFormats = measureFormats;
    }
    if (any || m_changes.networkChanged != 0 || StyleDiffersFromBuilt())
    {
        Rebuild();
        m_builtStyle = m_style;
    }
    ClearConfigurationChanges();
    stage.End();
}

void CDirGeneratorIm::Rebuild()
{
    // 1. The road-name set-up of the style's Network section.
    CMyUnkPtr<CNamesSetupI> names;
    EnsureImplemented(m_styleNetwork && m_styleNetwork->GetNamesSetup(names) != 0 && names);

    // 2 to 5. Caches, rules, facts and the recognizers.
    m_recognizerIds = MakeMyUnk<CIdentifiersCache>();
    m_ruleFactory = CreateRuleEvaluatorFactory(m_network, names);
    {
        CMyUnkPtr<CDirConfigFactsI> factsSection;
        m_style->GetFacts(factsSection);
        CMyUnkPtr<CFactsAccessIm> facts = MakeMyUnk<CFactsAccessIm>();
        facts->Init(m_network, factsSection.Get(), names.Get(), m_ruleFactory);
        m_facts = facts;
    }
    m_originIds = MakeMyUnk<CIdentifiersCache>();
    {
        CMyUnkPtr<CDirConfigRecognitionI> recognition;
        m_style->GetRecognition(recognition);
        CMyUnkPtr<CPathRecognizerI> recognizers;
        BuildRecognizerColl(m_network, names, CMyUnkPtr<CFactsAccessI>(m_facts), recognition,
                            m_recognizerIds, m_originIds, m_ruleFactory, recognizers);
        m_recognizers = recognizers;
    }

    // 6. The conflict resolver, made once, then re-initialised.
    if (!m_conflicts)
        m_conflicts = MakeMyUnk<CConflictResolver>();
    m_conflicts->ClearRules();
    m_conflicts->SetNetwork(m_network);
    {
        CMyUnkPtr<CDirConfigConflictResolverI> section;
        m_style->GetConflictResolver(section);
        m_conflicts->Init(section, *m_recognizerIds, *m_originIds);
    }

    // 7. The token factory. Its context holds no path: tokens read the route being written
    // from the caller record of each text, so nothing kept across runs holds a run's path.
    m_tokenFactory.Release();
    {
        CLngTokenFactoryContext context;
        context.resources = m_languageResources;
        context.network = m_network;
        context.facts = m_facts;
        context.style = m_style;
        context.dataSources = m_dataSources;
        context.measureFormats = m_measureFormats;
        context.identifiers = m_originIds;
        context.smallestDistance = kLngSmallestDistance;
        CMyUnkPtr<CLngTextGenFactoryI> factory;
        CreateTokenFactory(context, factory);
        m_tokenFactory = factory;
    }

    // 8. The items evaluator.
    {
        CMyUnkPtr<CItemsEvaluator> evaluator = MakeMyUnk<CItemsEvaluator>();
        evaluator->Init(m_tokenFactory, m_facts, m_style, m_recognizerIds, m_ruleFactory);
        m_itemsEvaluator = evaluator;
    }

    // 9. The output builder, made once, then re-configured.
    if (!m_output)
        m_output = MakeMyUnk<CDirOutput>();
    m_output->SetReady(0);
    m_output->SetParameters(&m_parameters);
    m_output->ConfigureAttributes(m_network, m_style);
    const std::uint32_t summaryWithTime =
        (m_parameters.summaryWithTime != 0 || m_parameters.dailyWindows.GetCount() != 0) &&
                m_output->HasTimeAttribute() != 0
            ? 1
            : 0;
    m_output->ConfigureSummaryTexts(m_tokenFactory, m_style, m_languageResources, summaryWithTime);
    m_output->ConfigureStopTexts(m_tokenFactory, m_style);
    m_output->ConfigureManeuverTexts(m_tokenFactory, m_style);
    m_output->SetRoadGroup(MakeMyUnk<CRoadGroupHlp>(m_network));
    m_output->SetNetwork(m_network);
    m_output->SetLengthUnits(m_lengthUnits);
    m_output->SetReady(1);

    // 10. The schedule texts of the Maneuver group.
    {
        CMyUnkPtr<CDirConfigFormattingI> formatting;
        m_style->GetFormatting(formatting);
        CMyUnkPtr<CDirConfigGroupI> group;
        EnsureImplemented(formatting && formatting->FindGroup(kManeuverGroup, group) != 0 && group);
        for (std::uint32_t k = 0; k < 5; ++k)
        {
            m_scheduleTexts[k].Release();
            const char16_t* id = nullptr;
            if (group->GetResource(kScheduleTextKeys[k], id) != 0 && id != nullptr &&
                m_tokenFactory->HasToken(id))
            {
                CMyUnkPtr<CLngStringGeneratorI> text;
                EnsureImplemented(m_tokenFactory->CreateStringGenerator(id, text));
                m_scheduleTexts[k] = text;
            }
        }
    }

    // 11. The string cache.
    m_stringCache = MakeMyUnk<CStringCache>();

    // 12. The landmark stage, when the style and the network have landmarks.
    CMyUnkPtr<CLandmarksRouteRecognizerI> landmarks;
    if (!CreateLandmarksRouteRecognizer(m_network, m_style, m_stringCache, m_tokenFactory,
                                        landmarks))
        landmarks.Release();
    m_landmarks = landmarks;
}

void CDirGeneratorIm::Recognize(SRun& run)
{
    CDirStageTimer stage(u"DirRecognize");
    EnsureImplemented(run.path->GetStops(run.stops) && run.stops);
    {
        CTripPlanner planner;
        planner.Plan(*run.stops, *run.path, *m_network, m_parameters, run.tripPlan);
    }
    if (m_mode == kGenModeSummaryOnly)
    {
        run.items = MakeMyUnk<CItemsCollectionImpl>();
    }
    else
    {
        m_facts->Reset(run.path);
        CMyUnkPtr<CRecognitionResultCollI> results;
        m_recognizers->Recognize(run.path, &run.inner, results, RecognizesEvents(m_mode) ? 1 : 0);
        // A cancel inside recognition leaves no results to resolve or evaluate.
        if (run.outer.IsCancelled())
        {
            stage.End();
            return;
        }
        CConflictWorkList work;
        CConflictResolver::BuildWorkList(results, work);
        m_conflicts->Resolve(work);
        CMyUnkPtr<CRecognitionResultCollI> resolved;
        CConflictResolver::CollectResults(work, resolved);
        CMyUnkPtr<CItemsCollectionI> items;
        m_itemsEvaluator->Evaluate(resolved, run.path, &run.outer, items);
        // A cancel inside the items evaluator leaves no items to merge landmarks into.
        if (run.outer.IsCancelled())
        {
            stage.End();
            return;
        }
        run.items = items;
        if (m_landmarks)
            run.items = MergeLandmarkItems(*m_landmarks, run.path, run.items);
    }
    stage.End();
    if (!run.outer.IsCancelled())
    {
        const SScheduleTexts texts{m_scheduleTexts[0], m_scheduleTexts[1], m_scheduleTexts[2],
                                   m_scheduleTexts[3], m_scheduleTexts[4]};
        run.finalItems = MergeScheduleItems(texts, *run.path, *run.items, *run.tripPlan);
    }
}

void CDirGeneratorIm::FillItems(SRun& run)
{
    CDirStageTimer stage(u"DirFillItems");
    // The texts change no number format: the formats are compared with their kept copies once.
    const NumberFormatHold hold;
    CMyUnkPtr<CDirectionsI> directions;
    m_output->Fill(run.path, run.finalItems, run.tripPlan, m_stringCache, m_mode, &run.outer,
                   directions);
    // A fill cancelled part way hands nothing out: the path keeps what it had.
    if (directions)
        run.path->SetDirections(directions);
    stage.End();
}

void CDirGeneratorIm::CleanUpRun() noexcept
{
    // Each step on its own: a failing one must not keep the others from emptying their caches.
    try
    {
        const std::uint32_t count = m_dataSources ? m_dataSources->GetCount() : 0;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            CMyUnkPtr<CCustomDataSourceI> source;
            if (!m_dataSources->GetItem(i, source) || !source)
                continue;
            CMyUnkPtr<CTableI> table;
            if (source->GetTable(table) && table)
                table->Reset();
        }
    }
    catch (...)
    {
    }
    try
    {
        if (m_network)
            m_network->ResetCaches();
    }
    catch (...)
    {
    }
    try
    {
        if (m_tokenFactory)
            m_tokenFactory->Reset();
    }
    catch (...)
    {
    }
    if (m_stringCache)
        m_stringCache->Empty();
}
