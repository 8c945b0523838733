#pragma once

// The one boundary every public method runs its body in: nothing escapes as an exception.
//
//   HRESULT Thing::Method(BSTR* out)
//   {
//       return rovadel::com::RunAtBoundary([&] { ...; return S_OK; });
//   }
//
// std::bad_alloc becomes E_OUTOFMEMORY, a thrown HRESULT (a 32-bit signed integer) is answered
// unchanged, anything else becomes E_FAIL.

#include "platform/com/HResult.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace rovadel::com
{
// The HRESULT of the exception being handled; call it only inside a catch block.
inline HRESULT HResultFromCurrentException() noexcept
{
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    catch (HRESULT hr)
    {
        return hr;
    }
    catch (std::uint32_t hr)
    {
        // A code written as an unsigned literal (0x80045029u) is the same HRESULT.
        return static_cast<HRESULT>(hr);
    }
    catch (long hr)
    {
        // A code written as a long literal (0x80045029L): the same when it fits in 32 bits.
        return hr >= -2147483648L && hr <= 4294967295L
                   ? static_cast<HRESULT>(static_cast<std::uint32_t>(hr))
                   : E_FAIL;
    }
    catch (...)
    {
        return E_FAIL;
    }
}

// Runs body and answers what it answers (S_OK for a body without result); on a thrown failure
// calls onFailure(hr) with the HRESULT of what was thrown and answers what it answers (the place
// to set error information). onFailure must not throw.
template <class Body, class OnFailure>
HRESULT RunAtBoundary(Body&& body, OnFailure&& onFailure) noexcept
{
    HRESULT hr = S_OK;
    try
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>)
        {
            body();
            return S_OK;
        }
        else
        {
            return static_cast<HRESULT>(body());
        }
    }
    catch (...)
    {
        hr = HResultFromCurrentException();
    }
    return onFailure(hr);
}

// Runs body and answers what it answers (S_OK for a body without result), or the HRESULT of what
// it throws.
template <class Body> HRESULT RunAtBoundary(Body&& body) noexcept
{
    return RunAtBoundary(std::forward<Body>(body), [](HRESULT hr) noexcept { return hr; });
}
} // namespace rovadel::com
