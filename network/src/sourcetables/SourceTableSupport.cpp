/*
 * Gathers a route's object ids for one source and carries such ids to the host as a VT_I4
 * SAFEARRAY. CollectRouteIds walks paths and their elements, keeps the edges of the wanted source
 * and drops repeats. CIdArray owns the array that Create makes, Fill writes and AsVariant exposes.
 * HandOutShape is a separate helper for one record's geometry.
 */
#include "SourceTableSupport.h"

#include "core/Ensure.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"
#include "route/SNetworkElement.h"

#include <algorithm>
#include <unordered_set>

namespace rovadel::network::detail
{
bool CollectRouteIds(const CRouteI& route,
                     std::uint32_t sourceId,
                     EUnreadable unreadable,
                     bool ascending,
                     std::vector<std::uint32_t>& ids)
{
    ids.clear();
    // Ascending ids are sorted and made unique once at the end; first-seen order keeps a set.
    std::unordered_set<std::uint32_t> seen;
    const bool strict = unreadable == EUnreadable::Fail;
    const std::uint32_t paths = route.GetPathCount();
    for (std::uint32_t p = 0; p < paths; ++p)
    {
        CMyUnkPtr<CPathI> path;
        if (!route.GetPath(p, path) || !path)
        {
            if (strict)
                return false;
            // The ids gathered so far are kept, still sorted if asked for, and the result is true.
            break;
        }
        const std::uint32_t count = path->GetElementCount();
        for (std::uint32_t e = 0; e < count; ++e)
        {
            CMyUnkPtr<CPathElementI> held;
            const CPathElementI* element = ElementAt(*path, e, held);
            if (element == nullptr)
            {
                if (strict)
                    return false;
                Ensure(false);
            }
            if (element->GetElementType() != kElementKindEdge)
                continue;
            std::uint32_t source = 0;
            std::uint32_t oid = 0;
            if (!element->GetSourceID(source))
            {
                // Under Fail, an element without a source id is skipped, not treated as a failure;
                // otherwise Ensure throws.
                Ensure(strict);
                continue;
            }
            if (source != sourceId)
                continue;
            if (!element->GetSourceOID(oid))
            {
                Ensure(strict);
                continue;
            }
            // Ids 7, 3, 7 give 7, 3 here; with ascending set, all three are kept until the sort
            // below makes them 3, 7.
            if (!ascending && !seen.insert(oid).second)
                continue;
            ids.push_back(oid);
        }
    }
    if (ascending)
    {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    return true;
}

bool HandOutShape(const CRVRecord& record, rovadel::host::IGeometry** shape) noexcept
{
    rovadel::host::IFeature* feature = record.GetFeature();
    return feature != nullptr && SUCCEEDED(feature->get_Shape(shape)) && *shape != nullptr;
}

CIdArray::~CIdArray()
{
    if (m_array != nullptr)
        SafeArrayDestroy(m_array);
}

bool CIdArray::Create(std::uint32_t n) noexcept
{
    SAFEARRAYBOUND bound{n, 0};
    m_array = SafeArrayCreate(VT_I4, 1, &bound);
    return m_array != nullptr;
}

bool CIdArray::Redim(std::uint32_t n) noexcept
{
    SAFEARRAYBOUND bound{n, 0};
    return m_array != nullptr && SUCCEEDED(SafeArrayRedim(m_array, &bound));
}

bool CIdArray::Fill(const std::uint32_t* ids, std::uint32_t n) noexcept
{
    // Nothing to write succeeds even when no array was created.
    if (n == 0)
        return true;
    if (m_array == nullptr || m_array->cDims != 1 || m_array->vt != VT_I4 ||
        m_array->rgsabound[0].lLbound != 0 || m_array->rgsabound[0].cElements < n)
        return false;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(m_array, &data)) || data == nullptr)
        return false;
    auto* values = static_cast<std::int32_t*>(data);
    // Ids above 2147483647 come out negative, since VT_I4 is signed.
    for (std::uint32_t i = 0; i < n; ++i)
        values[i] = static_cast<std::int32_t>(ids[i]);
    return SUCCEEDED(SafeArrayUnaccessData(m_array));
}

VARIANT CIdArray::AsVariant() const noexcept
{
    VARIANT v;
    VariantInit(&v);
    // The VARIANT only borrows the array: clearing it would destroy what the destructor destroys
    // again.
    v.vt = VT_ARRAY | VT_I4;
    v.parray = m_array;
    return v;
}
} // namespace rovadel::network::detail
