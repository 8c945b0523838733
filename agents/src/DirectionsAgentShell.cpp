/*
 * Carries out the Execute of the directions agents and moves their settings to and from a stream.
 * ExecuteAgentRoad takes the agent's container away, has PrepareRun ready the solve data, lets
 * CAgentRun fill a new container route by route and then decides which container the agent gets
 * back. Messages recorded on the way wait in the core until ReportPendingError attaches them to a
 * failure. On loading, ReadAgentStreamForm fills a separate form and ApplyAgentStreamForm alone
 * changes the core, so a failed read has altered no setting.
 */
#include "DirectionsAgentShell.h"

#include "CTrackCancelBreaker.h"
#include "agents/AgentFailures.h"
#include "agents/PreparedDataCheck.h"
#include "agents/RouteSelection.h"
#include "agents/SolveDataPreparation.h"
#include "com/Module.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirectionsI.h"
#include "host/geodatabase/Set.h"
#include "host/geometry/SpatialReference.h"
#include "platform/qm/MessageCatalogue.h"
#include "platform/qm/Stream.h"
#include "platform/qm/String.h"
#include "route/CPathI.h"
#include "route/CRouteIm.h"

namespace rovadel::agents
{
namespace
{
HRESULT Fail(CDirAgentCore& core, HRESULT hr, std::uint32_t id)
{
    core.RecordMessage(id);
    return hr;
}

// Steps 10 to 12 of the road: the routes, then the outcome. container holds the new container
// until the run succeeds.
class CAgentRun
{
  public:
    CAgentRun(CDirAgentCore& core,
              CAgentResults& results,
              CTrackCancelBreaker& breaker,
              rovadel::host::ICancelTracker* tracker,
              rovadel::host::ISet* routes,
              bool reuse,
              IUnknown* previous)
        : m_core(core), m_results(results), m_breaker(breaker), m_tracker(tracker),
          m_routes(routes), m_reuse(reuse), m_previous(previous)
    {
    }

    // The routes into container: S_OK, E_ABORT when cancelled, the first failure otherwise.
    HRESULT Run(IUnknown* container, bool& addedAny)
    {
        addedAny = false;
        const std::uint32_t count = m_core.Route->GetPathCount();
        for (std::uint32_t i = 0; i < count; ++i)
        {
            if (TrackerStops())
                return E_ABORT;
            CMyUnkPtr<CPathI> path;
            if (!m_core.Route->GetPath(i, path) || !path)
                return E_INVALIDARG;
            if (m_routes != nullptr)
            {
                // The flag is compared before and after the selection, so the results are told
                // only of a message this selection recorded, not of one already pending.
                const bool pending = m_core.PendingError != 0;
                const bool selected = IsRouteSelected(m_core, *path, m_routes);
                if (!pending && m_core.PendingError != 0)
                    m_results.SelectionRecordedMessage();
                // A skipped route takes no progress step: with a selection, the range was sized by
                // the number of selected routes.
                if (!selected)
                    continue;
            }
            qm::String message;
            message.Format(qm::IDS_GENERATING_FOR, com::ResourceModule(), path->GetName());
            m_breaker.SetProgressMessage(message.c_str());

            ComPtr<IUnknown> result;
            // Looked up by route ID, not by position, as the order or number of routes may differ
            // from the earlier run. A null answer falls through to generation.
            if (m_reuse && m_previous != nullptr)
                result = m_results.FindPrevious(m_previous, static_cast<std::int32_t>(path->GetID()));
            if (!result)
            {
                HRESULT hr = Generate(path);
                if (FAILED(hr))
                    return hr;
                const CMyUnkPtr<CDirectionsI>* directions = path->GetDirections();
                // After a cancellation, or when the path has no directions, result stays null and
                // the route is passed over without a failure.
                if (!m_breaker.IsCancelled() && directions != nullptr && *directions &&
                    FAILED(hr = m_results.Build(*path, **directions, result)))
                    return hr;
            }
            // The tracker is asked again because generating may take long; a result finished after
            // the stop request is not added.
            if (result && !TrackerStops())
            {
                const HRESULT hr = m_results.Add(container, result.Get());
                if (FAILED(hr))
                    return hr;
                addedAny = true;
            }
            m_breaker.StepProgress();
        }
        return S_OK;
    }

  private:
    // Whether the tracker asks to stop: its Continue succeeds with anything but VARIANT_TRUE.
    bool TrackerStops()
    {
        // Starts as "go on", so a Continue that fails or writes nothing does not stop the run.
        VARIANT_BOOL go = VARIANT_TRUE;
        return m_tracker != nullptr && SUCCEEDED(m_tracker->Continue(&go)) && go != VARIANT_TRUE;
    }

    HRESULT Generate(const CMyUnkPtr<CPathI>& path)
    {
        // Only bad data records a message for the user; the other failures return a bare code.
        switch (m_core.Generator->Generate(path, &m_breaker, nullptr))
        {
        case kGenerateSucceeded:
            return S_OK;
        case kGenerateOutOfMemory:
            return E_OUTOFMEMORY;
        case kGenerateBadData:
            return Fail(m_core, DIRECTIONS_E_ATTRIBUTE_VALUE, qm::IDS_ATTRIBUTE_VALUE);
        default:
            return E_FAIL;
        }
    }

    CDirAgentCore& m_core;
    CAgentResults& m_results;
    CTrackCancelBreaker& m_breaker;
    // Borrowed pointers, held without a reference. The tracker and the routes are null when the
    // caller gave none, and m_previous is null when the agent held no container; ExecuteAgentRoad
    // keeps that container alive for the whole run.
    rovadel::host::ICancelTracker* m_tracker;
    rovadel::host::ISet* m_routes;
    bool m_reuse;
    IUnknown* m_previous;
};

// Step 8: the solve data prepared afresh, or the prepared data checked. What the agent prepares
// after a fresh preparation belongs to it: when that fails, or finds the run cancelled before it
// could run, the data are left unprepared, so that the next run prepares both again instead of
// reloading the stops over settings that were never made.
HRESULT PrepareRun(CDirAgentCore& core,
                   CAgentResults& results,
                   rovadel::host::ICancelTracker* tracker)
{
    // Data that are still prepared need only their stops reloaded; the generator keeps its
    // configuration.
    if (core.Prepared != 0)
        return ReloadRouteStops(core);
    HRESULT hr = PrepareSolveData(core);
    if (FAILED(hr) || FAILED(hr = core.ConfigureGenerator()))
        return hr;
    // Marked before the agent's own step, so that step sees a prepared core; the mark is taken
    // back below for any answer but S_OK.
    core.Prepared = kCorePrepared;
    hr = results.AfterPreparation(tracker);
    if (hr == S_OK)
        return S_OK;
    core.Prepared = 0;
    // Clearing the pending flag makes ReportPendingError return the bare code, without error
    // information.
    if (FAILED(hr))
        core.PendingError = 0;
    // S_FALSE, a run found cancelled, becomes S_OK here: the run goes on to the route loop, whose
    // own poll of the tracker ends it.
    return FAILED(hr) ? hr : S_OK;
}
} // namespace

HRESULT ExecuteAgentRoad(CDirAgentCore& core,
                         ComPtr<IUnknown>& container,
                         VARIANT_BOOL& reuse,
                         rovadel::host::ISet* routes,
                         rovadel::host::ICancelTracker* tracker,
                         CAgentResults& results)
{
    if (!core.InitializedData || core.InitializedData->IsInitialized() == 0 || !core.Context)
        return E_POINTER;
    if (!core.Generator)
        return E_OUTOFMEMORY;
    CTrackCancelBreaker breaker(tracker);
    std::int32_t count = 0;
    HRESULT hr = S_OK;
    if (routes == nullptr)
    {
        // Without a selection the count comes from the routes class, and failing to find that
        // class ends the run. For a selection, a failed count only shortens the progress range.
        if (FAILED(hr = FindRoutesClass(core, &count)))
            return hr;
    }
    else if (FAILED(routes->get_Count(&count)))
        count = 0;
    // The extra step is for the preparation: with 4 routes the range ends at 5, one step after
    // PrepareRun and one for each route.
    breaker.StartProgress(0, count + 1, 1);
    if (breaker.GetStepProgressor() != nullptr)
    {
        qm::String message;
        message.LoadStringW(com::ResourceModule(), qm::IDS_INITIALIZING);
        breaker.SetProgressMessage(message.c_str());
    }

    // From here the agent holds no container until the outcome.
    const ComPtr<IUnknown> previous = std::move(container);
    container.Reset();
    ComPtr<IUnknown> made;
    // Whatever the reason, a container that cannot be made is answered as out of memory. From here
    // until the route loop has ended, a failure return leaves the agent without a container.
    if (FAILED(results.CreateContainer(made)) || !made)
        return E_OUTOFMEMORY;
    // Must be read before PrepareRun, which sets Prepared itself; read later, freshly prepared
    // data would pass for unchanged data and old results would be reused.
    reuse = core.Prepared != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    if (FAILED(hr = PrepareRun(core, results, tracker)))
        return hr;
    if (!core.Route || core.Route->GetPathCount() == 0)
        return Fail(core, DIRECTIONS_E_NO_SOLVE, qm::IDS_SOLVE_REQUIRED);
    breaker.StepProgress();

    CAgentRun run(core, results, breaker, tracker, routes, reuse != VARIANT_FALSE,
                  previous.Get());
    bool addedAny = false;
    hr = run.Run(made.Get(), addedAny);
    // E_ABORT is let through because a cancelled run still has to reset the network tables and
    // give the previous container back.
    if (FAILED(hr) && hr != E_ABORT)
        return hr;
    ResetNetworkTables(core);
    if (hr == E_ABORT)
    {
        container = previous;
        return E_ABORT;
    }
    // Nothing was added, for instance because the selection matched no route; this is answered
    // like a missing solve, and the earlier results are kept.
    if (!addedAny)
    {
        container = previous;
        return Fail(core, DIRECTIONS_E_NO_SOLVE, qm::IDS_SOLVE_REQUIRED);
    }
    container = made;
    return S_OK;
}

HRESULT ReportPendingError(CDirAgentCore& core,
                           rovadel::com::UnknownErrorBase& errors,
                           HRESULT hr,
                           REFIID iid)
{
    // A success keeps its code even when a message is pending, so a selection that recorded one
    // and went on is not reported as an error.
    if (SUCCEEDED(hr) || core.PendingError == 0)
        return hr;
    core.PendingError = 0;
    return errors.ReportErrorById(hr, core.PendingMessage, iid);
}

HRESULT CopyText(const char16_t* text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    // Null text gives a null BSTR, while empty text gives an allocated empty one. The caller owns
    // the result and frees it with SysFreeString.
    if (text == nullptr)
        return S_OK;
    *out = SysAllocString(text);
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

namespace
{
std::int32_t StreamFormVersion(std::int32_t documentVersion)
{
    if (documentVersion == 1)
        return 0;
    return documentVersion == 2 || documentVersion == 3 ? 1 : 2;
}

// True is written as -1, the numeric value of VARIANT_TRUE, but as a 32-bit integer;
// ApplyAgentStreamForm takes any nonzero value as true.
std::int32_t StreamFlag(bool value) { return value ? -1 : 0; }

// A language or style read from a stream: applied by setter when given; when it is empty or
// refused, the configured default (once the core knows it).
template <class Setter>
void ApplyNameOrDefault(const com::BstrOwner& name, const CMyString& fallback, Setter&& set)
{
    if (!name.IsEmpty() && SUCCEEDED(set(name.Text())))
        return;
    // The result of setting the default is not looked at, so a stream with an unusable name still
    // loads.
    if (!fallback.IsEmpty())
        set(fallback.GetText());
}
} // namespace

HRESULT ReadAgentStreamForm(IStream* stream, SAgentStreamForm& form)
{
    HRESULT hr = QmStreamReadValue(stream, form.version);
    if (FAILED(hr) || form.version < 0)
        return hr;
    // The || chain fixes the reading order, which must match the writing order in
    // WriteAgentStreamForm. withDisplayFlags must also equal the writer's choice, or the later
    // fields would be read from the wrong place.
    if (FAILED(hr = QmStreamReadValue(stream, form.lengthUnits)) ||
        (form.withDisplayFlags && FAILED(hr = QmStreamReadValue(stream, form.displayTime))) ||
        FAILED(hr = ReadString(form.timeAttribute.Put(), stream)) ||
        (form.withDisplayFlags && FAILED(hr = QmStreamReadValue(stream, form.autoShow))))
        return hr;
    if (form.version >= 1 && FAILED(hr = ReadString(form.language.Put(), stream)))
        return hr;
    // Fields that an older form lacks keep the defaults of SAgentStreamForm, and
    // ApplyAgentStreamForm tests the version again so as not to apply them.
    if (form.version >= 2 && (FAILED(hr = QmStreamReadValue(stream, form.outputType)) ||
                              FAILED(hr = ReadString(form.style.Put(), stream))))
        return hr;
    return S_OK;
}

void ApplyAgentStreamForm(CDirAgentCore& core, const SAgentStreamForm& form)
{
    if (form.version >= 0)
    {
        core.SetLengthUnits(form.lengthUnits);
        if (form.withDisplayFlags)
        {
            core.DisplayTime = form.displayTime != 0;
            core.AutoShowDirections = form.autoShow != 0;
        }
        core.TimeAttributeName = form.timeAttribute.Text();
        // The loaded units and time attribute may differ from those the solve data were prepared
        // with. Clearing the mark makes the next Execute prepare afresh and reuse no earlier
        // result.
        core.Prepared = 0;
    }
    if (form.version >= 1)
        ApplyNameOrDefault(form.language, core.DefaultLanguage,
                           [&](const char16_t* name) { return core.SetLanguage(name); });
    if (form.version >= 2)
    {
        core.SetOutputType(form.outputType);
        ApplyNameOrDefault(form.style, core.DefaultStyle,
                           [&](const char16_t* name) { return core.SetStyleName(name); });
    }
    // Comes last, so that a change mark left by the setters above does not outlive the load.
    core.Dirty = 0;
}

HRESULT WriteAgentStreamForm(CDirAgentCore& core,
                             IStream* stream,
                             bool withDisplayFlags,
                             std::int32_t clearDirty)
{
    const std::int32_t version = StreamFormVersion(QmStreamGetDocumentVersion(stream));
    com::BstrOwner timeAttribute;
    com::BstrOwner language;
    // The time attribute is fetched before the first write, so a failure here leaves the stream
    // untouched.
    HRESULT hr = core.GetTimeAttributeName(timeAttribute.Put());
    if (FAILED(hr) || FAILED(hr = QmStreamWriteValue(stream, version)) ||
        FAILED(hr = QmStreamWriteValue(stream, core.LengthUnits)) ||
        (withDisplayFlags &&
         FAILED(hr = QmStreamWriteValue(stream, StreamFlag(core.DisplayTime)))) ||
        FAILED(hr = WriteString(timeAttribute.Get(), stream)) ||
        (withDisplayFlags &&
         FAILED(hr = QmStreamWriteValue(stream, StreamFlag(core.AutoShowDirections)))))
        return hr;
    if (version >= 1 && (FAILED(hr = core.GetLanguage(language.Put())) ||
                         FAILED(hr = WriteString(language.Get(), stream))))
        return hr;
    // An empty style is written as empty text, which ApplyAgentStreamForm answers on loading with
    // the configured default.
    const char16_t* style = core.StyleName.IsEmpty() ? u"" : core.StyleName.GetText();
    if (version >= 2 && (FAILED(hr = QmStreamWriteValue(stream, core.OutputType)) ||
                         FAILED(hr = WriteString(style, stream))))
        return hr;
    // Reached only after every field was written, so a failed save leaves the core's dirty flag as
    // it was.
    if (clearDirty != 0)
        core.Dirty = 0;
    return S_OK;
}

HRESULT OutputSpatialReferenceOf(CDirAgentCore& core,
                                 rovadel::host::ISpatialReference** reference)
{
    if (reference == nullptr)
        return E_POINTER;
    *reference = nullptr;
    if (!core.OutputSpatialReference)
        return S_OK;
    // The query adds a reference, which the caller has to release.
    return core.OutputSpatialReference->QueryInterface(IidOf<rovadel::host::ISpatialReference>(),
                                                       reinterpret_cast<void**>(reference));
}
} // namespace rovadel::agents
