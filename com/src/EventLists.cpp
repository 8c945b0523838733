/*
 * Saves and loads a list of direction events in two forms, a stream and an XML element. Both
 * writers walk the host list; both readers give NewList a callback that produces one element, and
 * NewList replaces the caller's list only after the last one is added. The stream form saves the
 * list's objects directly, while the XML form goes through a typed event array. In each loop the
 * HRESULT is part of the condition, so the first failure ends the walk.
 */
#include "EventLists.h"

#include "ResultPersistence.h"
#include "com/ClassIds.h"
#include "com/ResultArrays.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/Stream.h"

namespace rovadel::com
{
namespace
{
constexpr ConstBstr kEvents(u"Events");
constexpr ConstBstr kEventsType(u"ArrayOfRVStreetDirectionEvent");
// The least bytes an event takes in a stream (its class id).
constexpr std::uint32_t kMinEventBytes = 16;

// A new host list of count objects, element(i, &object) each, handed out in events once all were
// added; the first failure is answered and events left as it was.
template <class Element>
HRESULT NewList(std::int32_t count, Element&& element, ComPtr<host::IObjectArray>& events)
{
    ComPtr<host::IObjectArray> list;
    HRESULT hr = host::CreatePlatformArray(list);
    // A count of 0 skips the loop and still gives a new, empty list, as DeserializeEvents can ask
    // for.
    for (std::int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
    {
        ComPtr<IUnknown> object;
        hr = element(i, object);
        if (SUCCEEDED(hr))
            hr = list->Add(object.Get());
    }
    if (SUCCEEDED(hr))
        events = list;
    return hr;
}
} // namespace

HRESULT WriteEventArray(IStream* stream, host::IObjectArray* events, std::int32_t clearDirty)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            std::int32_t count = 0;
            // No list is written as count 0, just like an empty one, so ReadEventArray gives none
            // for both.
            HRESULT hr = events != nullptr ? events->get_Count(&count) : S_OK;
            if (SUCCEEDED(hr))
                hr = QmStreamWriteValue(stream, count);
            for (std::int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
            {
                ComPtr<IUnknown> event;
                hr = events->get_Element(i, event.Put());
                if (SUCCEEDED(hr))
                    hr = SaveObject(event.Get(), stream, clearDirty);
            }
            return hr;
        });
}

HRESULT ReadEventArray(IStream* stream, ComPtr<host::IObjectArray>& events)
{
    if (stream == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            std::int32_t count = 0;
            HRESULT hr = QmStreamReadValue(stream, count);
            if (FAILED(hr))
                return hr;
            // Answered before NewList, which would make an empty list here; the caller's old list
            // is dropped.
            if (count <= 0)
            {
                events.Reset();
                return S_OK;
            }
            // The count comes from the stream, so it is checked before it drives the loop: 3
            // events need at least 3 * 16 = 48 bytes.
            hr = QmStreamCheckCount(stream, count, kMinEventBytes);
            if (FAILED(hr))
                return hr;
            // The index goes unused because the stream position already picks the next object.
            return NewList(
                count,
                [&](std::int32_t, ComPtr<IUnknown>& event)
                { return LoadObject(event.PutVoid(), IidOf<IUnknown>(), stream); },
                events);
        });
}

HRESULT SerializeEvents(IXMLSerializeData* data, host::IObjectArray* events)
{
    if (data == nullptr)
        return E_POINTER;
    // No list and an empty one differ here: the empty one still writes "Events", with no elements
    // in it.
    if (events == nullptr)
        return S_OK;
    return RunAtBoundary(
        [&]
        {
            ComPtr<IRVStreetDirectionEventArray> array;
            HRESULT hr = CreateRunningObject(CLSID_RVStreetDirectionEventArray, array);
            std::int32_t count = 0;
            if (SUCCEEDED(hr))
                hr = events->get_Count(&count);
            for (std::int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
            {
                ComPtr<IUnknown> element;
                hr = events->get_Element(i, element.Put());
                ComPtr<IRVStreetDirectionEvent> event;
                // The result of As is not kept in hr, so an element of another kind is passed over
                // and the loop goes on: of 3 elements with one such, 2 are written.
                if (SUCCEEDED(hr) && SUCCEEDED(element.As(event)) && event)
                    hr = array->Add(event.Get());
            }
            if (FAILED(hr))
                return hr;
            return data->AddObject(kEvents, array.Get());
        });
}

HRESULT DeserializeEvents(IXMLSerializeData* data, ComPtr<host::IObjectArray>& events)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            std::int32_t index = -1;
            if (!FindElement(data, kEvents, index))
                return S_OK;
            ComPtr<IUnknown> object;
            HRESULT hr = data->GetObject(index, kTovuNamespace, kEventsType, object.Put());
            if (FAILED(hr))
                return hr;
            ComPtr<IRVStreetDirectionEventArray> array = object.As<IRVStreetDirectionEventArray>();
            if (!array)
                return E_FAIL;
            std::int32_t count = 0;
            hr = array->get_Count(&count);
            if (FAILED(hr))
                return hr;
            return NewList(
                count,
                [&](std::int32_t i, ComPtr<IUnknown>& element)
                {
                    // The array hands out the typed interface while NewList takes IUnknown, hence
                    // the second pointer.
                    ComPtr<IRVStreetDirectionEvent> event;
                    const HRESULT got = array->get_Element(i, event.Put());
                    element = event.Get();
                    return got;
                },
                events);
        });
}
} // namespace rovadel::com
