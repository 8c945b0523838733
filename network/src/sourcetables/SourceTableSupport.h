#pragma once

// What both network source tables share: collecting the route's object ids of one source, and
// passing a VT_I4 id array to the host.

#include "../CRVRecord.h"
#include "core/CMyUnkPtr.h"
#include "platform/com/Automation.h"
#include "route/CRouteI.h"

#include <cstdint>
#include <vector>

namespace rovadel::network::detail
{
// How CollectRouteIds treats what it cannot read.
enum class EUnreadable
{
    // Any path or element that cannot be read fails the collection.
    Fail,
    // A path that cannot be read ends the collection; an element that cannot be read, has no
    // source id, or is of this source without an object id throws "Generic exception".
    EndOrThrow,
};

// The object ids of the route's edge elements of source sourceId, each once, in first-seen order
// (ascending when ascending is set). False when the collection fails.
bool CollectRouteIds(const CRouteI& route,
                     std::uint32_t sourceId,
                     EUnreadable unreadable,
                     bool ascending,
                     std::vector<std::uint32_t>& ids);

// The host shape of the record's feature, handed over to the caller: false when the record is no
// feature or its shape is absent.
bool HandOutShape(const CRVRecord& record, rovadel::host::IGeometry** shape) noexcept;

// A one-dimensional SAFEARRAY of VT_I4, destroyed with its holder.
class CIdArray
{
  public:
    CIdArray() noexcept = default;
    ~CIdArray();
    CIdArray(const CIdArray&) = delete;
    CIdArray& operator=(const CIdArray&) = delete;

    // Creates the array of n elements: false when it cannot be made.
    bool Create(std::uint32_t n) noexcept;
    // Shrinks (or grows) it to n elements: false on failure.
    bool Redim(std::uint32_t n) noexcept;
    // Writes ids[0..n) into elements 0..n-1: false on failure.
    bool Fill(const std::uint32_t* ids, std::uint32_t n) noexcept;
    // The VARIANT of type VT_ARRAY | VT_I4 that refers to the array (the array stays owned here).
    VARIANT AsVariant() const noexcept;

  private:
    SAFEARRAY* m_array = nullptr;
};
} // namespace rovadel::network::detail
