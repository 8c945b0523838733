/*
 * Keeps UTF-16 text in reference-counted blocks: copying a string shares its block, and a change
 * to shared text goes to a block of the string's own. A string without a block is empty. Changes
 * reuse an unshared block that has room, or fill a new block before letting go of the old one, so
 * a failed allocation leaves the text as it was. Raw writing goes through GetBuffer or AllocBuffer
 * and ends with ReleaseBuffer, which sets the length again. Lengths are kept in UTF-16 units, and
 * capacities include the closing NUL.
 */
#include "core/CMyString.h"

#include "core/ObjectBlocks.h"
#include "core/Utf16Text.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <unicode/uchar.h>

// Header of a single allocation; the units follow directly behind it, and data points at them.
struct CMyString::Block
{
    char16_t* data;
    std::uint32_t length;
    // Units allocated, closing NUL included. FreeBlock works out the allocation's size from it, so
    // it must not change while the block lives.
    std::uint32_t capacity;
    // Number of strings that hold the block. It is a plain integer, so strings sharing a block
    // must not be copied or released on two threads at once.
    std::uint32_t refs;
};

namespace
{

constexpr std::uint64_t kMaxCapacity = 0x7ffffffe;

// Room for a request of n characters: twice the request while that stays below 0x7fffffff,
// else exactly the request and its NUL.
std::uint64_t CapacityFor(std::uint64_t n)
{
    // Worked out in 64 bits so that it cannot wrap. A request of 5 gives 12 units; 0x3ffffffe is
    // the last request that is doubled, giving 0x7ffffffe.
    const std::uint64_t doubled = 2 * n + 2;
    return doubled < 0x7fffffff ? doubled : n + 1;
}

void CopyUnits(char16_t* target, const char16_t* source, std::uint32_t n) noexcept
{
    // An empty copy may come with a null source, which memmove must not be given. Source and
    // target may overlap, as they do in TrimLeft and Replace.
    if (n != 0)
        std::memmove(target, source, std::size_t{n} * sizeof(char16_t));
}

// Trimmed white space: ICU space or white space by the first unit, except the information
// separators U+001C..U+001F.
bool IsTrimmedSpace(char16_t c) noexcept
{
    // Both ICU tests below take these separators for space, so the exception has to come first.
    if (c >= 0x1C && c <= 0x1F)
        return false;
    return u_isspace(c) || u_isWhitespace(c);
}

const char16_t kEmptyText[1] = {0};

} // namespace

// Returns an empty, terminated block with one owner and room for at least n units and a NUL. The
// largest n that passes is 0x7ffffffd, which needs exactly kMaxCapacity units.
CMyString::Block* CMyString::NewBlock(std::uint32_t n)
{
    const std::uint64_t capacity = CapacityFor(n);
    if (capacity > kMaxCapacity)
        throw std::bad_alloc();
    // From the thread's kept blocks, as counted objects' are: most texts are short, and a
    // directions run makes and frees thousands of them.
    auto* block = static_cast<Block*>(
        rovadel::core::TakeObjectBlock(sizeof(Block) + std::size_t{capacity} * sizeof(char16_t)));
    block->data = reinterpret_cast<char16_t*>(block + 1);
    block->length = 0;
    block->capacity = static_cast<std::uint32_t>(capacity);
    block->refs = 1;
    block->data[0] = 0;
    return block;
}

void CMyString::FreeBlock(Block* block) noexcept
{
    rovadel::core::GiveObjectBlock(block,
                                   sizeof(Block) + std::size_t{block->capacity} * sizeof(char16_t));
}

CMyString::CMyString(const char16_t* text) { Assign(text); }

CMyString::CMyString(const char16_t* text, std::uint32_t n) { Assign(text, n); }

CMyString::CMyString(const CMyString& other) noexcept : m_block(other.m_block)
{
    if (m_block != nullptr)
        ++m_block->refs;
}

CMyString::CMyString(CMyString&& other) noexcept : m_block(other.m_block)
{
    other.m_block = nullptr;
}

CMyString::~CMyString() { Release(); }

CMyString& CMyString::operator=(const CMyString& other) noexcept
{
    // Strings that already share a block, or both have none, need no change of count.
    if (this == &other || m_block == other.m_block)
        return *this;
    if (other.m_block == nullptr)
    {
        // Empty keeps an unshared block, so this string's room survives the assignment of an empty
        // one.
        Empty();
        return *this;
    }
    ++other.m_block->refs;
    Release();
    m_block = other.m_block;
    return *this;
}

CMyString& CMyString::operator=(CMyString&& other) noexcept
{
    // Without this check a self-move would release the text and then take back a null block.
    if (this != &other)
    {
        Release();
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

CMyString& CMyString::operator=(const char16_t* text)
{
    Assign(text);
    return *this;
}

// Gives up this string's share and leaves it without a block; the last owner frees the block.
void CMyString::Release() noexcept
{
    Block* const block = m_block;
    m_block = nullptr;
    if (block != nullptr && --block->refs == 0)
        FreeBlock(block);
}

// Tells whether text lies anywhere in the block's room, not just within the current length. The
// std comparison objects give a total order even for pointers into unrelated arrays, where the
// built-in operators do not.
bool CMyString::PointsInto(const char16_t* text) const noexcept
{
    if (m_block == nullptr || text == nullptr)
        return false;
    const char16_t* first = m_block->data;
    return std::less_equal<>()(first, text) && std::less<>()(text, first + m_block->capacity);
}

void CMyString::Assign(const char16_t* text) { Assign(text, WideTextLength(text)); }

void CMyString::Assign(const char16_t* text, std::uint32_t n)
{
    // Only an unshared block may be overwritten. The room needed is n + 1, summed in 64 bits so
    // that the largest n does not wrap to 0. The text may come from this same block, since
    // CopyUnits allows overlap.
    if (m_block != nullptr && m_block->refs == 1 && m_block->capacity >= std::uint64_t{n} + 1)
    {
        CopyUnits(m_block->data, text, n);
        m_block->data[n] = 0;
        m_block->length = n;
        return;
    }
    // Reached with no block or a shared one: empty text needs no block at all.
    if (n == 0)
    {
        Release();
        return;
    }
    // The new block is filled before the old one is released: text may lie in the old block.
    Block* const block = NewBlock(n);
    CopyUnits(block->data, text, n);
    block->data[n] = 0;
    block->length = n;
    Release();
    m_block = block;
}

// An unshared block is kept for reuse; a shared one is left untouched to its other owners.
void CMyString::Empty() noexcept
{
    if (m_block != nullptr && m_block->refs == 1)
    {
        m_block->length = 0;
        m_block->data[0] = 0;
    }
    else
        Release();
}

// Drops the old text and returns unshared room for n units and a NUL. The length stays 0 until
// ReleaseBuffer sets it, so units written before that do not yet count as text.
char16_t* CMyString::AllocBuffer(std::uint32_t n)
{
    Block* const block = NewBlock(n);
    Release();
    m_block = block;
    return block->data;
}

// Moves the text to a new unshared block with room for n units. A smaller n never cuts the text,
// because the current length is the least that is asked for.
void CMyString::GrowBuffer(std::uint32_t n)
{
    const std::uint32_t length = GetUnitLength();
    Block* const block = NewBlock(n > length ? n : length);
    if (m_block != nullptr)
        CopyUnits(block->data, m_block->data, length);
    block->data[length] = 0;
    block->length = length;
    Release();
    m_block = block;
}

// Makes the block safe to write through this string: returns 1 when it has a block of its own, 0
// when memory ran out, with the text unchanged. Callers must fetch m_block->data again afterwards,
// as the block may be another one.
int CMyString::MakeUnique() noexcept
{
    if (m_block == nullptr)
    {
        try
        {
            m_block = NewBlock(0);
        }
        catch (const std::bad_alloc&)
        {
            return 0;
        }
        return 1;
    }
    if (m_block->refs < 2)
        return 1;
    Block* block = nullptr;
    try
    {
        // Takes the same capacity as the shared block rather than a newly computed one, so room
        // that a caller checked before the call is still there after it.
        block = static_cast<Block*>(rovadel::core::TakeObjectBlock(
            sizeof(Block) + std::size_t{m_block->capacity} * sizeof(char16_t)));
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    block->data = reinterpret_cast<char16_t*>(block + 1);
    block->capacity = m_block->capacity;
    block->length = m_block->length;
    block->refs = 1;
    CopyUnits(block->data, m_block->data, m_block->length);
    block->data[block->length] = 0;
    // The count was at least 2, so the old block keeps an owner and needs no freeing here.
    --m_block->refs;
    m_block = block;
    return 1;
}

void CMyString::Append(const char16_t* text) { Append(text, WideTextLength(text)); }

// Adds n units, which may lie in this string's own block. A string newly made from 3 units has
// capacity 8: appending 4 more needs 8 and stays in place, while appending 5 needs 9 and moves to
// a new block of 18.
void CMyString::Append(const char16_t* text, std::uint32_t n)
{
    if (IsEmpty())
    {
        Assign(text, n);
        return;
    }
    if (n == 0)
        return;
    const std::uint32_t length = m_block->length;
    const std::uint64_t total = std::uint64_t{length} + n;
    if (total > kMaxCapacity)
        throw std::bad_alloc();
    const auto m = static_cast<std::uint32_t>(total);
    if (m_block->capacity >= total + 1)
    {
        // A shared block stays alive with its other owners, so text may still be read from it.
        if (!MakeUnique())
            throw std::bad_alloc();
        CopyUnits(m_block->data + length, text, n);
    }
    else
    {
        // Grow and append in one step: the old block, where text may lie, is released last.
        Block* const block = NewBlock(m);
        CopyUnits(block->data, m_block->data, length);
        CopyUnits(block->data + length, text, n);
        Release();
        m_block = block;
    }
    m_block->data[m] = 0;
    m_block->length = m;
}

CMyString& CMyString::operator+=(const CMyString& other)
{
    // Adding a string to itself works, since Append gets the length by value before anything
    // changes.
    if (other.m_block != nullptr)
        Append(other.m_block->data, other.m_block->length);
    return *this;
}

CMyString& CMyString::operator+=(char16_t unit)
{
    Append(&unit, 1);
    return *this;
}

// Returns writable, unshared room for n units and a NUL with the current text still in it, or null
// for a negative n. Call ReleaseBuffer after writing and before the string is copied.
char16_t* CMyString::GetBuffer(int n)
{
    if (n < 0)
        return nullptr;
    if (m_block != nullptr && m_block->capacity >= static_cast<std::uint64_t>(n) + 1)
    {
        if (!MakeUnique())
            throw std::bad_alloc();
    }
    else
        GrowBuffer(static_cast<std::uint32_t>(n));
    return m_block->data;
}

// Ends raw writing: a negative n takes the length from the first NUL, any other n is the length
// itself. Both stop at the capacity less one, so the NUL fits: with capacity 12, an n of 20 gives
// length 11. It writes without unsharing the block.
void CMyString::ReleaseBuffer(int n) noexcept
{
    if (m_block == nullptr)
        return;
    const std::uint32_t room = m_block->capacity - 1;
    std::uint32_t length = 0;
    if (n < 0)
    {
        while (length < room && m_block->data[length] != 0)
            ++length;
    }
    else
        length = static_cast<std::uint32_t>(n) < room ? static_cast<std::uint32_t>(n) : room;
    m_block->length = length;
    m_block->data[length] = 0;
}

// Counts characters rather than units, by stepping over as many units as Utf16CharUnits reports.
// It walks the whole text on each call; GetUnitLength only reads the stored number.
std::uint32_t CMyString::GetLength() const noexcept
{
    if (m_block == nullptr)
        return 0;
    const char16_t* data = m_block->data;
    const std::uint32_t units = m_block->length;
    std::uint32_t count = 0;
    // The last unit counts as one step without asking, so nothing is read beyond the text as the
    // second half of a pair.
    for (std::uint32_t i = 0; i < units; ++count)
        i += (i + 1 < units) ? Utf16CharUnits(data + i) : 1;
    return count;
}

std::uint32_t CMyString::GetUnitLength() const noexcept
{
    return m_block != nullptr ? m_block->length : 0;
}

std::uint32_t CMyString::GetCapacity() const noexcept
{
    return m_block != nullptr ? m_block->capacity : 0;
}

std::uint32_t CMyString::GetRefs() const noexcept { return m_block != nullptr ? m_block->refs : 0; }

// Never returns null. The pointer must not be kept across a change to the string, which may free
// or replace the block.
const char16_t* CMyString::GetText() const noexcept
{
    if (m_block == nullptr || m_block->length == 0)
        return kEmptyText;
    return m_block->data;
}

void CMyString::TrimRight() noexcept
{
    // Without memory for a block of its own the string stays untrimmed, as this method cannot
    // throw.
    if (IsEmpty() || !MakeUnique())
        return;
    std::uint32_t end = m_block->length;
    while (end > 0 && IsTrimmedSpace(m_block->data[end - 1]))
        --end;
    m_block->length = end;
    m_block->data[end] = 0;
}

void CMyString::TrimLeft() noexcept
{
    if (IsEmpty() || !MakeUnique())
        return;
    const std::uint32_t length = m_block->length;
    std::uint32_t start = 0;
    while (start < length && IsTrimmedSpace(m_block->data[start]))
        ++start;
    if (start == 0)
        return;
    // Moves the rest to the front of the same block: two spaces before "ab" give start 2, and 2
    // units move down.
    CopyUnits(m_block->data, m_block->data + start, length - start);
    m_block->length = length - start;
    m_block->data[m_block->length] = 0;
}

// Replaces matches from left to right without overlap and returns their number: "aa" is found once
// in "aaa". Text put in is not searched again. The count comes first, so a search without a match
// neither copies a shared block nor allocates.
std::uint32_t CMyString::Replace(const char16_t* search, const char16_t* replacement)
{
    const std::uint32_t searchLength = WideTextLength(search);
    if (IsEmpty() || searchLength == 0)
        return 0;
    const auto matchesAt =
        [&](const char16_t* data, std::uint32_t length, std::uint32_t at, const char16_t* what)
    {
        // The caller keeps at below length, so the subtraction cannot wrap, and memcmp stays
        // within the text.
        return length - at >= searchLength &&
               std::memcmp(data + at, what, std::size_t{searchLength} * sizeof(char16_t)) == 0;
    };

    std::uint32_t count = 0;
    {
        const char16_t* data = m_block->data;
        const std::uint32_t length = m_block->length;
        for (std::uint32_t i = 0; i < length;)
        {
            if (matchesAt(data, length, i, search))
            {
                ++count;
                i += searchLength;
            }
            else
                ++i;
        }
    }
    if (count == 0)
        return 0;

    // Search and replacement texts that lie in this string are copied before it is changed.
    CMyString searchCopy;
    CMyString replacementCopy;
    if (PointsInto(search))
    {
        searchCopy.Assign(search, searchLength);
        search = searchCopy.GetText();
    }
    if (PointsInto(replacement))
    {
        replacementCopy.Assign(replacement);
        replacement = replacementCopy.GetText();
    }
    const std::uint32_t replacementLength = WideTextLength(replacement);

    if (!MakeUnique())
        throw std::bad_alloc();
    // Signed 64-bit arithmetic, since a shorter replacement makes the difference negative.
    // Replacing "-" by "--" in "a-b-c" gives 5 + (2 - 1) * 2 = 7.
    const std::int64_t newLength =
        static_cast<std::int64_t>(m_block->length) +
        (static_cast<std::int64_t>(replacementLength) - searchLength) * count;
    if (newLength > static_cast<std::int64_t>(kMaxCapacity) - 1)
        throw std::bad_alloc();
    // All room is made before the rewriting, so data stays valid through the loop below.
    if (m_block->capacity < static_cast<std::uint64_t>(newLength) + 1)
        GrowBuffer(static_cast<std::uint32_t>(newLength));

    char16_t* data = m_block->data;
    std::uint32_t length = m_block->length;
    for (std::uint32_t i = 0; i < length;)
    {
        if (!matchesAt(data, length, i, search))
        {
            ++i;
            continue;
        }
        const std::uint32_t tail = i + searchLength;
        // The tail moves first; writing a longer replacement before that would overwrite units
        // still to be searched.
        CopyUnits(data + i + replacementLength, data + tail, length - tail);
        CopyUnits(data + i, replacement, replacementLength);
        length = length - searchLength + replacementLength;
        i += replacementLength;
    }
    m_block->length = length;
    data[length] = 0;
    return count;
}

// Orders by unit value, without locale or case rules, and takes null as empty text. For "ab"
// against "abc" the loop finds no difference, and the unit left over in the other text gives -1.
int CMyString::Compare(const char16_t* text) const noexcept
{
    const char16_t* other = text != nullptr ? text : kEmptyText;
    const char16_t* mine = GetText();
    const std::uint32_t length = GetUnitLength();
    for (std::uint32_t i = 0; i < length; ++i)
    {
        if (other[i] == 0)
            return 1; // the other text ends first (this one may hold a NUL unit here)
        if (other[i] != mine[i])
            return mine[i] < other[i] ? -1 : 1;
    }
    return other[length] == 0 ? 0 : -1;
}
