/*
 * Keeps a route's paths in the order they were added and shares them by index, answering false
 * past the end.
 */
#include "route/CRouteIm.h"

std::uint32_t CRouteIm::GetPathCount() const
{
    return static_cast<std::uint32_t>(m_paths.GetSize());
}

bool CRouteIm::GetPath(std::uint32_t index, CMyUnkPtr<CPathI>& path) const
{
    if (index >= GetPathCount())
        return false;
    path = m_paths[static_cast<std::int32_t>(index)];
    return true;
}

void CRouteIm::AddPath(const CMyUnkPtr<CPathI>& path) { m_paths.Add(path); }
