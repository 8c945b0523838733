#pragma once

// IUnknown and the one way every interface, ours or the host's, carries its IID:
//
//   struct IFoo : IUnknown
//   {
//       ROVADEL_INTERFACE(IFoo, "01234567-89AB-CDEF-0123-456789ABCDEF");
//       virtual HRESULT Bar() = 0;
//   };
//
// IidOf<IFoo>() (or __uuidof(IFoo)) answers it; an interface that forgets the declaration does not
// compile there instead of silently answering its base's IID.

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <type_traits>

using ULONG = std::uint32_t;

// An IID is compared by value, never by address: each library and program keeps its own copy, so
// that the loader does not look the constant up in every library that uses it at each start.
#define ROVADEL_INTERFACE(Self, text)                                                              \
    [[gnu::visibility("hidden")]] static constexpr ::IID kIid = ::rovadel::com::ParseGuid(text);   \
    using IidOwner = Self

template <class T> constexpr const IID& IidOf()
{
    static_assert(std::is_same_v<typename T::IidOwner, T>,
                  "the interface declares no IID of its own (ROVADEL_INTERFACE)");
    return T::kIid;
}

#define __uuidof(T) (::IidOf<std::remove_cv_t<std::remove_pointer_t<T>>>())

struct IUnknown
{
    ROVADEL_INTERFACE(IUnknown, "00000000-0000-0000-C000-000000000046");

    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    // Objects die through Release, never through a pointer to an interface.
    virtual ~IUnknown() = default;
};

// Type-safe QueryInterface: QueryInterface(p, &out) with out an I*.
template <class I> HRESULT QueryInterfaceAs(IUnknown* from, I** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (from == nullptr)
        return E_POINTER;
    return from->QueryInterface(IidOf<I>(), reinterpret_cast<void**>(out));
}
