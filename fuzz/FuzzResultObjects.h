#pragma once

// What the result-object fuzz targets share: the module attached once (its classes and XML types
// registered), the result classes by number, objects that already hold something, and their saved
// form, by which a read that fails is checked to have changed nothing.

#include "com/ClassIds.h"
#include "com/IRVCompactStreetDirection.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVStreetDirectionEvent.h"
#include "com/IRVStreetDirections.h"
#include "com/Module.h"
#include "com/ResultArrays.h"
#include "host/ValueArrays.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace rovadel::fuzz
{
// The result classes, numbered as the targets choose them by the first byte.
inline constexpr const CLSID* kResultClasses[] = {
    &com::CLSID_RVStreetDirectionArray,
    &com::CLSID_RVStreetDirectionEventArray,
    &com::CLSID_RVCompactStreetDirectionArray,
    &com::CLSID_RVDirectionsStringTypeArray,
    &com::CLSID_RVStreetDirectionEvent,
    &com::CLSID_RVStreetDirection,
    &com::CLSID_RVStreetDirections,
    &com::CLSID_RVCompactStreetDirection,
    &com::CLSID_RVCompactStreetDirections,
    &com::CLSID_RVCompactStreetDirectionSummary,
    &com::CLSID_RVCompactStreetDirectionsContainer,
};
inline constexpr std::size_t kResultClassCount = std::size(kResultClasses);

inline bool ModuleAttached()
{
    static const bool attached = SUCCEEDED(com::AttachModule());
    return attached;
}

// A new object of result class index, holding a text, an event, an arrival, a length, a route id
// or a direction to lose.
inline ComPtr<IUnknown> FilledResultObject(std::size_t index)
{
    ComPtr<IUnknown> object;
    if (FAILED(QmCreateInstance(*kResultClasses[index], nullptr, CLSCTX_ALL, IidOf<IUnknown>(),
                                object.PutVoid())))
        return nullptr;
    ComPtr<IRVStreetDirectionEventImpl> event;
    ComPtr<IRVStreetDirectionEventArray> events;
    ComPtr<host::IStringArray> texts;
    ComPtr<IRVStreetDirectionImpl> direction;
    ComPtr<IRVStreetDirectionsImpl> route;
    ComPtr<IRVCompactStreetDirectionImpl3> compact;
    ComPtr<IRVCompactStreetDirectionsImpl> compactRoute;
    ComPtr<IRVCompactStreetDirectionSummaryImpl> summary;
    if (SUCCEEDED(object.As(compact)))
    {
        compact->put_Text(com::BstrOwner(u"Turn left"));
        compact->put_CompressedGeometry(com::BstrOwner(u"+0+1+1+1+2+3|+1+4"));
        compact->AddString(com::BstrOwner(u"Adeline St"), 12);
        compact->put_UTCOffset(-0.25);
    }
    else if (SUCCEEDED(object.As(compactRoute)))
    {
        compactRoute->put_RouteID(7);
        compactRoute->put_RouteName(com::BstrOwner(u"Stop 1 - Stop 2"));
        ComPtr<IUnknown> item;
        if (SUCCEEDED(QmCreateInstance(com::CLSID_RVCompactStreetDirection, nullptr, CLSCTX_ALL,
                                       IidOf<IUnknown>(), item.PutVoid())))
            compactRoute->AddDirection(item.Get());
    }
    else if (SUCCEEDED(object.As(summary)))
    {
        summary->put_TotalLength(1.5);
    }
    else if (SUCCEEDED(object.As(direction)))
    {
        direction->put_Length(1.5);
        direction->AddString(com::BstrOwner(u"Turn left"), 0);
    }
    else if (SUCCEEDED(object.As(route)))
    {
        route->put_RouteID(3);
        route->AddStopName(com::BstrOwner(u"Depot"));
        ComPtr<IUnknown> item;
        if (SUCCEEDED(QmCreateInstance(com::CLSID_RVStreetDirection, nullptr, CLSCTX_ALL,
                                       IidOf<IUnknown>(), item.PutVoid())))
            route->AddDirection(item.Get());
    }
    else if (SUCCEEDED(object.As(event)))
    {
        event->put_ETA(2.5);
        event->AddString(com::BstrOwner(u"Turn left"), 0);
    }
    else if (SUCCEEDED(object.As(events)))
    {
        ComPtr<IRVStreetDirectionEvent> element;
        if (SUCCEEDED(QmCreateInstance(com::CLSID_RVStreetDirectionEvent, nullptr, CLSCTX_ALL,
                                       IidOf<IRVStreetDirectionEvent>(), element.PutVoid())))
            events->Add(element.Get());
    }
    else if (SUCCEEDED(object.As(texts)))
    {
        texts->Add(com::BstrOwner(u"tovuDSTDepart"));
    }
    return object;
}

// The object's stream form at the current document version (empty when it cannot be saved).
inline std::vector<std::uint8_t> SavedForm(IUnknown* object)
{
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> stream;
    if (FAILED(object->QueryInterface(IidOf<IPersistStream>(), persist.PutVoid())) ||
        FAILED(com::CreateMemoryStream(stream.Put())) || FAILED(persist->Save(stream.Get(), 0)))
        return {};
    return com::StreamBytes(stream.Get());
}

// Stops the run when a read that failed changed the object.
inline void CheckUnchanged(IUnknown* object, const std::vector<std::uint8_t>& before)
{
    if (SavedForm(object) != before)
        std::abort();
}
} // namespace rovadel::fuzz
