/*
 * Builds the list of a solver's restriction attributes and marks each as prohibiting, avoiding or
 * neither. LoadRestrictionAttributeList gets the solver and the network dataset from the context,
 * then AppendRestrictions walks the solver's attribute names and looks each one up in the dataset.
 * ReadRestrictionUsageValue supplies the number that decides the marks, with S_FALSE meaning that
 * the attribute has none. A failure code ends the walk, and the entries added before it stay in
 * the list.
 */
#include "network/SRestrictionAttributeList.h"

#include "host/NetworkIds.h"
#include "host/network/NetworkDataset.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

namespace
{
using rovadel::host::INetworkAttribute;

// What the walk over the names stopped at: S_OK at the end.
HRESULT AppendRestrictions(SRestrictionAttributeList& list,
                           rovadel::host::ISolverRestrictions* settings,
                           rovadel::host::INetworkDataset* dataset)
{
    std::int32_t count = 0;
    HRESULT hr = settings->get_RestrictionAttributeCount(&count);
    if (FAILED(hr))
        return hr;
    for (std::int32_t i = 0; i < count; ++i)
    {
        SRestrictionAttribute entry;
        hr = settings->get_RestrictionAttributeName(i, entry.name.Put());
        if (FAILED(hr))
            return hr;
        ComPtr<INetworkAttribute> attribute;
        hr = dataset->get_AttributeByName(entry.name, attribute.Put());
        if (FAILED(hr))
            return hr;
        double usage = 0.0;
        const HRESULT r = ReadRestrictionUsageValue(attribute.Get(), &usage);
        // S_FALSE is a success code, so it passes this test and is told apart from S_OK below.
        if (FAILED(r))
            return r;
        // No usage value, or a negative one, prohibits; a value above 1 avoids; 0 to 1 sets
        // neither mark. So -1.0 gives prohibit, 2.0 gives avoid, and 0.5 or exactly 1.0 gives
        // none.
        entry.prohibit = (r == S_FALSE || (r == S_OK && usage < 0.0)) ? 1u : 0u;
        entry.avoid = (r == S_OK && usage > 1.0) ? 1u : 0u;
        list.entries.Add(std::move(entry));
    }
    return S_OK;
}
} // namespace

HRESULT LoadRestrictionAttributeList(SRestrictionAttributeList& list, IUnknown* context)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            // Cleared before the first check, so a failure ahead of the walk leaves an empty list
            // with loaded at 0 and not the entries of an earlier load.
            ClearRestrictionAttributeList(list);
            if (context == nullptr)
                return E_POINTER;
            ComPtr<rovadel::host::ISolverContext> solverContext;
            if (FAILED(ComPtr<IUnknown>(context).As(solverContext)) || !solverContext)
                return E_NOINTERFACE;
            // A context that answers success without a solver (or without a network) has
            // nothing to load from: that is a failure too, not an empty list.
            ComPtr<IUnknown> solver;
            if (FAILED(solverContext->get_Solver(solver.Put())) || !solver)
                return E_FAIL;
            ComPtr<rovadel::host::ISolverRestrictions> settings;
            if (FAILED(solver.As(settings)) || !settings)
                return E_NOINTERFACE;
            ComPtr<rovadel::host::INetworkDataset> dataset;
            if (FAILED(solverContext->get_NetworkDataset(dataset.Put())) || !dataset)
                return E_FAIL;
            const HRESULT hr = AppendRestrictions(list, settings.Get(), dataset.Get());
            // Set whatever hr holds: loaded tells that the walk was run, and only the returned
            // code tells whether it reached the last name.
            list.loaded = 1;
            return hr;
        });
}

void ClearRestrictionAttributeList(SRestrictionAttributeList& list)
{
    list.entries.RemoveAll();
    list.loaded = 0;
}

// Returns S_OK with the first usable value among the restriction usage parameters, S_FALSE when
// there is none, or the failure code of the call that stopped the search. *value is written only
// with S_OK, so a caller's initial value survives the other results.
HRESULT ReadRestrictionUsageValue(INetworkAttribute* attribute, double* value)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            ComPtr<rovadel::host::INetworkAttributeParameters> parameters;
            // A null attribute, or one without the parameters interface, counts as having no usage
            // value, which AppendRestrictions turns into prohibit.
            if (attribute == nullptr ||
                FAILED(ComPtr<INetworkAttribute>(attribute).As(parameters)) || !parameters)
                return S_FALSE;
            std::int32_t count = 0;
            HRESULT hr = parameters->get_ParameterCount(&count);
            if (FAILED(hr))
                return hr;
            for (std::int32_t i = 0; i < count; ++i)
            {
                ComPtr<rovadel::host::INetworkAttributeParameter> listed;
                hr = parameters->get_Parameter(i, listed.Put());
                if (FAILED(hr))
                    return hr;
                ComPtr<rovadel::host::INetworkAttributeParameter> parameter;
                // A parameter that is null or lacks the interface is passed over, whereas a failed
                // call on the host ends the search.
                if (!listed || FAILED(listed.As(parameter)) || !parameter)
                    continue;
                std::int32_t usage = 0;
                hr = parameter->get_Usage(&usage);
                if (FAILED(hr))
                    return hr;
                if (usage != rovadel::host::kParameterRestrictionUsage)
                    continue;
                rovadel::com::VariantOwner v;
                hr = parameter->get_Value(v.Put());
                if (FAILED(hr))
                    return hr;
                // An unset value lets the search go on to the next parameter. Under the Windows
                // conversion rules VT_EMPTY would become 0.0 below, which reads as neither
                // prohibit nor avoid, and VT_NULL would fail with a type mismatch.
                if (v->vt == VT_EMPTY || v->vt == VT_NULL)
                    continue;
                rovadel::com::VariantOwner number;
                // The host may hold the number in another type: a VT_I4 of -1 arrives as -1.0. The
                // result gets its own owner, so v keeps the source value during the conversion.
                hr = VariantChangeType(number.Put(), v.Get(), 0, VT_R8);
                if (FAILED(hr))
                    return hr;
                if (value != nullptr)
                    *value = number->dblVal;
                return S_OK;
            }
            return S_FALSE;
        });
}
