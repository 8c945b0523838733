#pragma once

// The result of one street-directions run (RVStreetDirectionsContainer, class
// CLSID_RVStreetDirectionsContainer): the street directions of every route that got directions, in
// the order they were added. The agent and the engine fill a new container per run through
// IRVStreetDirectionsContainerImpl; the host reads the routes through IRVStreetDirectionsContainer,
// saves them as one directions XML document (root "RV:DIRECTIONS") or takes that document as text.
// Each document is built anew from the routes held at the time of the call.
//
// The container is not persisted. It holds its routes in a host object array that it makes; when
// that array could not be made, every operation answers E_FAIL.

#include "com/IRVStreetDirections.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

struct IRVStreetDirectionsContainer : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirectionsContainer, "7A0ECA83-6535-46B0-BB56-020CB3410D69");

    // The number of routes. E_POINTER for a null out pointer.
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // Route index asked for IRVStreetDirections, with a new reference. E_POINTER for a null out
    // pointer; the array's E_INVALIDARG unless 0 <= index < count; E_FAIL for an entry that is no
    // IRVStreetDirections.
    virtual HRESULT get_Item(std::int32_t index, IRVStreetDirections** directions) = 0;
    // Writes the directions document of the routes to the file path as UTF-8, replacing it. The
    // document's failure (E_FAIL for an entry it cannot write, E_INVALIDARG for a null or empty
    // path, E_FAIL for a file that cannot be written); no file is written when the document
    // cannot be built.
    virtual HRESULT SaveAsXML(BSTR path) = 0;
};

struct IRVStreetDirectionsContainerImpl : IUnknown
{
    ROVADEL_INTERFACE(IRVStreetDirectionsContainerImpl, "D98EA60F-AF1C-4FDC-8564-7D2048AB59E4");

    // Appends the object's identity (its IUnknown) to the routes; the array's answer. E_POINTER
    // for null. The object is not checked: reading an entry that is no IRVStreetDirections fails.
    virtual HRESULT Add(IUnknown* directions) = 0;
    // Runs the route array's sixth operation, RemoveAll: the container is emptied and releases
    // every route. The array's answer (S_OK).
    virtual HRESULT ForwardToInnerArray() = 0;
    // The directions document of the routes as text, in a new BSTR. E_POINTER for a null out
    // pointer; the document's failure, with *xml null.
    virtual HRESULT get_XML(BSTR* xml) = 0;
};
