// BSTR and COM task memory.
//
// A BSTR points just past a 32-bit byte length; the text is followed by a NUL that the length
// does not count. Its block comes from operator new and goes back with its size, which the length
// gives, so that a program's operator new that keeps small blocks by size serves BSTRs too.

#include "platform/com/Automation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

std::uint32_t* Header(BSTR text)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

std::size_t BlockBytes(std::uint64_t textBytes)
{
    return static_cast<std::size_t>(kPrefix + textBytes + sizeof(OLECHAR));
}

// A new BSTR of length units; the text is copied from source when given, else zeroed.
BSTR Allocate(const OLECHAR* source, std::uint32_t length)
{
    const std::uint64_t bytes = std::uint64_t{length} * sizeof(OLECHAR);
    if (bytes > 0xFFFFFFF0u)
        return nullptr;
    char* block = static_cast<char*>(::operator new(BlockBytes(bytes), std::nothrow));
    if (block == nullptr)
        return nullptr;
    const auto byteLength = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &byteLength, kPrefix);
    BSTR text = reinterpret_cast<BSTR>(block + kPrefix);
    if (source != nullptr)
        std::memcpy(text, source, bytes);
    else
        std::memset(text, 0, bytes);
    text[length] = 0;
    return text;
}

std::uint32_t Length(const OLECHAR* text)
{
    std::uint32_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}
} // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (text == nullptr)
        return nullptr;
    return Allocate(text, Length(text));
}

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length) { return Allocate(text, length); }

void SysFreeString(BSTR text)
{
    if (text == nullptr)
        return;
#if defined(__cpp_sized_deallocation)
    ::operator delete(Header(text), BlockBytes(*Header(text)));
#else
    ::operator delete(Header(text));
#endif
}

std::uint32_t SysStringLen(BSTR text)
{
    return text == nullptr ? 0 : *Header(text) / sizeof(OLECHAR);
}

std::uint32_t SysStringByteLen(BSTR text) { return text == nullptr ? 0 : *Header(text); }

int SysReAllocString(BSTR* slot, const OLECHAR* text)
{
    if (slot == nullptr)
        return 0;
    if (text == nullptr)
    {
        SysFreeString(*slot);
        *slot = nullptr;
        return 1;
    }
    return SysReAllocStringLen(slot, text, Length(text));
}

int SysReAllocStringLen(BSTR* slot, const OLECHAR* text, std::uint32_t length)
{
    if (slot == nullptr)
        return 0;
    // text may point into the old string: copy before freeing it.
    BSTR fresh = Allocate(text, length);
    if (fresh == nullptr)
        return 0;
    SysFreeString(*slot);
    *slot = fresh;
    return 1;
}

void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void CoTaskMemFree(void* block) { std::free(block); }
