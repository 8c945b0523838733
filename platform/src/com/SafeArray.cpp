// One-dimensional SAFEARRAY. Elements that own something (BSTR, interface pointers, VARIANT) are
// copied deeply on put, get and copy, and released on redim and destroy.

#include "platform/com/Automation.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// These are the bits Windows uses in fFeatures.
constexpr std::uint16_t FADF_HAVEVARTYPE = 0x0080;
constexpr std::uint16_t FADF_BSTR = 0x0100;
constexpr std::uint16_t FADF_UNKNOWN = 0x0200;
constexpr std::uint16_t FADF_DISPATCH = 0x0400;
constexpr std::uint16_t FADF_VARIANT = 0x0800;

// Size of one element of type, 0 for a type an array cannot hold.
std::uint32_t ElementSize(VARTYPE type)
{
    // The type is compared whole, so one that carries VT_ARRAY or VT_BYREF falls through to 0, and
    // SafeArrayCreate refuses it.
    switch (type)
    {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_I8:
    case VT_UI8:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// Describes the elements to whoever reads the header; the functions here go by array->vt instead.
std::uint16_t Features(VARTYPE type)
{
    switch (type)
    {
    case VT_BSTR:
        return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
        return FADF_HAVEVARTYPE;
    }
}

// index counts from 0 whatever the lower bound is, and the caller has already checked it. The
// product is taken in size_t, as 32 bits may be too few for a large array.
char* At(SAFEARRAY* array, std::uint32_t index)
{
    return static_cast<char*>(array->pvData) + std::size_t{index} * array->cbElements;
}

// Releases what the elements [from, to) own and zeroes them.
void ReleaseElements(SAFEARRAY* array, std::uint32_t from, std::uint32_t to)
{
    for (std::uint32_t i = from; i < to; ++i)
    {
        char* element = At(array, i);
        switch (array->vt)
        {
        case VT_BSTR:
            SysFreeString(*reinterpret_cast<BSTR*>(element));
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (IUnknown* unknown = *reinterpret_cast<IUnknown**>(element))
                unknown->Release();
            break;
        case VT_VARIANT:
            VariantClear(reinterpret_cast<VARIANT*>(element));
            break;
        default:
            break;
        }
    }
    // Zeroed slots read as null pointers or VT_EMPTY variants, so releasing them once more does no
    // harm. The test keeps memset away from a null pvData when the range is empty.
    if (to > from)
        std::memset(At(array, from), 0, std::size_t{to - from} * array->cbElements);
}

// Copies one element value from source into the zeroed or released slot target.
HRESULT CopyElement(VARTYPE type, std::uint32_t size, void* target, const void* source)
{
    switch (type)
    {
    case VT_BSTR:
    {
        const BSTR text = *static_cast<const BSTR*>(source);
        BSTR copy = nullptr;
        // A null BSTR stays null instead of turning into an allocated empty string.
        if (text != nullptr)
        {
            // Copied by its stored length, so zeros inside the string survive.
            copy = SysAllocStringLen(text, SysStringLen(text));
            if (copy == nullptr)
                return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(target) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
    {
        IUnknown* unknown = *static_cast<IUnknown* const*>(source);
        if (unknown != nullptr)
            unknown->AddRef();
        *static_cast<IUnknown**>(target) = unknown;
        return S_OK;
    }
    case VT_VARIANT:
        // VariantCopy clears its destination first. Without this, stray bytes in target could be
        // taken for a string or pointer to free.
        VariantInit(static_cast<VARIANT*>(target));
        return VariantCopy(static_cast<VARIANT*>(target), static_cast<const VARIANT*>(source));
    default:
        std::memcpy(target, source, size);
        return S_OK;
    }
}

bool IndexOf(SAFEARRAY* array, const std::int32_t* indices, std::uint32_t& index)
{
    // Taken in 64 bits, since the difference of two 32-bit values may not fit in 32. With lower
    // bound 1 and 5 elements, index 3 gives offset 2, while 0 and 6 are rejected.
    const std::int64_t offset =
        std::int64_t{indices[0]} - std::int64_t{array->rgsabound[0].lLbound};
    if (offset < 0 || offset >= std::int64_t{array->rgsabound[0].cElements})
        return false;
    index = static_cast<std::uint32_t>(offset);
    return true;
}

// Storage for count elements of size bytes, zeroed; true also for 0 elements (data null).
bool AllocateData(std::uint32_t count, std::uint32_t size, void*& data)
{
    data = nullptr;
    if (count == 0)
        return true;
    // calloc also fails when count times size overflows. Its zeros are valid elements of each
    // supported type: 0, a null pointer or VT_EMPTY.
    data = std::calloc(count, size);
    return data != nullptr;
}
} // namespace

// Returns null for more than one dimension, missing bounds, an unsupported type or lack of memory,
// without telling these apart. The caller owns the array and gives it back with SafeArrayDestroy.
SAFEARRAY* SafeArrayCreate(VARTYPE type, std::uint32_t dims, const SAFEARRAYBOUND* bounds)
{
    const std::uint32_t size = ElementSize(type);
    if (dims != 1 || bounds == nullptr || size == 0)
        return nullptr;
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (array == nullptr)
        return nullptr;
    array->cDims = 1;
    array->fFeatures = Features(type);
    array->cbElements = size;
    array->vt = type;
    array->rgsabound[0] = bounds[0];
    if (!AllocateData(bounds[0].cElements, size, array->pvData))
    {
        std::free(array);
        return nullptr;
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, std::int32_t lowerBound, std::uint32_t count)
{
    // The element count is the first member of the bound, hence the swapped order.
    const SAFEARRAYBOUND bound{count, lowerBound};
    return SafeArrayCreate(type, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (array == nullptr)
        return S_OK;
    // A locked array is left whole, as someone may still be using the pointer from
    // SafeArrayAccessData.
    if (array->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    if (array->pvData != nullptr)
        ReleaseElements(array, 0, array->rgsabound[0].cElements);
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (array->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    const std::uint32_t oldCount = array->rgsabound[0].cElements;
    const std::uint32_t newCount = bound->cElements;
    // The elements cut off must be released while their slots still exist.
    if (newCount < oldCount)
        ReleaseElements(array, newCount, oldCount);
    if (newCount != oldCount)
    {
        // What realloc does with size 0 varies, so the empty array is handled apart; a null pvData
        // is also what AllocateData leaves for it.
        if (newCount == 0)
        {
            std::free(array->pvData);
            array->pvData = nullptr;
        }
        else
        {
            // Elements move as plain bytes, so no reference count changes. For an array that was
            // empty, pvData is null and this acts as malloc.
            void* data = std::realloc(array->pvData, std::size_t{newCount} * array->cbElements);
            // The old block and the old bound still stand, and a tail released above is zeroed, so
            // the array can still be used and destroyed.
            if (data == nullptr)
                return E_OUTOFMEMORY;
            array->pvData = data;
            if (newCount > oldCount)
                std::memset(At(array, oldCount), 0,
                            std::size_t{newCount - oldCount} * array->cbElements);
        }
    }
    // With an unchanged count this is the only step: the lower bound moves and the elements stay
    // in their slots.
    array->rgsabound[0] = *bound;
    return S_OK;
}

// Stores a copy, so the caller still owns value afterwards. The lock count is not consulted here:
// locks hold off redim and destroy, not access to elements.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const std::int32_t* indices, void* value)
{
    if (array == nullptr || indices == nullptr)
        return E_INVALIDARG;
    std::uint32_t index = 0;
    if (!IndexOf(array, indices, index))
        return DISP_E_BADINDEX;
    // BSTR and interface elements are passed as the pointer itself, everything else by address.
    const bool byValue =
        array->vt == VT_BSTR || array->vt == VT_UNKNOWN || array->vt == VT_DISPATCH;
    if (value == nullptr && !byValue)
        return E_INVALIDARG;
    char* element = At(array, index);
    if (byValue)
    {
        // CopyElement reads its source through the address of an element, so the pointer passed as
        // value needs an address of its own.
        void* pointer = value;
        // Copy first: the new value may be the one the slot holds.
        char fresh[sizeof(void*)];
        const HRESULT hr = CopyElement(array->vt, array->cbElements, fresh, &pointer);
        if (FAILED(hr))
            return hr;
        ReleaseElements(array, index, index + 1);
        std::memcpy(element, fresh, sizeof(void*));
        return S_OK;
    }
    if (array->vt == VT_VARIANT)
    {
        VARIANT fresh;
        VariantInit(&fresh);
        const HRESULT hr = VariantCopy(&fresh, static_cast<const VARIANT*>(value));
        if (FAILED(hr))
            return hr;
        ReleaseElements(array, index, index + 1);
        // Moves the copy into the slot together with what it owns, so fresh must not be cleared
        // afterwards.
        std::memcpy(element, &fresh, sizeof(VARIANT));
        return S_OK;
    }
    std::memcpy(element, value, array->cbElements);
    return S_OK;
}

// Hands out a deep copy that the caller has to free, release or clear. What value held before is
// overwritten, not released.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const std::int32_t* indices, void* value)
{
    if (array == nullptr || indices == nullptr || value == nullptr)
        return E_INVALIDARG;
    std::uint32_t index = 0;
    if (!IndexOf(array, indices, index))
        return DISP_E_BADINDEX;
    return CopyElement(array->vt, array->cbElements, value, At(array, index));
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (array == nullptr)
        return E_INVALIDARG;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (array == nullptr)
        return E_INVALIDARG;
    // An unmatched unlock is refused, so that the count cannot run below 0.
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (array == nullptr || data == nullptr)
        return E_INVALIDARG;
    // Counts as a lock: redim and destroy are refused until the matching SafeArrayUnaccessData, so
    // the pointer stays valid. It is null for an array without elements.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

// The bound is inclusive: lower bound 1 with 5 elements gives 5, and an empty array gives one less
// than its lower bound, so 0 gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = static_cast<std::int32_t>(std::int64_t{array->rgsabound[0].lLbound} +
                                       std::int64_t{array->rgsabound[0].cElements} - 1);
    return S_OK;
}

std::uint32_t SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy)
{
    if (copy == nullptr)
        return E_INVALIDARG;
    *copy = nullptr;
    // A null array copies to a null array, which counts as success.
    if (source == nullptr)
        return S_OK;
    // The new array starts with zeroed slots and no locks, however often the source is locked.
    SAFEARRAY* result = SafeArrayCreate(source->vt, 1, source->rgsabound);
    if (result == nullptr)
        return E_OUTOFMEMORY;
    for (std::uint32_t i = 0; i < source->rgsabound[0].cElements; ++i)
    {
        const HRESULT hr =
            CopyElement(source->vt, source->cbElements, At(result, i), At(source, i));
        if (FAILED(hr))
        {
            // Slots not reached yet are still zero, so this releases just the elements copied so
            // far.
            SafeArrayDestroy(result);
            return hr;
        }
    }
    *copy = result;
    return S_OK;
}
