#pragma once

// The arrays of result objects: the lists inside street directions, events and compact directions,
// and their XML form (classes CLSID_RVStreetDirectionArray, CLSID_RVStreetDirectionEventArray,
// CLSID_RVCompactStreetDirectionArray; the texts of a direction's string types are the host's
// IStringArray of CLSID_RVDirectionsStringTypeArray).
//
// Each array persists as a stream (IPersistStream: int16 version 1, int32 count, then each element
// as an object), as XML (IXMLSerialize: type "ArrayOf<element>", one element per object) and as a
// JSON array (host IJSONArraySerialize, for elements that write themselves as JSON), and answers
// the host's document-version questions (IDocumentVersionSupport, IXMLVersionSupport). A read
// that fails leaves the array as it was.

#include "com/IRVCompactStreetDirection.h"
#include "com/IRVStreetDirection.h"
#include "com/IRVStreetDirectionEvent.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::com::detail
{
// The operations of an array of Element objects, in table order. Indices count from 0; elements
// are counted references and never null.
template <class Element> struct ResultArrayOperations : IUnknown
{
    // The number of elements. E_POINTER for a null out pointer.
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // Element index with a new reference. E_POINTER for a null out pointer; E_INVALIDARG unless
    // 0 <= index < count.
    virtual HRESULT get_Element(std::int32_t index, Element** element) = 0;
    // Removes and releases element index. E_INVALIDARG unless 0 <= index < count.
    virtual HRESULT Remove(std::int32_t index) = 0;
    // Removes and releases every element; S_OK.
    virtual HRESULT RemoveAll() = 0;
    // Appends element with a new reference. E_POINTER for null, E_OUTOFMEMORY when the array
    // cannot grow (nothing is stored).
    virtual HRESULT Add(Element* element) = 0;
    // Puts element before index (-1 or count: at the end). E_INVALIDARG for another index outside
    // 0 .. count, otherwise as Add.
    virtual HRESULT Insert(std::int32_t index, Element* element) = 0;
};
} // namespace rovadel::com::detail

struct IRVStreetDirectionArray : rovadel::com::detail::ResultArrayOperations<IRVStreetDirection>
{
    ROVADEL_INTERFACE(IRVStreetDirectionArray, "9F60426B-9533-43A3-93B9-97948826722B");
};

struct IRVStreetDirectionEventArray
    : rovadel::com::detail::ResultArrayOperations<IRVStreetDirectionEvent>
{
    ROVADEL_INTERFACE(IRVStreetDirectionEventArray, "026845B2-A71D-45B6-85A5-64F6DBBF77B9");
};

struct IRVCompactStreetDirectionArray
    : rovadel::com::detail::ResultArrayOperations<IRVCompactStreetDirection>
{
    ROVADEL_INTERFACE(IRVCompactStreetDirectionArray, "268C1061-3615-49FE-9F40-C1FF73427DB8");
};

// The elements of an object array as plain objects, for code that walks any of the arrays above.
struct IXMLObjectArrayImpl : IUnknown
{
    ROVADEL_INTERFACE(IXMLObjectArrayImpl, "87EDD101-3431-4518-823D-F62D10CCABF6");

    // The number of elements. E_POINTER for a null out pointer.
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // Element index as it is held, with a new reference. E_POINTER for a null out pointer;
    // E_INVALIDARG unless 0 <= index < count.
    virtual HRESULT get_Object(std::int32_t index, IUnknown** object) = 0;
};
