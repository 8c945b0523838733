#pragma once

// Small steps every result object's stream and XML forms take.

#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rovadel::com
{
// Reads a form's int16 version: E_FAIL for one above newest, before anything else is read.
inline HRESULT ReadFormVersion(IStream* stream, std::int16_t newest, std::int16_t& version)
{
    const HRESULT hr = QmStreamReadValue(stream, version);
    if (FAILED(hr))
        return hr;
    return version > newest ? E_FAIL : S_OK;
}

// Reads the int16 version of a form written by a save-version table (QmStreamGetSaveVersion of
// saveVersions by the stream's document version). Where the table gives -1 the form has no bytes
// at all, so nothing is read and version is -1: the next bytes are another object's. Otherwise as
// ReadFormVersion.
template <std::size_t N>
HRESULT ReadSavedFormVersion(IStream* stream,
                             const std::int16_t (&saveVersions)[N],
                             std::int16_t newest,
                             std::int16_t& version)
{
    version = QmStreamGetSaveVersion(QmStreamGetDocumentVersion(stream),
                                     static_cast<std::int32_t>(N), saveVersions);
    return version < 0 ? S_OK : ReadFormVersion(stream, newest, version);
}

// The answers the result objects share: IDocumentVersionSupport from a minimum document version
// (and no older object to stand in), IPersistStream::GetSizeMax (2, the whole 64-bit size), and a
// UTC offset that may not have been given (E_FAIL then). E_POINTER for a null out pointer.
inline HRESULT
SupportedFromVersion(std::int32_t minimum, std::int32_t version, VARIANT_BOOL* supported)
{
    if (supported == nullptr)
        return E_POINTER;
    *supported = version < minimum ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}
inline HRESULT NoSupportedObject(IUnknown** converted)
{
    if (converted == nullptr)
        return E_POINTER;
    *converted = nullptr;
    return S_OK;
}
inline HRESULT ResultSizeMax(ULARGE_INTEGER* size)
{
    if (size == nullptr)
        return E_POINTER;
    size->QuadPart = 2;
    return S_OK;
}
inline HRESULT GivenUtcOffset(bool given, double value, double* offset)
{
    if (offset == nullptr)
        return E_POINTER;
    if (!given)
        return E_FAIL;
    *offset = value;
    return S_OK;
}

// The result objects' type namespace as a BSTR made once.
inline constexpr ConstBstr kTovuNamespace(c_xml_ns_tovu);

// Element and type names are BSTRs of constant text (ConstBstr), so that a form's reads and writes
// allocate no name.

// Whether data holds a child element called name, and its index.
inline bool FindElement(IXMLSerializeData* data, BSTR name, std::int32_t& index)
{
    index = -1;
    return data->Find(name, &index) == S_OK;
}

// The version of the document data belongs to, told by its namespace. Throws std::bad_alloc.
inline HRESULT DocumentVersion(IXMLSerializeData* data, std::int32_t& version)
{
    BstrOwner ns;
    const HRESULT hr = XmlNamespaceUtil::GetDocumentNamespace(data, ns.Put());
    version = XmlNamespaceUtil::MapNamespaceToVersion(ns);
    return hr;
}

// When data holds a child element called name: reads it as an object of type typeName in
// c_xml_ns_tovu (unless it records a registered type of its own) and holds its face I in holder
// (none for a null object or one without I). Absent, holder stays. The read's failure is answered,
// holder unchanged.
template <class I, class Held>
HRESULT ReadObjectElement(IXMLSerializeData* data, BSTR name, BSTR typeName, ComPtr<Held>& holder)
{
    std::int32_t index = -1;
    if (!FindElement(data, name, index))
        return S_OK;
    ComPtr<IUnknown> object;
    const HRESULT hr = data->GetObject(index, kTovuNamespace, typeName, object.Put());
    if (FAILED(hr))
        return hr;
    const ComPtr<I> face = object.template As<I>();
    holder = face.Get();
    return S_OK;
}

// Readers of one child element of data into a field, for Deserialize: when data holds the element,
// its value is read into value (a failing read is answered and value is left as it was); an absent
// element leaves value as it was and answers S_OK. ReadTextElement throws std::bad_alloc.
inline HRESULT ReadDoubleElement(IXMLSerializeData* data, BSTR name, double& value)
{
    std::int32_t index = -1;
    double read = 0.0;
    if (!FindElement(data, name, index))
        return S_OK;
    const HRESULT hr = data->GetDouble(index, &read);
    if (SUCCEEDED(hr))
        value = read;
    return hr;
}

inline HRESULT ReadDateElement(IXMLSerializeData* data, BSTR name, DATE& value)
{
    std::int32_t index = -1;
    DATE read = 0.0;
    if (!FindElement(data, name, index))
        return S_OK;
    const HRESULT hr = data->GetDate(index, &read);
    if (SUCCEEDED(hr))
        value = read;
    return hr;
}

inline HRESULT ReadIntegerElement(IXMLSerializeData* data, BSTR name, std::int32_t& value)
{
    std::int32_t index = -1;
    std::int32_t read = 0;
    if (!FindElement(data, name, index))
        return S_OK;
    const HRESULT hr = data->GetInteger(index, &read);
    if (SUCCEEDED(hr))
        value = read;
    return hr;
}

inline HRESULT ReadTextElement(IXMLSerializeData* data, BSTR name, std::u16string& value)
{
    std::int32_t index = -1;
    BstrOwner read;
    if (!FindElement(data, name, index))
        return S_OK;
    const HRESULT hr = data->GetString(index, read.Put());
    if (SUCCEEDED(hr))
        value.assign(read.View());
    return hr;
}
} // namespace rovadel::com
