/*
 * Defines the signed status that calls return: the top bit alone separates failure from success,
 * and codes are compared by value only to tell particular outcomes apart.
 */
#pragma once

// HRESULT: a 32-bit signed status with the standard Windows values.

#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT MakeHResult(std::uint32_t value)
{
    // The codes are written unsigned because they exceed the signed range; the cast keeps the
    // bits, so 0x80004005 becomes -2147467259.
    return static_cast<HRESULT>(value);
}

inline constexpr bool SUCCEEDED(HRESULT hr)
{
    // S_FALSE (1) passes too, so a caller that must tell it from S_OK has to compare the value.
    return hr >= 0;
}

inline constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeHResult(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
// In the 0x8007 codes the low 16 bits carry a Win32 error number: here 5, access denied.
inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3u);
inline constexpr HRESULT SELFREG_E_CLASS = MakeHResult(0x80040201u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005u);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000Bu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHResult(0x8002000Du);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008u);
