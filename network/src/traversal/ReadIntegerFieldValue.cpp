/*
 * Reads one field of a row as the 32 bits of an integer, passing on the row's own failure code
 * when the field cannot be fetched.
 */
#include "network/ReadIntegerFieldValue.h"

#include "host/geodatabase/Tables.h"
#include "platform/com/AutomationOwners.h"
#include "traversal/TraversalValues.h"

HRESULT
ReadIntegerFieldValue(rovadel::host::IRowBuffer* row, std::uint32_t field, std::uint32_t* value)
{
    if (row == nullptr)
        return E_POINTER;
    rovadel::com::VariantOwner v;
    const HRESULT hr = row->get_Value(static_cast<std::int32_t>(field), v.Put());
    if (FAILED(hr))
        return hr;
    std::uint32_t read = 0;
    // An empty or null field ends here too, as does a float out of range such as 4294967296.0.
    if (!rovadel::network::detail::VariantToInteger32(*v, &read))
        return DIRECTIONS_E_BAD_VALUE_TYPE;
    // With a null value the call still tests whether the field converts.
    if (value != nullptr)
        *value = read;
    return S_OK;
}
