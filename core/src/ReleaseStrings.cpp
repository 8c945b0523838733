/*
 * Calls Release on each string of a plain array, or of a CMyArray whose items are then destroyed.
 */
#include "core/ReleaseStrings.h"

void ReleaseStrings(CMyString* strings, std::uint32_t n) noexcept
{
    for (std::uint32_t i = 0; i < n; ++i)
        strings[i].Release();
}

void ReleaseStrings(CMyArray<CMyString>& strings) noexcept
{
    ReleaseStrings(strings.GetData(), static_cast<std::uint32_t>(strings.GetSize()));
    strings.DestroyItems();
}
