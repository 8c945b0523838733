/*
 * Keeps the settings of one directions run in plain fields and exposes them through COM getters
 * and setters that mostly just pass a field to a shared copy or store helper. CreateEngineParams
 * allocates the object and has it filled from a solver context before a caller sees it. A context
 * set later goes through ResolveEngineContext, so the stored one can differ from the one passed
 * in. The input classes and their id fields have getters but no setters here. The lookup starts
 * empty and grows by Add, and its two getters read the halves of the same pair.
 */
#include "RVDirectionsEngineParams.h"

#include "PropertyAccess.h"
#include "engine/EngineParams.h"
#include "platform/com/Boundary.h"

#include <new>

using namespace rovadel::host;
using rovadel::com::BstrOwner;
using rovadel::engine::detail::CopyObject;
using rovadel::engine::detail::CopyText;
using rovadel::engine::detail::CopyValue;
using rovadel::engine::detail::StoreObject;
using rovadel::engine::detail::StoreText;

namespace
{
// A failure code, so FAILED catches it. Add answers it both for a map at its size limit and for a
// failed allocation.
constexpr HRESULT kLookupFull = MakeHResult(0x80040365u);

// VARIANT_TRUE is -1, not 1, so a bool must be mapped and not cast: callers that compare with
// VARIANT_TRUE would take a plain 1 for something else.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
} // namespace

HRESULT RVDirectionsEngineParams::GetClassID(CLSID* classId)
{
    return rovadel::com::CopyClassId(CLSID_RVDirectionsEngineParams, classId);
}

// --- IRVDirectionsEngineParams ---

HRESULT RVDirectionsEngineParams::get_LengthUnits(std::int32_t* units)
{
    // The last argument is the error code handed to CopyValue. The getters of this interface pass
    // E_POINTER, while those of the inputs and the lookup pass E_INVALIDARG, so keep the code that
    // fits the interface when adding a getter.
    return CopyValue(LengthUnits, units, E_POINTER);
}
HRESULT RVDirectionsEngineParams::put_LengthUnits(std::int32_t units)
{
    LengthUnits = units;
    return S_OK;
}
HRESULT RVDirectionsEngineParams::get_TimeAttributeName(BSTR* name)
{
    return CopyText(TimeAttributeName, name);
}
HRESULT RVDirectionsEngineParams::put_TimeAttributeName(BSTR name)
{
    return StoreText(name, TimeAttributeName);
}
HRESULT RVDirectionsEngineParams::get_LengthAttributeName(BSTR* name)
{
    return CopyText(LengthAttributeName, name);
}
HRESULT RVDirectionsEngineParams::put_LengthAttributeName(BSTR name)
{
    return StoreText(name, LengthAttributeName);
}
HRESULT RVDirectionsEngineParams::get_Language(BSTR* language)
{
    return CopyText(Language, language);
}
HRESULT RVDirectionsEngineParams::put_Language(BSTR language)
{
    return StoreText(language, Language);
}
HRESULT RVDirectionsEngineParams::get_StyleName(BSTR* style) { return CopyText(StyleName, style); }
HRESULT RVDirectionsEngineParams::put_StyleName(BSTR style) { return StoreText(style, StyleName); }

HRESULT RVDirectionsEngineParams::get_Context(ISolverContext** context)
{
    return CopyObject(Context, context);
}
// Stores the context that ResolveEngineContext answers, which may be one wrapped by the result of
// the context passed in. A null context succeeds and clears the field.
HRESULT RVDirectionsEngineParams::putref_Context(ISolverContext* context)
{
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            // Resolving into a local first means that a failing call leaves the Context held so
            // far unchanged.
            ComPtr<ISolverContext> resolved;
            const HRESULT hr = ResolveEngineContext(context, resolved);
            if (FAILED(hr))
                return hr;
            Context = resolved;
            return S_OK;
        });
}
HRESULT RVDirectionsEngineParams::get_SelectedRoutes(ISet** routes)
{
    return CopyObject(SelectedRoutes, routes);
}
HRESULT RVDirectionsEngineParams::putref_SelectedRoutes(ISet* routes)
{
    return StoreObject(routes, SelectedRoutes);
}
HRESULT RVDirectionsEngineParams::get_OutputType(std::int32_t* type)
{
    return CopyValue(OutputType, type, E_POINTER);
}
HRESULT RVDirectionsEngineParams::put_OutputType(std::int32_t type)
{
    OutputType = type;
    return S_OK;
}
HRESULT RVDirectionsEngineParams::get_OutputSpatialReference(ISpatialReference** reference)
{
    return CopyObject(OutputSpatialReference, reference);
}
HRESULT RVDirectionsEngineParams::putref_OutputSpatialReference(ISpatialReference* reference)
{
    return StoreObject(reference, OutputSpatialReference);
}
HRESULT RVDirectionsEngineParams::get_DirectionPointsClass(IFeatureClass** points)
{
    return CopyObject(DirectionPointsClass, points);
}
HRESULT RVDirectionsEngineParams::putref_DirectionPointsClass(IFeatureClass* points)
{
    return StoreObject(points, DirectionPointsClass);
}
HRESULT RVDirectionsEngineParams::get_DirectionLinesClass(IFeatureClass** lines)
{
    return CopyObject(DirectionLinesClass, lines);
}
HRESULT RVDirectionsEngineParams::putref_DirectionLinesClass(IFeatureClass* lines)
{
    return StoreObject(lines, DirectionLinesClass);
}
HRESULT RVDirectionsEngineParams::get_DirectionLinesJsonWriter(IJSONWriter** writer)
{
    return CopyObject(DirectionLinesJsonWriter, writer);
}
HRESULT RVDirectionsEngineParams::putref_DirectionLinesJsonWriter(IJSONWriter* writer)
{
    return StoreObject(writer, DirectionLinesJsonWriter);
}
HRESULT RVDirectionsEngineParams::get_DirectionPointsJsonWriter(IJSONWriter** writer)
{
    return CopyObject(DirectionPointsJsonWriter, writer);
}
HRESULT RVDirectionsEngineParams::putref_JsonOptions(IPropertySet* options)
{
    return StoreObject(options, JsonOptions);
}
HRESULT RVDirectionsEngineParams::get_JsonOptions(IPropertySet** options)
{
    return CopyObject(JsonOptions, options);
}
HRESULT RVDirectionsEngineParams::putref_DirectionPointsJsonWriter(IJSONWriter* writer)
{
    return StoreObject(writer, DirectionPointsJsonWriter);
}
HRESULT
RVDirectionsEngineParams::get_StreetDirectionsContainer(IRVStreetDirectionsContainer** container)
{
    return CopyObject(StreetDirectionsContainer, container);
}
HRESULT
RVDirectionsEngineParams::putref_StreetDirectionsContainer(IRVStreetDirectionsContainer* container)
{
    return StoreObject(container, StreetDirectionsContainer);
}
HRESULT RVDirectionsEngineParams::get_CompactDirectionsContainer(
    IRVCompactStreetDirectionsContainer** container)
{
    return CopyObject(CompactDirectionsContainer, container);
}
HRESULT RVDirectionsEngineParams::putref_CompactDirectionsContainer(
    IRVCompactStreetDirectionsContainer* container)
{
    return StoreObject(container, CompactDirectionsContainer);
}

// --- IRVDirectionsInputs ---

HRESULT RVDirectionsEngineParams::get_StopsIdField(std::int32_t* index)
{
    return CopyValue(Stops.idField, index, E_INVALIDARG);
}
HRESULT RVDirectionsEngineParams::get_Stops(IFeatureClass** stops)
{
    // Null is tested before CopyObject is called, because this interface answers E_INVALIDARG for
    // it and CopyObject takes no error code to use. The getters of the incidents and facilities
    // classes do the same.
    return stops == nullptr ? E_INVALIDARG : CopyObject(Stops.featureClass, stops);
}
HRESULT RVDirectionsEngineParams::get_IncidentsIdField(std::int32_t* index)
{
    return CopyValue(Incidents.idField, index, E_INVALIDARG);
}
HRESULT RVDirectionsEngineParams::get_Incidents(IFeatureClass** incidents)
{
    return incidents == nullptr ? E_INVALIDARG : CopyObject(Incidents.featureClass, incidents);
}
HRESULT RVDirectionsEngineParams::get_FacilitiesIdField(std::int32_t* index)
{
    return CopyValue(Facilities.idField, index, E_INVALIDARG);
}
HRESULT RVDirectionsEngineParams::get_Facilities(IFeatureClass** facilities)
{
    return facilities == nullptr ? E_INVALIDARG : CopyObject(Facilities.featureClass, facilities);
}
HRESULT RVDirectionsEngineParams::get_HasIncidentsAndFacilities(VARIANT_BOOL* has)
{
    // Both classes must be present, and their id fields play no part: two classes with id fields
    // of -1 still answer VARIANT_TRUE.
    return CopyValue(Bool(Incidents.featureClass && Facilities.featureClass), has, E_INVALIDARG);
}
HRESULT RVDirectionsEngineParams::get_HasIdFields(VARIANT_BOOL* has)
{
    // Index 0 is a valid field, hence the test for >= 0. The stops alone are enough, but incidents
    // and facilities count only together: stops -1, incidents 2 and facilities -1 give
    // VARIANT_FALSE, while facilities 0 in the same case gives VARIANT_TRUE.
    return CopyValue(
        Bool(Stops.idField >= 0 || (Incidents.idField >= 0 && Facilities.idField >= 0)), has,
        E_INVALIDARG);
}

// --- IRVDirectionsLookup ---

HRESULT RVDirectionsEngineParams::get_IsEmpty(VARIANT_BOOL* empty)
{
    return CopyValue(Bool(Lookup.empty()), empty, E_INVALIDARG);
}
HRESULT RVDirectionsEngineParams::Add(std::int32_t key, std::uint32_t first, std::uint32_t second)
{
    // The first pair stored for a key wins. Adding (7, 1, 2) and then (7, 3, 4) answers S_OK both
    // times, and GetFirst(7) still gives 1.
    if (Lookup.find(key) != Lookup.end())
        return S_OK;
    if (Lookup.size() >= Lookup.max_size())
        return kLookupFull;
    // A failed allocation is turned into a result code here, so the exception does not leave the
    // COM method. The map is unchanged in that case.
    try
    {
        Lookup.emplace(key, std::make_pair(first, second));
    }
    catch (const std::bad_alloc&)
    {
        return kLookupFull;
    }
    return S_OK;
}
// A missing key answers S_FALSE and leaves *value as it was. S_FALSE passes SUCCEEDED, so a caller
// has to compare with S_OK before using the value.
HRESULT RVDirectionsEngineParams::GetFirst(std::int32_t key, std::uint32_t* value)
{
    if (value == nullptr)
        return E_INVALIDARG;
    const auto entry = Lookup.find(key);
    if (entry == Lookup.end())
        return S_FALSE;
    *value = entry->second.first;
    return S_OK;
}
// Works as GetFirst does, with the same answers for null and for a missing key, but reads the
// other half of the pair.
HRESULT RVDirectionsEngineParams::GetSecond(std::int32_t key, std::uint32_t* value)
{
    if (value == nullptr)
        return E_INVALIDARG;
    const auto entry = Lookup.find(key);
    if (entry == Lookup.end())
        return S_FALSE;
    *value = entry->second.second;
    return S_OK;
}

// --- ISupportErrorInfo ---

HRESULT RVDirectionsEngineParams::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IidOf<IRVDirectionsEngineParams>() ? S_OK : S_FALSE;
}

HRESULT ResolveEngineContext(ISolverContext* context, ComPtr<ISolverContext>& resolved)
{
    // Cleared first, so a null context or a failing get_Result leaves the caller with an empty
    // pointer and not an older context.
    resolved.Reset();
    if (context == nullptr)
        return S_OK;
    ComPtr<IUnknown> result;
    HRESULT hr = context->get_Result(result.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IResultContextWrapper> wrapper;
    // A missing result, or one without the wrapper interface, is no error: the context itself is
    // then used. Only one level is unwrapped, as the context named by the wrapper is not examined
    // again.
    if (result && SUCCEEDED(result.As(wrapper)) && wrapper)
        return wrapper->get_Context(resolved.Put());
    resolved = context;
    return S_OK;
}

// Makes the object, fills it and only then publishes it, so *params stays null on each failing
// path after the pointer check.
HRESULT CreateEngineParams(ISolverContext* context,
                           const char16_t* defaultStyle,
                           IRVDirectionsEngineParams** params)
{
    if (params == nullptr)
        return E_POINTER;
    *params = nullptr;
    RVDirectionsEngineParams* object = nullptr;
    try
    {
        object = rovadel::com::AllocOrThrow<RVDirectionsEngineParams>();
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = rovadel::com::RunAtBoundary(
        [&] { return FillEngineParamsFromContext(*object, context, defaultStyle); });
    if (FAILED(hr))
    {
        // No caller has seen the object yet, so its first reference is given up here; without this
        // a failed fill would leak it.
        object->InternalUnknown()->Release();
        return hr;
    }
    // The object's first reference goes to the caller.
    *params = object->FirstFace();
    // The fill's own success code is passed on, so a caller should test with SUCCEEDED and not for
    // S_OK alone.
    return hr;
}
