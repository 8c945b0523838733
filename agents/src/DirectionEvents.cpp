/*
 * Builds the street direction events of a directions item, one for each sub-item, with the
 * geometry and texts they carry. BuildDirectionEvents walks the sub-items and has
 * CreateStreetDirectionEvent fill in times, point and strings before it hands out the client
 * interface. Event points and extent envelopes both go through PlaceNetworkGeometry, so they end
 * in the same spatial reference. The event and array outputs are nulled first and set only at the
 * end, so a failure midway gives the caller nothing to release.
 */
#include "agents/DirectionEvents.h"

#include "agents/RowValues.h"
#include "com/ClassIds.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/NameTables.h"
#include "core/CMyDateTime.h"
#include "core/CMyUnkPtr.h"
#include "generator/CDirectionsI.h"
#include "host/ObjectArray.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReference.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

using rovadel::host::IObjectArray;
using rovadel::host::IPoint;
using rovadel::host::ISpatialReference;

namespace
{
// The event's point: the sub-item's place in the network's spatial reference, projected to the
// output reference when one is set.
HRESULT MakeEventPoint(CDirSubItemI& subItem,
                       ISpatialReference* networkReference,
                       ISpatialReference* outputReference,
                       ComPtr<IPoint>& point)
{
    HRESULT hr = S_OK;
    point = CreatePointObject(&hr);
    if (!point)
        return hr;
    SPointF64 at;
    subItem.GetPoint(at);
    if (FAILED(hr = point->PutCoords(at.x, at.y)))
        return hr;
    // Comes after PutCoords because projecting converts the coordinates the point already holds.
    return PlaceNetworkGeometry(*point, networkReference, outputReference);
}
} // namespace

// Setting the network reference only says what the coordinates mean; Project then converts them
// from it, so the order matters. Either reference may be null and its step is skipped: without an
// output reference the geometry stays in network coordinates.
HRESULT PlaceNetworkGeometry(rovadel::host::IGeometry& geometry,
                             ISpatialReference* networkReference,
                             ISpatialReference* outputReference)
{
    HRESULT hr = S_OK;
    if (networkReference != nullptr &&
        FAILED(hr = geometry.putref_SpatialReference(networkReference)))
        return hr;
    if (outputReference != nullptr && FAILED(hr = geometry.Project(outputReference)))
        return hr;
    return S_OK;
}

HRESULT MakeExtentEnvelope(const SEnvelopeF64* extent,
                           ISpatialReference* networkReference,
                           ISpatialReference* outputReference,
                           ComPtr<rovadel::host::IEnvelope>& envelope)
{
    envelope = CreateEnvelopeObject();
    if (!envelope)
        return E_OUTOFMEMORY;
    // A missing or empty extent is no error: the caller gets an empty envelope, which is given no
    // spatial reference because there is nothing to place.
    if (extent == nullptr || extent->IsEmpty())
        return envelope->SetEmpty();
    const HRESULT hr =
        envelope->PutCoords(extent->left, extent->bottom, extent->right, extent->top);
    return FAILED(hr) ? hr : PlaceNetworkGeometry(*envelope, networkReference, outputReference);
}

// Hands the non-empty strings of texts to add, in their order and with their mapped type, and
// stops at the first failure. Strings passed before that failure stay added. Null texts count as
// no strings.
HRESULT AddDirectionTexts(CLngTextI* texts,
                          const std::function<HRESULT(BSTR text, std::int32_t type)>& add)
{
    if (texts == nullptr)
        return S_OK;
    const std::uint32_t count = texts->GetCount();
    for (std::uint32_t k = 0; k < count; ++k)
    {
        CMyUnkPtr<CLngStringI> string;
        std::uint32_t tag = 0;
        // A string or tag that cannot be fetched is bad input and ends the call, unlike an empty
        // text, which is passed over below.
        if (!texts->GetString(k, string) || !string || !texts->GetTag(k, tag))
            return E_INVALIDARG;
        const char16_t* text = string->GetText();
        // Skipped before the tag is mapped, so an empty text with an unknown tag does not fail the
        // event.
        if (text == nullptr || text[0] == u'\0')
            continue;
        std::int32_t type = 0;
        if (FAILED(MapStringType(tag, &type)))
            return E_UNEXPECTED;
        BSTR copy = SysAllocString(text);
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        const HRESULT hr = add(copy, type);
        // The copy belongs to this function and is freed before the result is looked at, so a
        // failing add does not leak it. An add that wants to keep the text must therefore copy it.
        SysFreeString(copy);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CreateStreetDirectionEvent(CDirSubItemI& subItem,
                                   const CPathI* /*path: the events need nothing of the route*/,
                                   std::int32_t outputType,
                                   ISpatialReference* networkReference,
                                   ISpatialReference* outputReference,
                                   IRVStreetDirectionEvent** event)
{
    if (event == nullptr)
        return E_POINTER;
    *event = nullptr;
    ComPtr<IRVStreetDirectionEventImpl> made;
    HRESULT hr =
        rovadel::com::CreateRunningObject(rovadel::com::CLSID_RVStreetDirectionEvent, made);
    if (FAILED(hr))
        return hr;
    // One variable serves both reads. A getter that answers false has no value to give, and the
    // event's property is then left unset without a failure.
    CMyDateTime time;
    if (subItem.GetArrivalTime(time) && FAILED(hr = made->put_ETA(time.date)))
        return hr;
    if (subItem.GetArrivalUTCOffset(time) && FAILED(hr = made->put_UTCOffset(time.date)))
        return hr;
    // Instructions-only output has no use for a place, so the point is neither made nor projected
    // and the event's point stays unset.
    if (outputType != tovuDOTInstructionsOnly)
    {
        ComPtr<IPoint> point;
        if (FAILED(hr = MakeEventPoint(subItem, networkReference, outputReference, point)) ||
            FAILED(hr = made->putref_Point(point.Get())))
            return hr;
    }
    CMyUnkPtr<CLngTextI> texts;
    subItem.GetTexts(texts);
    IRVStreetDirectionEventImpl& target = *made;
    hr = AddDirectionTexts(texts.Get(), [&target](BSTR text, std::int32_t type)
                           { return target.AddString(text, type); });
    if (FAILED(hr))
        return hr;
    // The query takes a reference for the caller, while made drops its own on return.
    return made->QueryInterface(IidOf<IRVStreetDirectionEvent>(), reinterpret_cast<void**>(event));
}

HRESULT BuildDirectionEvents(CDirItemI& item,
                             const CPathI* path,
                             std::int32_t outputType,
                             ISpatialReference* networkReference,
                             ISpatialReference* outputReference,
                             IObjectArray** events,
                             bool emptyArray)
{
    if (events == nullptr)
        return E_POINTER;
    *events = nullptr;
    std::uint32_t count = 0;
    item.GetSubItemCount(count);
    // Without sub-items the answer is S_OK with a null array, unless emptyArray asks for an array
    // of length zero. Callers that pass false must therefore test the pointer as well as the code.
    if (count == 0 && !emptyArray)
        return S_OK;
    ComPtr<IObjectArray> array;
    HRESULT hr = rovadel::com::CreateRunningObject(rovadel::host::ids::CLSID_ObjectArray, array);
    if (FAILED(hr))
        return hr;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirSubItemI> subItem;
        item.GetSubItem(static_cast<std::int32_t>(i), subItem);
        // One missing sub-item fails the whole build; the array and the events gathered so far are
        // released on return.
        if (!subItem)
            return E_INVALIDARG;
        ComPtr<IRVStreetDirectionEvent> event;
        if (FAILED(hr = CreateStreetDirectionEvent(*subItem, path, outputType, networkReference,
                                                   outputReference, event.Put())) ||
            FAILED(hr = array->Add(event.Get())))
            return hr;
    }
    *events = array.Detach();
    return S_OK;
}
