/*
 * Keeps COM objects in the order they were added and hands them out one by one through a cursor;
 * CreateSetObject makes an empty set. Past the last object, Next gives null and S_FALSE until
 * Reset or another Add.
 */
#include "SetObject.h"

#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"

#include <limits>

namespace rovadel::host
{
namespace gdb
{
HRESULT Set::Add(IUnknown* object)
{
    if (object == nullptr)
        return E_POINTER;
    // Counts are int32 on the interface: a set never grows past what they can tell.
    if (m_elements.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return E_OUTOFMEMORY;
    return com::RunAtBoundary(
        [&]
        {
            // An object added twice is held twice. The cursor is left alone, so an object added
            // after the end was reached comes with the next call of Next.
            m_elements.emplace_back(object);
            return S_OK;
        });
}

HRESULT Set::Next(IUnknown** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (m_position >= m_elements.size())
        return S_FALSE;
    return m_elements[m_position++].CopyTo(object);
}

HRESULT Set::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT Set::get_Count(std::int32_t* count)
{
    return com::PutOut(count, static_cast<std::int32_t>(m_elements.size()));
}
} // namespace gdb

HRESULT CreateSetObject(ISet** set)
{
    if (set == nullptr)
        return E_POINTER;
    *set = nullptr;
    return com::RunAtBoundary([&]
                              { return ComPtr<ISet>(MakeObject<gdb::Set>().Get()).CopyTo(set); });
}
} // namespace rovadel::host
