#pragma once

// Small steps every result object's stream and XML forms take.

#include "platform/com/AutomationOwners.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>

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

// Whether data holds a child element called name, and its index. Throws std::bad_alloc.
inline bool FindElement(IXMLSerializeData* data, const char16_t* name, std::int32_t& index)
{
    index = -1;
    return data->Find(BstrOwner(name), &index) == S_OK;
}

// The version of the document data belongs to, told by its namespace. Throws std::bad_alloc.
inline HRESULT DocumentVersion(IXMLSerializeData* data, std::int32_t& version)
{
    BstrOwner ns;
    const HRESULT hr = XmlNamespaceUtil::GetDocumentNamespace(data, ns.Put());
    version = XmlNamespaceUtil::MapNamespaceToVersion(ns);
    return hr;
}
} // namespace rovadel::com
