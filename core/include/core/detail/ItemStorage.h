#pragma once

// Raw item storage shared by the containers: malloc'd buffers of T, construction of new items
// (value-initialised: zeroed, then their default member initialisers) and relocation of items into
// a new buffer.
//
// Relocation moves items properly (move construction, or copy when a move could throw, then
// destruction of the source), so the containers are sound for any item type; trivially copyable
// items are copied in one block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace rovadel::core::detail
{

// A buffer for count items (count > 0); std::bad_alloc when it cannot be had.
template <class T> T* AllocateItems(std::size_t count)
{
    if (count > SIZE_MAX / sizeof(T))
        throw std::bad_alloc();
    void* p = std::malloc(count * sizeof(T));
    if (p == nullptr)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

template <class T> void FreeItems(T* items) noexcept { std::free(items); }

template <class T> void DestroyRange(T* items, std::size_t count) noexcept
{
    if constexpr (!std::is_trivially_destructible_v<T>)
        for (std::size_t i = 0; i < count; ++i)
            items[i].~T();
}

// Value-initialises each new item: an item type without a user-provided default constructor is
// zeroed and then gets its default member initialisers (for instance an index of -1). An item type
// with a user-provided constructor must initialise every field itself; zeroing its storage first
// would not count, as its lifetime starts only with the constructor.
template <class T> void ConstructDefault(T* items, std::size_t count)
{
    if constexpr (std::is_trivially_default_constructible_v<T>)
    {
        std::memset(static_cast<void*>(items), 0, count * sizeof(T));
    }
    else
    {
        std::size_t i = 0;
        try
        {
            for (; i < count; ++i)
                ::new (static_cast<void*>(items + i)) T();
        }
        catch (...)
        {
            DestroyRange(items, i);
            throw;
        }
    }
}

// Moves count items from source into the raw buffer target and destroys the sources. When a copy
// throws, target is left without items and source unchanged.
template <class T> void RelocateItems(T* target, T* source, std::size_t count)
{
    if (count == 0)
        return;
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        std::memcpy(static_cast<void*>(target), static_cast<const void*>(source),
                    count * sizeof(T));
    }
    else
    {
        std::size_t i = 0;
        try
        {
            for (; i < count; ++i)
                ::new (static_cast<void*>(target + i)) T(std::move_if_noexcept(source[i]));
        }
        catch (...)
        {
            DestroyRange(target, i);
            throw;
        }
        DestroyRange(source, count);
    }
}

// A new buffer holding copies of the count items at source (count > 0). When a copy throws,
// nothing is left allocated.
template <class T> T* CopyItems(const T* source, std::size_t count)
{
    T* data = AllocateItems<T>(count);
    std::size_t i = 0;
    try
    {
        for (; i < count; ++i)
            ::new (static_cast<void*>(data + i)) T(source[i]);
    }
    catch (...)
    {
        DestroyRange(data, i);
        FreeItems(data);
        throw;
    }
    return data;
}

} // namespace rovadel::core::detail
