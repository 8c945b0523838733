/*
 * Keeps per-route results in a host object array and hands them back by index. The constructor
 * makes the array but cannot report a failure, so the list methods test m_routes and answer E_FAIL
 * without it. Entries are stored as plain IUnknown, and the directions interface is asked for only
 * in get_Item.
 */
#include "RVCompactStreetDirectionsContainer.h"

#include "com/ClassIds.h"
#include "platform/com/OutParams.h"

namespace rovadel::com
{
RVCompactStreetDirectionsContainer::RVCompactStreetDirectionsContainer() noexcept
{
    host::CreatePlatformArray(m_routes);
}

const char16_t* RVCompactStreetDirectionsContainer::GetClassName()
{
    return u"RVCompactStreetDirectionsContainer";
}

HRESULT RVCompactStreetDirectionsContainer::GetClassID(CLSID* classId)
{
    return CopyClassId(CLSID_RVCompactStreetDirectionsContainer, classId);
}

const char16_t* RVCompactStreetDirectionsContainer::GetErrorSource()
{
    return u"\"tovuRovadel.RVCompactStreetDirectionsContainer\"";
}

HRESULT RVCompactStreetDirectionsContainer::get_Count(std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    return m_routes ? m_routes->get_Count(count) : E_FAIL;
}

HRESULT RVCompactStreetDirectionsContainer::get_Item(std::int32_t index,
                                                     IRVCompactStreetDirections** directions)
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
    // A null entry, a failed query and a query that yields null all become E_FAIL, with the
    // caller's pointer reset to null.
    if (!entry || FAILED(QueryInterfaceAs(entry.Get(), directions)) || *directions == nullptr)
    {
        *directions = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT RVCompactStreetDirectionsContainer::Add(IUnknown* directions)
{
    if (directions == nullptr)
        return E_POINTER;
    if (!m_routes)
        return E_FAIL;
    // Asking for IUnknown gives the object's COM identity, the same pointer whichever interface
    // the caller passed.
    ComPtr<IUnknown> identity;
    const HRESULT hr = QueryInterfaceAs(directions, identity.Put());
    return FAILED(hr) ? hr : m_routes->Add(identity.Get());
}

HRESULT RVCompactStreetDirectionsContainer::ForwardToInnerArray()
{
    // Only the entries go; the array stays, so Add works afterwards.
    return m_routes ? m_routes->RemoveAll() : E_FAIL;
}
} // namespace rovadel::com
