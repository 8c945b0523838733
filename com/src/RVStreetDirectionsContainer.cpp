/*
 * Collects the route directions of one run in a host object array and renders them as a single
 * directions document, either saved to a path or returned as text. Entries go in through Add as
 * IUnknown and come out of get_Item as IRVStreetDirections, so their type is tested on reading,
 * not on adding. SaveAsXML and get_XML each rebuild the document from the array and share m_time
 * as working state.
 */
#include "RVStreetDirectionsContainer.h"

#include "com/ClassIds.h"

namespace rovadel::com
{
RVStreetDirectionsContainer::RVStreetDirectionsContainer() noexcept
{
    host::CreatePlatformArray(m_routes);
}

const char16_t* RVStreetDirectionsContainer::GetClassName()
{
    return u"RVStreetDirectionsContainer";
}

HRESULT RVStreetDirectionsContainer::GetClassID(CLSID* classId)
{
    return CopyClassId(CLSID_RVStreetDirectionsContainer, classId);
}

const char16_t* RVStreetDirectionsContainer::GetErrorSource()
{
    return u"\"tovuRovadel.RVStreetDirectionsContainer\"";
}

// --- IRVStreetDirectionsContainer ---

HRESULT RVStreetDirectionsContainer::get_Count(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    return m_routes ? m_routes->get_Count(count) : E_FAIL;
}

HRESULT RVStreetDirectionsContainer::get_Item(std::int32_t index, IRVStreetDirections** directions)
{
    if (directions == nullptr)
        return E_POINTER;
    *directions = nullptr;
    if (!m_routes)
        return E_FAIL;
    ComPtr<IUnknown> entry;
    const HRESULT hr = m_routes->get_Element(index, entry.Put());
    if (FAILED(hr))
        return hr;
    // An entry that lacks the interface answers E_FAIL rather than the query's own error.
    return SUCCEEDED(QueryInterfaceAs(entry.Get(), directions)) ? S_OK : E_FAIL;
}

HRESULT RVStreetDirectionsContainer::SaveAsXML(BSTR path)
{
    ComPtr<IXMLDOMDocument> document;
    const HRESULT hr = BuildDirectionsDocument(m_routes.Get(), m_time, document.Put());
    if (FAILED(hr))
        return hr;
    // The variant only borrows path and is not cleared, so the BSTR stays the caller's.
    VARIANT destination{};
    destination.vt = VT_BSTR;
    destination.bstrVal = path;
    return document->save(destination);
}

// --- IRVStreetDirectionsContainerImpl ---

HRESULT RVStreetDirectionsContainer::Add(IUnknown* directions)
{
    if (directions == nullptr)
        return E_POINTER;
    if (!m_routes)
        return E_FAIL;
    // COM gives one IUnknown pointer per object, so the array receives the same pointer whichever
    // face the caller passed.
    ComPtr<IUnknown> identity;
    const HRESULT hr = QueryInterfaceAs(directions, identity.Put());
    if (FAILED(hr))
        return hr;
    return m_routes->Add(identity.Get());
}

HRESULT RVStreetDirectionsContainer::ForwardToInnerArray()
{
    return m_routes ? m_routes->RemoveAll() : E_FAIL;
}

HRESULT RVStreetDirectionsContainer::get_XML(BSTR* xml)
{
    if (xml == nullptr)
        return E_POINTER;
    *xml = nullptr;
    ComPtr<IXMLDOMDocument> document;
    const HRESULT hr = BuildDirectionsDocument(m_routes.Get(), m_time, document.Put());
    if (FAILED(hr))
        return hr;
    return document->get_xml(xml);
}
} // namespace rovadel::com
