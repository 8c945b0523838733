#include "core/ComIdentity.h"

namespace
{

// The object's IUnknown identity, released at once (only the address is compared); null when the
// object does not answer.
IUnknown* IdentityOf(IUnknown* object)
{
    if (object == nullptr)
        return nullptr;
    void* identity = nullptr;
    if (FAILED(object->QueryInterface(IidOf<IUnknown>(), &identity)) || identity == nullptr)
        return nullptr;
    auto* unknown = static_cast<IUnknown*>(identity);
    unknown->Release();
    return unknown;
}

} // namespace

bool IsSameComObject(IUnknown* a, IUnknown* b)
{
    if (a == b)
        return true;
    // Objects without an identity (null, or a failed query) are never the same as anything else:
    // two objects that both refuse the query are not thereby one object.
    IUnknown* const identityA = IdentityOf(a);
    IUnknown* const identityB = IdentityOf(b);
    return identityA != nullptr && identityA == identityB;
}
