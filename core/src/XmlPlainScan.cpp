// The plain scanner: the configuration files as they are written (UTF-8, elements, attributes,
// text, comments and references) read without starting Xerces-C, whose start alone costs more
// than the scan. It checks everything it reads and answers false for anything it does not read
// itself or that is not well-formed, so that Xerces-C then reads the file with its own answers and
// errors: it is stricter than XML, never looser. A change of the tree it makes of any bytes changes
// the version of the tree images (kMagic in XmlTreeImage.cpp), which keep the trees it made.

#include "XmlTreeStore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QXML
{

namespace
{

// Attributes of one element beyond this are left to Xerces-C (their repeat check is quadratic).
constexpr std::size_t kMostAttributes = 64;

// The UTF-16 units of a text, gathered (across the comments inside it) before the store keeps
// them: grown as they come, never filled ahead.
class CUnits
{
  public:
    void clear() noexcept { m_size = 0; }
    bool empty() const noexcept { return m_size == 0; }
    std::size_t size() const noexcept { return m_size; }
    const char16_t* data() const noexcept { return m_units.get(); }
    // Room for n more units after the end, not yet counted in the size: SetEnd counts them.
    char16_t* Reserve(std::size_t n)
    {
        if (m_capacity - m_size < n)
        {
            const std::size_t capacity = std::max(m_size + n, 2 * m_capacity + 256);
            auto units = std::make_unique_for_overwrite<char16_t[]>(capacity);
            if (m_size != 0)
                std::memcpy(units.get(), m_units.get(), m_size * sizeof(char16_t));
            m_units = std::move(units);
            m_capacity = capacity;
        }
        return m_units.get() + m_size;
    }
    void SetEnd(const char16_t* end) noexcept
    {
        m_size = static_cast<std::size_t>(end - m_units.get());
    }

  private:
    std::unique_ptr<char16_t[]> m_units;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Writes the bytes [from, to), all ASCII, as UTF-16 units at out; answers the end written. It
// reads and writes nothing beyond them.
char16_t* WidenAscii(const char* from, const char* to, char16_t* out) noexcept
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; to - from >= 16; from += 16, out += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    }
    if (to - from >= 8)
    {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        from += 8;
        out += 8;
    }
#endif
    for (; from != to; ++from)
        *out++ = static_cast<char16_t>(static_cast<unsigned char>(*from));
    return out;
}

// The names of one document, each kept by the store once, found by its bytes: a configuration file
// repeats a few dozen names thousands of times. Equal names are the same kept pointer.
class CNames
{
  public:
    struct SKey
    {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
    };

    // The names of an element's first attributes the last time it was read.
    static constexpr std::size_t kPredicted = 4;

    struct SName
    {
        SKey key;
        const char* bytes = nullptr;
        std::uint32_t length = 0;
        std::uint32_t hash = 0;
        const char16_t* kept = nullptr;
        std::array<SName*, kPredicted> attributes{};
    };

    // The name of the length (at least 1) bytes at bytes, which live as long as the table;
    // readable bytes from bytes may be read.
    SName* Keep(const char* bytes, std::uint32_t length, std::size_t readable, CXmlTreeStore& store)
    {
        // A name is known by its length and its first sixteen bytes, and a longer one by the rest
        // too.
        const SKey key = KeyOf(bytes, length, readable);
        const auto hash = static_cast<std::uint32_t>(
            (key.low * 0x9E3779B97F4A7C15u ^ key.high * 0xC2B2AE3D27D4EB4Fu ^ length) >> 32);
        if (2 * (m_names.size() + 1) > m_slots.size())
            Rehash();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask)
        {
            SName*& slot = m_slots[i];
            if (slot == nullptr)
            {
                char16_t* const kept = store.NewUnits(std::size_t{length} + 1);
                *WidenAscii(bytes, bytes + length, kept) = 0;
                slot = &m_names.emplace_back();
                slot->key = key;
                slot->bytes = bytes;
                slot->length = length;
                slot->hash = hash;
                slot->kept = kept;
                return slot;
            }
            if (slot->key.low == key.low && slot->key.high == key.high && slot->length == length &&
                (length <= 16 || std::equal(bytes + 16, bytes + length, slot->bytes + 16)))
                return slot;
        }
    }

    // Whether the readable bytes at p start with name (of at most sixteen bytes) and a byte that
    // may follow a name in a tag: white space, '/', '>' or '='.
    static bool IsAt(const SName& name, const char* p, std::size_t readable) noexcept
    {
        if (name.length > 16 || readable <= 16)
            return false;
        const SKey key = KeyOf(p, name.length, readable);
        if (key.low != name.key.low || key.high != name.key.high)
            return false;
        const char next = p[name.length];
        return next == ' ' || next == '=' || next == '>' || next == '/' || next == '\n' ||
               next == '\t' || next == '\r';
    }

  private:
    // The first sixteen bytes of the name, zero after its end.
    static SKey KeyOf(const char* bytes, std::uint32_t length, std::size_t readable) noexcept
    {
        SKey key;
        if constexpr (std::endian::native == std::endian::little)
        {
            if (readable >= 16)
            {
                std::memcpy(&key.low, bytes, 8);
                std::memcpy(&key.high, bytes + 8, 8);
                if (length < 8)
                {
                    key.low &= (std::uint64_t{1} << (8 * length)) - 1;
                    key.high = 0;
                }
                else if (length < 16)
                    key.high &= (std::uint64_t{1} << (8 * (length - 8))) - 1;
                return key;
            }
        }
        unsigned char first[16] = {};
        std::memcpy(first, bytes, std::min<std::size_t>(length, 16));
        for (int i = 7; i >= 0; --i)
        {
            key.low = key.low << 8 | first[i];
            key.high = key.high << 8 | first[8 + i];
        }
        return key;
    }

    void Rehash()
    {
        std::vector<SName*> slots(std::max<std::size_t>(64, 2 * m_slots.size()), nullptr);
        const std::size_t mask = slots.size() - 1;
        for (SName* name : m_slots)
        {
            if (name == nullptr)
                continue;
            std::size_t i = name->hash & mask;
            while (slots[i] != nullptr)
                i = (i + 1) & mask;
            slots[i] = name;
        }
        m_slots.swap(slots);
    }

    std::deque<SName> m_names;
    std::vector<SName*> m_slots;
};

// What each byte may be, looked up once per byte in the scanner's loops.
enum : std::uint8_t
{
    kSpaceByte = 1,     // white space
    kNameStartByte = 2, // may start a name
    kNameByte = 4,      // may stand in a name
    kValueByte = 8,     // plain ASCII in an attribute value: neither quote, '<' nor '&'
    kTextByte = 16,     // plain ASCII in text: not '<', '&', ']' or CR
    kCommentByte = 32,  // plain ASCII in a comment: not '-'
};

constexpr std::array<std::uint8_t, 256> MakeByteClasses()
{
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c)
    {
        std::uint8_t k = 0;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            k |= kSpaceByte;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (letter)
            k |= kNameStartByte;
        if (letter || (c >= '0' && c <= '9') || c == '-' || c == '.')
            k |= kNameByte;
        const bool printable = c >= 0x20 && c < 0x7F;
        if (printable && c != '"' && c != '\'' && c != '<' && c != '&')
            k |= kValueByte;
        if ((printable && c != '<' && c != '&' && c != ']') || c == '\n' || c == '\t')
            k |= kTextByte;
        if ((printable && c != '-') || c == '\t' || c == '\n' || c == '\r')
            k |= kCommentByte;
        classes[static_cast<std::size_t>(c)] = k;
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> kByteClasses = MakeByteClasses();

bool Is(char c, std::uint8_t what) noexcept
{
    return (kByteClasses[static_cast<unsigned char>(c)] & what) != 0;
}

bool IsSpace(char c) noexcept { return Is(c, kSpaceByte); }

bool IsNameStart(char c) noexcept { return Is(c, kNameStartByte); }

bool IsNameChar(char c) noexcept { return Is(c, kNameByte); }

// The first byte from p before end that may not stand in a name, or end.
const char* SkipName(const char* p, const char* end) noexcept
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        // From first to first + span, unsigned.
        const auto within = [](__m128i b, char first, char span)
        {
            return _mm_cmpeq_epi8(
                _mm_subs_epu8(_mm_sub_epi8(b, _mm_set1_epi8(first)), _mm_set1_epi8(span)),
                _mm_setzero_si128());
        };
        const __m128i name =
            _mm_or_si128(_mm_or_si128(within(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 25),
                                      within(bytes, '0', 9)),
                         _mm_or_si128(is('_'), _mm_or_si128(is('-'), is('.'))));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(name)) ^ 0xFFFFu; mask != 0)
            return p + std::countr_zero(mask);
    }
#endif
    while (p != end && IsNameChar(*p))
        ++p;
    return p;
}

// The first byte from p before end that is not of What (kValueByte, kTextByte or kCommentByte),
// or end; sixteen bytes at a time where SSE2 is there (every x86-64).
template <std::uint8_t What> const char* SkipRun(const char* p, const char* end) noexcept
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        // Below 0x20 as signed bytes: the controls and every byte from 0x80.
        __m128i stop = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
        if constexpr (What == kValueByte)
            stop = _mm_or_si128(_mm_or_si128(stop, _mm_or_si128(is('"'), is('\''))),
                                _mm_or_si128(is('<'), is('&')));
        else if constexpr (What == kTextByte)
            stop = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(is('\n'), is('\t')), stop),
                                _mm_or_si128(is('<'), _mm_or_si128(is('&'), is(']'))));
        else
        {
            static_assert(What == kCommentByte);
            const __m128i spaces = _mm_or_si128(is('\t'), _mm_or_si128(is('\n'), is('\r')));
            stop = _mm_or_si128(_mm_andnot_si128(spaces, stop), is('-'));
        }
        stop = _mm_or_si128(stop, is('\x7F'));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop)); mask != 0)
            return p + std::countr_zero(mask);
    }
#endif
    while (p != end && Is(*p, What))
        ++p;
    return p;
}

// A character of the plain form: what XML allows, less the controls 0x7F to 0x9F and the
// non-characters, which are left to Xerces-C.
bool IsPlainChar(std::uint32_t c) noexcept
{
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    if (c >= 0x7F && c <= 0x9F)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    if (c >= 0xFDD0 && c <= 0xFDEF)
        return false;
    if ((c & 0xFFFE) == 0xFFFE)
        return false;
    return c <= 0x10FFFF;
}

class CPlainScanner
{
  public:
    CPlainScanner(const char* bytes, std::size_t size, CXmlTreeStore& store)
        : m_p(bytes), m_end(bytes + size), m_store(store)
    {
    }

    bool Scan()
    {
        if (Ahead("\xEF\xBB\xBF"))
            m_p += 3;
        if (Ahead("<?xml") && !Declaration())
            return false;
        m_store.StartDocument();
        if (!Misc())
            return false;
        if (!Element())
            return false;
        return Misc() && m_p == m_end;
    }

  private:
    bool Ahead(const char* text) const noexcept
    {
        const char* p = m_p;
        for (; *text != 0; ++text, ++p)
            if (p == m_end || *p != *text)
                return false;
        return true;
    }

    bool SkipSpaces() noexcept
    {
        const char* const start = m_p;
        while (m_p != m_end && IsSpace(*m_p))
            ++m_p;
        return m_p != start;
    }

    // `<?xml version="1.0"` with an encoding of UTF-8 and a standalone flag, both optional.
    bool Declaration()
    {
        m_p += 5;
        if (!SkipSpaces())
            return false;
        if (!Pseudo("version", {"1.0"}))
            return false;
        bool spaced = SkipSpaces();
        if (spaced && Ahead("encoding"))
        {
            if (!Pseudo("encoding", {"UTF-8", "utf-8"}))
                return false;
            spaced = SkipSpaces();
        }
        if (spaced && Ahead("standalone"))
        {
            if (!Pseudo("standalone", {"yes", "no"}))
                return false;
            SkipSpaces();
        }
        if (!Ahead("?>"))
            return false;
        m_p += 2;
        return true;
    }

    // White space, '=', white space, up to a value's opening quote.
    bool EqualsToQuote() noexcept
    {
        // Most often '=' and the quote at once.
        if (m_end - m_p >= 2 && m_p[0] == '=' && (m_p[1] == '"' || m_p[1] == '\''))
        {
            ++m_p;
            return true;
        }
        SkipSpaces();
        if (m_p == m_end || *m_p != '=')
            return false;
        ++m_p;
        SkipSpaces();
        return m_p != m_end && (*m_p == '"' || *m_p == '\'');
    }

    bool Pseudo(const char* name, std::initializer_list<const char*> values)
    {
        if (!Ahead(name))
            return false;
        m_p += std::char_traits<char>::length(name);
        if (!EqualsToQuote())
            return false;
        const char quote = *m_p++;
        for (const char* value : values)
        {
            const std::size_t length = std::char_traits<char>::length(value);
            if (static_cast<std::size_t>(m_end - m_p) > length &&
                std::char_traits<char>::compare(m_p, value, length) == 0 && m_p[length] == quote)
            {
                m_p += length + 1;
                return true;
            }
        }
        return false;
    }

    // White space and comments, before or after the root element.
    bool Misc()
    {
        for (;;)
        {
            SkipSpaces();
            if (!Ahead("<!--"))
                return true;
            if (!Comment())
                return false;
        }
    }

    // A comment, from its "<!--": no "--" inside, characters checked.
    bool Comment()
    {
        m_p += 4;
        while (m_p != m_end)
        {
            m_p = SkipRun<kCommentByte>(m_p, m_end);
            if (m_p == m_end)
                break;
            if (*m_p == '-' && m_end - m_p >= 2 && m_p[1] == '-')
            {
                if (m_end - m_p < 3 || m_p[2] != '>')
                    return false;
                m_p += 3;
                return true;
            }
            std::uint32_t c = 0;
            if (!Char(c))
                return false;
        }
        return false;
    }

    // One character, decoded from UTF-8 (shortest form only) and checked; CR stays CR.
    bool Char(std::uint32_t& c) noexcept
    {
        const auto byte = [&](std::ptrdiff_t k) { return static_cast<unsigned char>(m_p[k]); };
        const unsigned char first = byte(0);
        std::ptrdiff_t length = 1;
        if (first < 0x80)
            c = first;
        else
        {
            std::uint32_t low = 0;
            if (first >= 0xC2 && first <= 0xDF)
            {
                length = 2;
                c = first & 0x1Fu;
                low = 0x80;
            }
            else if (first >= 0xE0 && first <= 0xEF)
            {
                length = 3;
                c = first & 0x0Fu;
                low = 0x800;
            }
            else if (first >= 0xF0 && first <= 0xF4)
            {
                length = 4;
                c = first & 0x07u;
                low = 0x10000;
            }
            else
                return false;
            if (m_end - m_p < length)
                return false;
            for (std::ptrdiff_t k = 1; k < length; ++k)
            {
                if ((byte(k) & 0xC0u) != 0x80)
                    return false;
                c = (c << 6) | (byte(k) & 0x3Fu);
            }
            if (c < low)
                return false;
        }
        if (!IsPlainChar(c))
            return false;
        m_p += length;
        return true;
    }

    // Writes c at out as one or two units; no character takes more units than its bytes or its
    // reference, so that an output sized by the input's bytes has room.
    static void Append(char16_t*& out, std::uint32_t c) noexcept
    {
        if (c < 0x10000)
            *out++ = static_cast<char16_t>(c);
        else
        {
            c -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }

    // A reference, from its "&": a character reference or one of the predefined entities.
    bool Reference(char16_t*& out)
    {
        ++m_p;
        if (m_p != m_end && *m_p == '#')
        {
            ++m_p;
            const bool hex = m_p != m_end && *m_p == 'x';
            if (hex)
                ++m_p;
            std::uint32_t c = 0;
            int digits = 0;
            for (; m_p != m_end && *m_p != ';'; ++m_p, ++digits)
            {
                const char d = *m_p;
                std::uint32_t value = 0;
                if (d >= '0' && d <= '9')
                    value = static_cast<std::uint32_t>(d - '0');
                else if (hex && d >= 'a' && d <= 'f')
                    value = static_cast<std::uint32_t>(d - 'a' + 10);
                else if (hex && d >= 'A' && d <= 'F')
                    value = static_cast<std::uint32_t>(d - 'A' + 10);
                else
                    return false;
                c = c * (hex ? 16 : 10) + value;
                if (c > 0x10FFFF)
                    return false;
            }
            if (m_p == m_end || digits == 0 || !IsPlainChar(c))
                return false;
            ++m_p;
            Append(out, c);
            return true;
        }
        static constexpr struct
        {
            const char* name;
            char16_t c;
        } kEntities[] = {
            {"lt;", u'<'}, {"gt;", u'>'}, {"amp;", u'&'}, {"apos;", u'\''}, {"quot;", u'"'}};
        for (const auto& entity : kEntities)
        {
            if (Ahead(entity.name))
            {
                m_p += std::char_traits<char>::length(entity.name);
                *out++ = entity.c;
                return true;
            }
        }
        return false;
    }

    // A line end or a tab (CR LF, CR, LF, TAB: one unit of text or value).
    void SkipLineEnd() noexcept
    {
        if (*m_p++ == '\r' && m_p != m_end && *m_p == '\n')
            ++m_p;
    }

    // A reference, or a character that is not plain ASCII, appended to out.
    bool ReferenceOrChar(char16_t*& out)
    {
        if (*m_p == '&')
            return Reference(out);
        std::uint32_t c = 0;
        if (!Char(c))
            return false;
        Append(out, c);
        return true;
    }

    // An ASCII name without a colon, followed by white space, '/', '>' or '='; answers the
    // store's one copy of it. The name most likely here, when there is one, is tried first.
    bool Name(CNames::SName*& name, CNames::SName* likely)
    {
        if (likely != nullptr && CNames::IsAt(*likely, m_p, static_cast<std::size_t>(m_end - m_p)))
        {
            m_p += likely->length;
            name = likely;
            return true;
        }
        return AnyName(name);
    }

    // Name without a likely name, out of the way of the likely one.
    [[gnu::noinline]] bool AnyName(CNames::SName*& name)
    {
        const auto readable = static_cast<std::size_t>(m_end - m_p);
        if (m_p == m_end || !IsNameStart(*m_p))
            return false;
        const char* const start = m_p;
        m_p = SkipName(m_p, m_end);
        if (m_p == m_end || !(IsSpace(*m_p) || *m_p == '/' || *m_p == '>' || *m_p == '='))
            return false;
        name = m_names.Keep(start, static_cast<std::uint32_t>(m_p - start), readable, m_store);
        return true;
    }

    // The end tag's name, from after its "</": the name of the open element.
    bool EndName(const char* name, std::uint32_t length) noexcept
    {
        if (static_cast<std::size_t>(m_end - m_p) <= length || std::memcmp(m_p, name, length) != 0)
            return false;
        m_p += length;
        return IsSpace(*m_p) || *m_p == '>';
    }

    // An attribute value, from its quote, kept by the store: white space as spaces, a line end
    // (CR LF, CR, LF) as one space, references resolved.
    bool Value(SXmlAttribute& attribute)
    {
        const char quote = *m_p++;
        const char* const start = m_p;
        const char* const stop = SkipRun<kValueByte>(start, m_end);
        if (stop != m_end && *stop == quote)
        {
            // Plain ASCII up to the quote: the value as it stands.
            const auto length = static_cast<std::size_t>(stop - start);
            char16_t* kept = nullptr;
#if defined(__SSE2__)
            // Sixteen units at a time, the last sixteen partly past the value's end, into room
            // whose end is given back.
            if (const std::size_t room = (length + 16) & ~std::size_t{15};
                static_cast<std::size_t>(m_end - start) >= room)
            {
                kept = m_store.NewUnits(room);
                const __m128i zero = _mm_setzero_si128();
                for (std::size_t i = 0; i < length; i += 16)
                {
                    const __m128i bytes =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + i));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + i),
                                     _mm_unpacklo_epi8(bytes, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + i + 8),
                                     _mm_unpackhi_epi8(bytes, zero));
                }
                kept[length] = 0;
                m_store.ReturnUnits(room - length - 1);
            }
#endif
            if (kept == nullptr)
            {
                kept = m_store.NewUnits(length + 1);
                *WidenAscii(start, stop, kept) = 0;
            }
            m_p = stop + 1;
            attribute.value = kept;
            attribute.valueLength = static_cast<std::uint32_t>(length);
            return true;
        }
        // It ends at the next of its quote, which no reference or character inside crosses, and
        // has no more units than bytes.
        const auto* const close = static_cast<const char*>(
            std::memchr(start, quote, static_cast<std::size_t>(m_end - start)));
        if (close == nullptr)
            return false;
        const auto room = static_cast<std::size_t>(close - start) + 1;
        char16_t* const kept = m_store.NewUnits(room);
        char16_t* out = kept;
        while (m_p < close)
        {
            const char* const run = m_p;
            m_p = SkipRun<kValueByte>(run, close);
            out = WidenAscii(run, m_p, out);
            if (m_p == close)
                break;
            const char c = *m_p;
            if (c == '<')
                return false;
            if (c == '"' || c == '\'')
            {
                // The other quote.
                *out++ = static_cast<char16_t>(c);
                ++m_p;
            }
            else if (c == '\r' || c == '\n' || c == '\t')
            {
                SkipLineEnd();
                *out++ = u' ';
            }
            else if (!ReferenceOrChar(out))
                return false;
        }
        if (m_p != close)
            return false;
        ++m_p;
        *out = 0;
        const auto length = static_cast<std::size_t>(out - kept);
        m_store.ReturnUnits(room - length - 1);
        attribute.value = kept;
        attribute.valueLength = static_cast<std::uint32_t>(length);
        return true;
    }

    // A start tag, from its '<': its attributes, and whether it is empty.
    bool StartTag(bool& empty)
    {
        ++m_p;
        const char* const nameBytes = m_p;
        // Siblings share their names, and an element its attributes' with the last element of
        // its name.
        const std::size_t depth = m_open.size();
        if (m_lastAt.size() <= depth)
            m_lastAt.resize(depth + 1, nullptr);
        CNames::SName* name = nullptr;
        if (!Name(name, m_lastAt[depth]))
            return false;
        m_lastAt[depth] = name;
        const auto nameLength = static_cast<std::uint32_t>(m_p - nameBytes);
        m_attributes.clear();
        for (;;)
        {
            const bool spaced = SkipSpaces();
            if (m_p == m_end)
                return false;
            if (*m_p == '>' || *m_p == '/')
            {
                empty = *m_p == '/';
                if (empty && (m_end - m_p < 2 || m_p[1] != '>'))
                    return false;
                m_p += empty ? 2 : 1;
                break;
            }
            if (!spaced || m_attributes.size() == kMostAttributes)
                return false;
            const std::size_t index = m_attributes.size();
            const bool predicted = index < CNames::kPredicted;
            CNames::SName* attributeName = nullptr;
            if (!Name(attributeName, predicted ? name->attributes[index] : nullptr))
                return false;
            if (predicted)
                name->attributes[index] = attributeName;
            SXmlAttribute attribute{};
            attribute.name = attributeName->kept;
            // Kept names are equal only as the same copy.
            for (const SXmlAttribute& other : m_attributes)
                if (other.name == attribute.name)
                    return false;
            if (!EqualsToQuote() || !Value(attribute))
                return false;
            m_attributes.push_back(attribute);
        }
        SXmlAttribute* list = nullptr;
        if (!m_attributes.empty())
        {
            list = m_store.NewAttributes(m_attributes.size());
            std::copy(m_attributes.begin(), m_attributes.end(), list);
        }
        m_store.StartKeptElement(name->kept, list, m_attributes.size(), empty);
        m_opened = {nameBytes, nameLength};
        return true;
    }

    // Character data, from the current byte to the next markup; kept only while the store takes
    // the current element's text, checked either way.
    bool Text(bool taking)
    {
        const char* stop = SkipRun<kTextByte>(m_p, m_end);
        if (stop == m_end || *stop == '<')
        {
            // Plain ASCII up to the markup, the common text (white space between elements).
            if (taking)
                m_text.SetEnd(
                    WidenAscii(m_p, stop, m_text.Reserve(static_cast<std::size_t>(stop - m_p))));
            m_p = stop;
            return true;
        }
        const auto* markup = static_cast<const char*>(
            std::memchr(stop, '<', static_cast<std::size_t>(m_end - stop)));
        const char* const end = markup != nullptr ? markup : m_end;
        // No reference or character takes more units than its bytes, and none crosses a '<'.
        char16_t* out = m_text.Reserve(static_cast<std::size_t>(end - m_p));
        while (m_p < end)
        {
            const char* const run = m_p;
            m_p = SkipRun<kTextByte>(run, end);
            if (taking)
                out = WidenAscii(run, m_p, out);
            if (m_p == end)
                break;
            const char c = *m_p;
            if (c == ']' && Ahead("]]>"))
                return false;
            if (c == ']')
            {
                ++m_p;
                *out++ = u']';
            }
            else if (c == '\r')
            {
                SkipLineEnd();
                *out++ = u'\n';
            }
            else if (!ReferenceOrChar(out))
                return false;
        }
        if (taking)
            m_text.SetEnd(out);
        return m_p == end;
    }

    // The root element and everything in it, from its '<'.
    bool Element()
    {
        if (m_p == m_end || *m_p != '<')
            return false;
        bool empty = false;
        if (!StartTag(empty))
            return false;
        if (empty)
            return true;
        m_open.push_back(m_opened);
        m_text.clear();
        bool taking = m_store.TakesText();
        while (!m_open.empty())
        {
            if (m_p == m_end)
                return false;
            if (*m_p != '<')
            {
                if (!Text(taking))
                    return false;
                continue;
            }
            if (m_end - m_p < 2)
                return false;
            const char next = m_p[1];
            if (next == '!')
            {
                // A comment does not end the text around it.
                if (!Ahead("<!--") || !Comment())
                    return false;
                continue;
            }
            if (taking && !m_text.empty())
                m_store.KeepText(m_text.data(), m_text.size());
            m_text.clear();
            if (next == '/')
            {
                m_p += 2;
                if (!EndName(m_open.back().bytes, m_open.back().length))
                    return false;
                SkipSpaces();
                if (m_p == m_end || *m_p != '>')
                    return false;
                ++m_p;
                m_open.pop_back();
                m_store.EndElement();
            }
            else
            {
                if (!StartTag(empty))
                    return false;
                if (!empty)
                    m_open.push_back(m_opened);
            }
            taking = m_store.TakesText();
        }
        return true;
    }

    // An open element's name as it stands in the document.
    struct SName
    {
        const char* bytes = nullptr;
        std::uint32_t length = 0;
    };

    const char* m_p;
    const char* const m_end;
    CXmlTreeStore& m_store;
    CNames m_names;
    std::vector<SXmlAttribute> m_attributes;
    CUnits m_text;
    SName m_opened;
    std::vector<SName> m_open;
    // The name of the last element at each depth.
    std::vector<CNames::SName*> m_lastAt;
};

} // namespace

bool ScanPlainXml(const char* bytes, std::size_t size, CXmlTreeStore& store)
{
    return CPlainScanner(bytes, size, store).Scan();
}

} // namespace QXML
