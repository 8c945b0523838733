#pragma once

// The host's string array and integer array: ordered lists of texts and of 32-bit integers,
// created through the class registry (QmCreateInstance with ids::CLSID_StringArray or
// ids::CLSID_IntegerArray, registered while the host library is loaded). Both persist in streams
// (IPersistStream) and XML (IXMLSerialize); the forms are in docs/persistence.md.

#include "host/ArrayIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
// The operations of both arrays, in this order: count, element, put element, remove, remove all,
// add, insert. Indices count from 0: E_INVALIDARG (out null or 0) unless 0 <= index < count
// (0 <= index <= count for Insert; -1 also appends); E_POINTER for a null out pointer. Texts are
// copied on the way in and out; a null text is kept as empty.
struct IStringArray : IUnknown
{
    ROVADEL_INTERFACE(IStringArray, ids::kIidStringArray);

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    virtual HRESULT get_Element(std::int32_t index, BSTR* element) = 0;
    virtual HRESULT put_Element(std::int32_t index, BSTR element) = 0;
    virtual HRESULT Remove(std::int32_t index) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT Add(BSTR element) = 0;
    virtual HRESULT Insert(std::int32_t index, BSTR element) = 0;
};

struct IIntegerArray : IUnknown
{
    ROVADEL_INTERFACE(IIntegerArray, ids::kIidIntegerArray);

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    virtual HRESULT get_Element(std::int32_t index, std::int32_t* element) = 0;
    virtual HRESULT put_Element(std::int32_t index, std::int32_t element) = 0;
    virtual HRESULT Remove(std::int32_t index) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT Add(std::int32_t element) = 0;
    virtual HRESULT Insert(std::int32_t index, std::int32_t element) = 0;
};

// Registers the two classes and their XML types ("ArrayOfString", "ArrayOfInt" in c_xml_ns_tovu);
// the library's load hook does it. S_OK, or the registry's failure.
HRESULT RegisterValueArrayClasses();
void UnregisterValueArrayClasses();
} // namespace rovadel::host
