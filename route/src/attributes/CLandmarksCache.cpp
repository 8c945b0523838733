/*
 * Keeps the landmarks of a bound path by element index and builds them on the first lookup. Bind
 * and Clear empty both maps and reset m_loaded, so the next Lookup runs a new
 * CLandmarksCacheBuilder.
 */
#include "route/CLandmarksCache.h"

#include "attributes/CLandmarksCacheBuilder.h"
#include "config/CDirSetupI.h"
#include "core/CMyUnkWrap.h"
#include "network/CTablesCollI.h"
#include "route/CPathI.h"
#include "route/SourceClassTable.h"

#include <utility>

namespace
{
const SElementLandmarks& EmptyRecord() noexcept
{
    // A static record, so the reference Lookup returns for an element without landmarks stays
    // valid.
    static const SElementLandmarks empty;
    return empty;
}
} // namespace

CLandmarksCache::CLandmarksCache(CMyUnkPtr<CLandmarksSetupI> setup, CMyUnkPtr<CTablesCollI> tables)
    : m_setup(std::move(setup)), m_tables(std::move(tables))
{
}

CLandmarksCache::~CLandmarksCache() = default;

void CLandmarksCache::Bind(const CMyUnkPtr<CPathI>& path)
{
    m_path = path;
    Clear();
}

void CLandmarksCache::Clear() noexcept
{
    m_guidance.RemoveAll();
    m_passage.RemoveAll();
    m_loaded = 0;
}

// The returned reference may point into a map, so it must not be kept across Bind or Clear.
const SElementLandmarks& CLandmarksCache::Lookup(ELandmarkMap which, std::uint32_t i)
{
    if (m_loaded == 0)
    {
        try
        {
            const CSourceClassTable classes =
                m_tables ? BuildSourceClassTable(*m_tables) : CSourceClassTable();
            CMyUnkPtr<CLandmarksCacheBuilder> builder =
                MakeMyUnk<CLandmarksCacheBuilder>(m_setup, classes);
            builder->Build(m_path, m_guidance, m_passage);
        }
        catch (...)
        {
            // Removes a half-filled result; m_loaded stays 0 and the next lookup tries again.
            Clear();
            throw;
        }
        m_loaded = 1;
    }
    const SElementLandmarks* record =
        (which == ELandmarkMap::Guidance ? m_guidance : m_passage).Find(i);
    return record != nullptr ? *record : EmptyRecord();
}
