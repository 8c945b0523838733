// The agent core's defaults from the network: the solver's impedance and the network dataset's
// directions settings, and the lookup of the dataset's attributes by name.

#include "CDirAgentCoreSupport.h"
#include "agents/CDirAgentCore.h"
#include "agents/RouteInput.h"
#include "agents/SolveDataPreparation.h"
#include "host/DirectionsSettings.h"
#include "host/NetworkIds.h"
#include "host/solver/RouteSolver.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ErrorInfo.h"

using namespace rovadel::host;
using rovadel::agents::detail::IsEmptyText;
using rovadel::agents::detail::SameIgnoringCase;
using rovadel::com::BstrOwner;
using rovadel::com::RunAtBoundary;

namespace
{
// Fills the agent's settings from the network: the solver's impedance and the dataset's directions
// settings supply the time attribute, length units and length attribute. FindNetworkAttribute
// resolves a name against the dataset, and ApplyNetworkDefaults uses it both to classify the
// impedance and to drop names the dataset does not have. Dirty and LengthAttributeDefaulted decide
// which defaults may still be written, so choices made through the setters are not overwritten
// here. Both methods need InitializedData to be initialized and do nothing useful before that.
bool IsTimeUnit(std::int32_t units) { return units >= kUnitsSeconds && units <= kUnitsDays; }

} // namespace

// Callers must compare the result with S_OK: S_FALSE, which SUCCEEDED also accepts, means that no
// lookup was possible. The out pointer is cleared first, so it is null on that path.
HRESULT CDirAgentCore::FindNetworkAttribute(const char16_t* name, INetworkAttribute** attribute)
{
    if (attribute == nullptr)
        return E_POINTER;
    *attribute = nullptr;
    if (!Context || !InitializedData || IsEmptyText(name) || InitializedData->IsInitialized() == 0)
        return S_FALSE;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<INetworkDataset> dataset;
            HRESULT hr = InitializedData->GetNetworkDataset(dataset.Put());
            if (FAILED(hr))
                return hr;
            return FindDatasetAttribute(dataset.Get(), name, attribute);
        });
}

// Returns S_OK without touching a setting while there is no initialized network. Failures to reach
// the solver, its settings or the dataset end the call before any default is written; later
// failures fall back to a default or to an empty name.
HRESULT CDirAgentCore::ApplyNetworkDefaults()
{
    if (!InitializedData || InitializedData->IsInitialized() == 0)
        return S_OK;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<ISolverContext> context;
            HRESULT hr = GetSolverContext(*this, context);
            if (FAILED(hr))
                return hr;
            ComPtr<IUnknown> solver;
            ComPtr<ISolverSettings> settings;
            BstrOwner impedance;
            if (FAILED(hr = context->get_Solver(solver.Put())))
                return hr;
            // A null solver arrives here with a successful hr from get_Solver, so hr alone would
            // report success; E_UNEXPECTED replaces it.
            if (!solver || FAILED(hr = solver.As(settings)) || !settings)
                return FAILED(hr) ? hr : E_UNEXPECTED;
            if (FAILED(hr = settings->get_ImpedanceAttributeName(impedance.Put())))
                return hr;
            ComPtr<INetworkDataset> dataset;
            if (FAILED(hr = InitializedData->GetNetworkDataset(dataset.Put())))
                return hr;
            if (!dataset)
                return E_UNEXPECTED;

            // Stays false when the impedance is not found or its units cannot be read, so such an
            // impedance is treated as one that does not measure time.
            bool timeImpedance = false;
            ComPtr<INetworkAttribute> attribute;
            std::int32_t impedanceUnits = 0;
            if (FindNetworkAttribute(impedance.Text(), attribute.Put()) == S_OK && attribute &&
                SUCCEEDED(attribute->get_Units(&impedanceUnits)))
                timeImpedance = IsTimeUnit(impedanceUnits);

            ComPtr<INetworkDirections> directions;
            // Directions settings are optional: without them the two default blocks below are
            // skipped, but the names already stored are still checked against the dataset.
            if (FAILED(dataset->get_Directions(directions.Put())))
                directions.Reset();
            if (FAILED(ApplyDirectionsLanguage()))
            {
                // The configuration is tried again at the next preparation; the defaults below
                // do not depend on it.
                PendingError = 0;
                // Drops the thread's error object along with PendingError, so this tolerated
                // failure is not reported with a later result.
                SetErrorInfo(0, nullptr);
            }

            // Dirty is set by the setters even for an unchanged value, so an explicit choice keeps
            // these defaults out. Setting it below also makes this block run once rather than at
            // each call.
            if (Dirty == 0 && directions)
            {
                BstrOwner defaultTime;
                if (FAILED(directions->get_TimeAttributeName(defaultTime.Put())))
                    defaultTime.Put();
                DisplayTime = !defaultTime.IsEmpty();
                // A time impedance wins over the dataset's default, while DisplayTime follows the
                // default alone. With impedance "Minutes" and no default time attribute, the name
                // becomes "Minutes" but DisplayTime is false.
                TimeAttributeName = timeImpedance ? impedance.Text() : defaultTime.Text();
                std::int32_t units = tovuRVUMiles;
                // A unit the directions cannot be given in counts as unreadable.
                if (FAILED(directions->get_DefaultOutputLengthUnits(&units)) ||
                    !rovadel::agents::detail::IsDirectionsLengthUnit(units))
                    units = tovuRVUMiles;
                LengthUnits = units;
                Dirty = 1;
            }
            // Has its own flag because the length attribute is defaulted even when Dirty is
            // already set. Without directions the flag stays false, so a later call tries again.
            if (!LengthAttributeDefaulted && directions)
            {
                BstrOwner length;
                if (FAILED(directions->get_LengthAttributeName(length.Put())) || length.IsEmpty())
                {
                    HasLengthAttribute = false;
                    LengthAttributeName.Empty();
                }
                else
                {
                    HasLengthAttribute = true;
                    LengthAttributeName = length.Text();
                }
                LengthAttributeDefaulted = true;
            }

            // Runs on every call that gets this far, for defaulted and stored names alike. An
            // empty name gives S_FALSE from FindNetworkAttribute, so it also ends with the display
            // flag off.
            if (FindNetworkAttribute(TimeAttributeName.GetText(), attribute.Put()) != S_OK ||
                !attribute)
            {
                DisplayTime = false;
                TimeAttributeName.Empty();
            }
            if (FindNetworkAttribute(LengthAttributeName.GetText(), attribute.Put()) != S_OK ||
                !attribute)
            {
                HasLengthAttribute = false;
                LengthAttributeName.Empty();
            }
            return S_OK;
        });
}
