#pragma once

// Writers of out-parameters: a plain value, and a new BSTR copy of a text.

#include "platform/com/Automation.h"

#include <cstdint>
#include <string_view>

namespace rovadel::com
{
// Writes value into *out; E_POINTER for null out.
template <class T> HRESULT PutOut(T* out, T value)
{
    if (out == nullptr)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// Writes a new BSTR copy of text into *out: E_POINTER for null out, E_OUTOFMEMORY (and null) when
// the copy fails.
inline HRESULT PutText(BSTR* out, std::u16string_view text) noexcept
{
    if (out == nullptr)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}
} // namespace rovadel::com
