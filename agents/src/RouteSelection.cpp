#include "agents/RouteSelection.h"

#include "agents/RowValues.h"
#include "agents/SAgentCoreValues.h"
#include "host/geodatabase/Set.h"
#include "host/geodatabase/Tables.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/MessageCatalogue.h"
#include "route/CPathI.h"

#include <cstdint>

using namespace rovadel::host;

namespace
{
// The row interface of the next element; null at the end of the set or when Next fails (*ended
// set), and for an element that is no row (*ended clear).
ComPtr<IRow> NextRow(ISet& routes, bool* ended)
{
    ComPtr<IUnknown> element;
    *ended = routes.Next(element.Put()) != S_OK || !element;
    if (*ended)
        return {};
    return element.As<IRow>();
}

// The position of "ObjectID" in the row's table; -1 when it cannot be found.
std::int32_t ObjectIdField(IRow& row)
{
    ComPtr<ITable> table;
    std::int32_t index = -1;
    if (FAILED(row.get_Table(table.Put())) || !table)
        return -1;
    // An allocation failure of the name is a field not found: the route is not selected.
    BSTR name = SysAllocString(u"ObjectID");
    if (name == nullptr)
        return -1;
    const HRESULT hr = table->FindField(name, &index);
    SysFreeString(name);
    return FAILED(hr) ? -1 : index;
}
} // namespace

bool IsRouteSelected(SAgentCoreValues& core, const CPathI& path, ISet* routes)
{
    if (routes == nullptr || FAILED(routes->Reset()))
        return false;
    bool ended = false;
    ComPtr<IRow> row = NextRow(*routes, &ended);
    if (!row)
        return false;
    const std::int32_t field = ObjectIdField(*row);
    if (field < 0)
        return false;
    const std::uint32_t id = path.GetID();
    for (; !ended; row = NextRow(*routes, &ended))
    {
        if (!row)
            return false;
        std::int32_t value = 0;
        const HRESULT hr = ReadIntegerFieldValue(row.Get(), field, &value);
        if (hr == DIRECTIONS_E_BAD_VALUE_TYPE)
        {
            core.RecordFailure(hr, qm::IDS_INVALID_FIELD_VALUE);
            return false;
        }
        if (FAILED(hr))
            return false;
        if (static_cast<std::uint32_t>(value) == id)
            return true;
    }
    return false;
}
