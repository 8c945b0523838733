#pragma once

// Text pieces and the result objects tokens answer with. Results share pieces by reference; only
// CLngTokenTextIm copies text.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"

#include <cstdint>

class CMyUnknownI;

// One owned text piece: a private copy of the text given, kept in the piece itself when it is
// short (most literals, numbers and names are), else on the heap.
class CLngTokenTextIm : public CLngTokenTextI
{
  public:
    // A copy of the NUL-terminated text (null reads as "").
    explicit CLngTokenTextIm(const char16_t* text);
    // A copy of at most chars characters of text (fewer when a NUL comes first); a surrogate
    // pair is one character.
    CLngTokenTextIm(const char16_t* text, std::uint32_t chars);
    // A copy of exactly units UTF-16 units of text, none of them NUL.
    struct SUnits
    {
        std::uint32_t units;
    };
    CLngTokenTextIm(const char16_t* text, SUnits units);
    CLngTokenTextIm(const CLngTokenTextIm&) = delete;
    CLngTokenTextIm& operator=(const CLngTokenTextIm&) = delete;
    ~CLngTokenTextIm() override;

    const char16_t* GetText() override { return m_text; }
    // The copy, writable until the piece is handed out (FirstUpper changes its first unit).
    char16_t* GetBuffer() noexcept { return m_text; }

  private:
    // Points at m_short or at a heap block.
    char16_t* Copy(const char16_t* text, std::uint32_t units);

    static constexpr std::uint32_t kShortUnits = 24; // with the terminator
    char16_t* m_text;
    char16_t m_short[kShortUnits];
};

// The pieces of a result, in order.
class CLngTokenTextColl
{
  public:
    CLngTokenTextColl() = default;
    CLngTokenTextColl(const CLngTokenTextColl&) = delete;
    CLngTokenTextColl& operator=(const CLngTokenTextColl&) = delete;
    virtual ~CLngTokenTextColl() = default;

    // Appends a shared reference to the piece; throws std::bad_alloc.
    void Add(const CMyUnkPtr<CLngTokenTextI>& text) { m_items.Add(text); }
    // Appends pieces 0 .. count-1 of result. An empty collection's first buffer holds at least
    // room pieces.
    void AddAll(CLngTokenResultI& result, std::uint32_t room = kFirstCapacity);
    std::uint32_t GetCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_items.GetSize());
    }
    CMyUnkPtr<CLngTokenTextI>& operator[](std::uint32_t i) noexcept
    {
        return m_items[static_cast<std::int32_t>(i)];
    }

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    static constexpr std::uint32_t kFirstCapacity = 8;

    CMyArray<CMyUnkPtr<CLngTokenTextI>> m_items;
};

// A result over a collection of pieces.
class CLngTokenResultIm : public CLngTokenResultI
{
  public:
    CLngTokenResultIm(std::uint32_t variable, CMyUnkPtr<CLngTokenTextColl> texts) noexcept;
    ~CLngTokenResultIm() override;

    std::uint32_t IsVariable() override { return m_variable; }
    std::uint32_t GetCount() override;
    void GetItem(std::uint32_t i, CMyUnkPtr<CLngTokenTextI>& text) override;

  private:
    std::uint32_t m_variable;
    CMyUnkPtr<CLngTokenTextColl> m_texts;
};

// A result of at most one piece: one when text is set, none otherwise.
class CLngTokenResultSimple : public CLngTokenResultI
{
  public:
    CLngTokenResultSimple(CMyUnkPtr<CLngTokenTextI> text, std::uint32_t variable) noexcept;
    ~CLngTokenResultSimple() override;

    std::uint32_t IsVariable() override { return m_variable; }
    std::uint32_t GetCount() override { return m_text ? 1u : 0u; }
    // The piece, whatever i is.
    void GetItem(std::uint32_t i, CMyUnkPtr<CLngTokenTextI>& text) override { text = m_text; }

  private:
    CMyUnkPtr<CLngTokenTextI> m_text;
    std::uint32_t m_variable;
};

// Another result's pieces under a flag of its own.
class CLngTokenResultWrap : public CLngTokenResultI
{
  public:
    CLngTokenResultWrap(std::uint32_t variable, CMyUnkPtr<CLngTokenResultI> wrapped) noexcept;
    ~CLngTokenResultWrap() override;

    std::uint32_t IsVariable() override { return m_variable; }
    std::uint32_t GetCount() override { return m_wrapped->GetCount(); }
    void GetItem(std::uint32_t i, CMyUnkPtr<CLngTokenTextI>& text) override
    {
        m_wrapped->GetItem(i, text);
    }

  private:
    std::uint32_t m_variable;
    CMyUnkPtr<CLngTokenResultI> m_wrapped;
};
