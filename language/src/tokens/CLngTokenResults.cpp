/*
 * Implements text pieces and the results that carry them. A piece copies its text once, into its
 * own short buffer or a heap block, and from then on collections and results pass it along by
 * reference. Results draw their pieces from a collection, a single pointer or another result, and
 * each has its own variable flag, so a wrapper can change the flag without touching the pieces.
 */
#include "tokens/CLngTokenResults.h"

#include "com/Unknown.h"
#include "core/Utf16Text.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{

// The units of at most chars characters of text.
std::uint32_t UnitsOfChars(const char16_t* text, std::uint32_t chars)
{
    // Characters and units differ where there are surrogate pairs: for one pair followed by "a",
    // chars = 2 gives 3 units.
    const char16_t* end = text;
    for (std::uint32_t i = 0; i < chars && *end != 0; ++i)
        end = Utf16NextChar(end);
    return static_cast<std::uint32_t>(end - text);
}

} // namespace

// Runs while m_text is being initialised, before m_short's turn comes. m_short must therefore have
// no initialiser of its own, which would overwrite the copy just made.
char16_t* CLngTokenTextIm::Copy(const char16_t* text, std::uint32_t units)
{
    char16_t* copy = m_short;
    // The terminator counts: 23 units still fit into m_short, 24 go to the heap.
    if (units + 1 > kShortUnits)
        copy = static_cast<char16_t*>(
            rovadel::com::AllocOrThrow((static_cast<std::size_t>(units) + 1) * sizeof(char16_t)));
    if (units != 0)
        std::memcpy(copy, text, units * sizeof(char16_t));
    copy[units] = 0;
    return copy;
}

CLngTokenTextIm::CLngTokenTextIm(const char16_t* text)
    : m_text(Copy(text != nullptr ? text : u"", WideTextLength(text)))
{
}

CLngTokenTextIm::CLngTokenTextIm(const char16_t* text, std::uint32_t chars)
    : m_text(Copy(text != nullptr ? text : u"", UnitsOfChars(text != nullptr ? text : u"", chars)))
{
}

CLngTokenTextIm::CLngTokenTextIm(const char16_t* text, SUnits units)
    : m_text(Copy(text, units.units))
{
}

CLngTokenTextIm::~CLngTokenTextIm()
{
    // Comparing the pointers is the only record of where the text lives; m_short must not reach
    // free.
    if (m_text != m_short)
        std::free(m_text);
}

void CLngTokenTextColl::AddAll(CLngTokenResultI& result, std::uint32_t room)
{
    const std::uint32_t count = result.GetCount();
    if (count == 0)
        return;
    const std::int32_t first = m_items.GetSize();
    const auto size = static_cast<std::int32_t>(static_cast<std::uint32_t>(first) + count);
    // A text takes a few results of a few pieces each: its first buffer holds several, so that
    // it seldom grows again.
    if (m_items.GetCapacity() == 0 && static_cast<std::uint32_t>(size) < room)
        m_items.SetSize(static_cast<std::int32_t>(room));
    // For 3 pieces into a new collection with room 8, the size goes to 8 and then back to 3; the
    // first call is made only for the buffer.
    m_items.SetSize(size);
    try
    {
        for (std::uint32_t i = 0; i < count; ++i)
            result.GetItem(i, m_items[first + static_cast<std::int32_t>(i)]);
    }
    catch (...)
    {
        // Takes back the slots not yet filled, so a failed call leaves the collection with the
        // pieces it had.
        m_items.SetSize(first);
        throw;
    }
}

CLngTokenResultIm::CLngTokenResultIm(std::uint32_t variable,
                                     CMyUnkPtr<CLngTokenTextColl> texts) noexcept
    : m_variable(variable), m_texts(std::move(texts))
{
}

CLngTokenResultIm::~CLngTokenResultIm() = default;

std::uint32_t CLngTokenResultIm::GetCount() { return m_texts ? m_texts->GetCount() : 0; }

void CLngTokenResultIm::GetItem(std::uint32_t i, CMyUnkPtr<CLngTokenTextI>& text)
{
    // i must be below GetCount, which also means m_texts is set: a result without a collection has
    // count 0 and so no valid i.
    text = (*m_texts)[i];
}

CLngTokenResultSimple::CLngTokenResultSimple(CMyUnkPtr<CLngTokenTextI> text,
                                             std::uint32_t variable) noexcept
    : m_text(std::move(text)), m_variable(variable)
{
}

CLngTokenResultSimple::~CLngTokenResultSimple() = default;

CLngTokenResultWrap::CLngTokenResultWrap(std::uint32_t variable,
                                         CMyUnkPtr<CLngTokenResultI> wrapped) noexcept
    : m_variable(variable), m_wrapped(std::move(wrapped))
{
}

CLngTokenResultWrap::~CLngTokenResultWrap() = default;
