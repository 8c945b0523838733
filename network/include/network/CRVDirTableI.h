#pragma once

// The table of one network source (its edge, junction or turn feature class) as the directions
// read it: the table of network/CTableI.h bound to the route whose elements it serves. The rows
// of the route's features of this source are fetched in bulk when first asked for, so reading a
// route costs a few host requests instead of one per edge.

#include "core/CMyUnkPtr.h"
#include "network/CTableI.h"

#include <cstdint>

class CRouteI;

namespace rovadel::host
{
struct IFeatureClass;
struct IGeometry;
} // namespace rovadel::host

class CRVDirTableI : public CTableI
{
  public:
    // Keeps route (releasing the previous one): true. Whether rows already fetched for an
    // earlier route are dropped depends on the table (see its factory).
    virtual bool SetRoute(const CMyUnkPtr<CRouteI>& route) = 0;
    // The host shape of the feature of id, handed over to the caller (who releases it): false
    // when there is no record of that id, it is no feature or its shape is absent.
    virtual bool GetFeatureShape(const std::uint32_t& id, rovadel::host::IGeometry** shape) = 0;
};

// A source table over a feature class that offers no random access. It fetches the rows of the
// route's features in batches of 100 ids on first use and finds them by a ring search from the
// last hit; an id off the route is fetched alone and not kept. Its rows stay until Reset, also
// across SetRoute. Requests before any route is set answer false and leave the fetch for later.
// Throws std::bad_alloc only.
CMyUnkPtr<CRVDirTableI> CreateDirTable(rovadel::host::IFeatureClass* featureClass,
                                       std::uint32_t sourceId,
                                       std::uint32_t classId);

// A source table over a feature class with random access by object id: one fetch of all the
// route's ids into a hash map, the random-access reader for any other id. It fetches again after
// every SetRoute or Reset; rows fetched stay in the map until Reset. A class that offers no random
// access gives a table of no fields and no records. Throws std::bad_alloc only.
CMyUnkPtr<CRVDirTableI> CreateRandomAccessDirTable(rovadel::host::IFeatureClass* featureClass,
                                                   std::uint32_t sourceId,
                                                   std::uint32_t classId);
