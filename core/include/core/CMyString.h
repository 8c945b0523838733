#pragma once

// CMyString: the system's copy-on-write, reference-counted UTF-16 string.
//
// The value is one pointer: null is the empty string; otherwise it designates one heap block of
// a header {data, length in UTF-16 units, capacity in units with the NUL, refs} followed by the
// characters. Copies share the block; every writer detaches first, so a shared block is never
// changed. Allocation failures throw std::bad_alloc. Not for use across threads.

#include <cstdarg>
#include <cstdint>

class CMyString
{
  public:
    CMyString() noexcept = default;
    CMyString(const char16_t* text);
    // Copies n units of text (which need not be terminated).
    CMyString(const char16_t* text, std::uint32_t n);
    CMyString(const CMyString& other) noexcept;
    CMyString(CMyString&& other) noexcept;
    ~CMyString();

    CMyString& operator=(const CMyString& other) noexcept;
    CMyString& operator=(CMyString&& other) noexcept;
    CMyString& operator=(const char16_t* text);

    // Drops this value's reference to the block (freed when none is left) and becomes empty.
    void Release() noexcept;

    // Replaces the text: in place when the block is unshared and large enough; an empty text
    // releases the block (an unshared block is kept, see Empty). text may point into this string.
    void Assign(const char16_t* text);
    // The same for n units of text.
    void Assign(const char16_t* text, std::uint32_t n);
    // Makes the text empty: an unshared block keeps its memory with length 0, otherwise null.
    void Empty() noexcept;

    // Releases the current block and answers a new unshared empty one for n characters.
    char16_t* AllocBuffer(std::uint32_t n);
    // Moves the text into a new unshared block with room for n characters (at least its length).
    void GrowBuffer(std::uint32_t n);
    // Copy-on-write detach: afterwards the block (one is made when null) is unshared.
    // Answers 1, or 0 when memory fails; never throws.
    int MakeUnique() noexcept;

    // Appends text (which may point into this string). operator+= is the same.
    void Append(const char16_t* text);
    // Appends n units of text.
    void Append(const char16_t* text, std::uint32_t n);
    CMyString& operator+=(const char16_t* text)
    {
        Append(text);
        return *this;
    }
    CMyString& operator+=(const CMyString& other);
    CMyString& operator+=(char16_t unit);

    // A writable unshared buffer of at least n characters (null for negative n). A writer that
    // fills it then calls ReleaseBuffer.
    char16_t* GetBuffer(int n);
    // Sets the length after a write into GetBuffer: n units, or the NUL-terminated length of the
    // buffer when n is negative (limited to the capacity); terminates the text.
    void ReleaseBuffer(int n = -1) noexcept;

    // The number of characters (a surrogate pair counts one); 0 when empty.
    std::uint32_t GetLength() const noexcept;
    // The stored length in UTF-16 units.
    std::uint32_t GetUnitLength() const noexcept;
    // Room in UTF-16 units with the NUL; 0 when null.
    std::uint32_t GetCapacity() const noexcept;
    // Values sharing the block; 0 when null.
    std::uint32_t GetRefs() const noexcept;
    bool IsEmpty() const noexcept { return GetUnitLength() == 0; }
    bool IsNull() const noexcept { return m_block == nullptr; }
    // The text; a static "" when empty. Valid until the string changes.
    const char16_t* GetText() const noexcept;
    operator const char16_t*() const noexcept { return GetText(); }

    // Cut the trailing / leading run of white space (nothing happens when memory fails).
    // U+001C..U+001F are never trimmed and end a run.
    void TrimRight() noexcept;
    void TrimLeft() noexcept;

    // Replaces every occurrence of search by replacement; answers the number replaced
    // (0 for an empty string or an empty search text).
    std::uint32_t Replace(const char16_t* search, const char16_t* replacement);

    // Unit-by-unit comparison: negative, 0 or positive.
    int Compare(const char16_t* text) const noexcept;
    friend bool operator==(const CMyString& a, const CMyString& b) noexcept
    {
        return a.Compare(b.GetText()) == 0;
    }
    friend bool operator==(const CMyString& a, const char16_t* b) noexcept
    {
        return a.Compare(b) == 0;
    }

    // Formatted text from the system's printf-style engine (numbers follow the calling thread's
    // locale). Defined with the text formatter, in its own source file, not in CMyString.cpp.
    void Format(const char16_t* format, ...);
    void FormatV(const char16_t* format, va_list args);

  private:
    struct Block;

    static Block* NewBlock(std::uint32_t n);
    static void FreeBlock(Block* block) noexcept;
    bool PointsInto(const char16_t* text) const noexcept;
    void AppendUnits(const char16_t* text, std::uint32_t n);

    Block* m_block = nullptr;
};
