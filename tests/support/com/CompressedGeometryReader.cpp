/*
 * Turns a compressed geometry text back into vertices, refusing malformed input with a reason.
 * Control runs from DecodeCompressedGeometry to Decode, which reads an optional header, the XY
 * pairs and then the flagged Z and M sections. The steps share one TokenReader, whose position
 * moves forward through the text, so the order of the reads is the format itself. Each coordinate
 * is a running integer sum divided by its factor as the last operation, so no rounding error
 * builds up along the vertices.
 */
#include "support/com/CompressedGeometryReader.h"

#include <cstddef>

namespace rovadel::test
{
namespace
{
// The magnitude of the lowest 32-bit signed value, 2 to the power 31. A minus sign may reach it; a
// plus sign must stay one below.
constexpr std::int64_t kMaxMagnitude = 2147483648LL;

// A cursor over the text. It holds a view, so the characters must outlive it. A token is a sign
// followed by base-32 digits, and it ends at the next sign, a section mark or the end of the text,
// none of which is consumed.
class TokenReader
{
  public:
    explicit TokenReader(std::u16string_view text) : m_text(text) {}

    bool AtEnd() const { return m_at == m_text.size(); }
    bool AtSectionMark() const { return !AtEnd() && m_text[m_at] == u'|'; }
    // Steps on without looking, so the caller must have seen AtSectionMark return true.
    void SkipSectionMark() { ++m_at; }

    // The next token's value; false with the reason when there is none or it is malformed.
    bool Next(std::int64_t& value, std::string& why)
    {
        if (AtEnd() || (m_text[m_at] != u'+' && m_text[m_at] != u'-'))
        {
            why = "a token must start with a sign at " + std::to_string(m_at);
            return false;
        }
        const bool negative = m_text[m_at] == u'-';
        // Now start is the first digit's index, which the checks below compare with m_at and the
        // messages report.
        const std::size_t start = ++m_at;
        std::int64_t magnitude = 0;
        while (!AtEnd() && m_text[m_at] != u'+' && m_text[m_at] != u'-' && m_text[m_at] != u'|')
        {
            const char16_t c = m_text[m_at];
            std::int64_t digit = 0;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'v')
                digit = c - u'a' + 10;
            else
            {
                why = "not a base-32 digit at " + std::to_string(m_at);
                return false;
            }
            // A zero magnitude after the first digit means that digit was 0: "+0" passes, "+01" is
            // refused. This leaves one spelling for each value.
            if (m_at > start && magnitude == 0)
            {
                why = "a leading zero at " + std::to_string(start);
                return false;
            }
            magnitude = magnitude * 32 + digit;
            // Tested after each digit, so the magnitude stays far inside 64 bits however long the
            // token is.
            if (magnitude > kMaxMagnitude)
            {
                why = "a token beyond 32 bits at " + std::to_string(start);
                return false;
            }
            ++m_at;
        }
        if (m_at == start)
        {
            why = "a token without digits at " + std::to_string(start);
            return false;
        }
        // The range is lopsided: "+1vvvvvv" is 2147483647 and passes, "-2000000" is -2147483648
        // and passes, "+2000000" is refused.
        if (!negative && magnitude == kMaxMagnitude)
        {
            why = "a token beyond 32 bits at " + std::to_string(start);
            return false;
        }
        if (negative && magnitude == 0)
        {
            why = "zero written with a minus sign at " + std::to_string(start);
            return false;
        }
        value = negative ? -magnitude : magnitude;
        return true;
    }

  private:
    std::u16string_view m_text;
    std::size_t m_at = 0;
};

// A factor is a divisor, so zero and negative values are refused here before any division.
bool ReadFactor(TokenReader& reader, std::int64_t& factor, std::string& why)
{
    if (!reader.Next(factor, why))
        return false;
    if (factor < 1)
    {
        why = "a factor below 1";
        return false;
    }
    return true;
}

// A section's factor and one delta per vertex, summed into the chosen coordinate.
bool ReadSection(TokenReader& reader,
                 std::vector<DecodedVertex>& vertices,
                 double DecodedVertex::*coordinate,
                 std::int64_t& factor,
                 std::string& why)
{
    if (!reader.AtSectionMark())
    {
        why = "a section is missing";
        return false;
    }
    reader.SkipSectionMark();
    if (!ReadFactor(reader, factor, why))
        return false;
    // The sum starts at zero for each section. With factor 2, the deltas +3-1 give 1.5 and then 1.
    std::int64_t sum = 0;
    for (DecodedVertex& vertex : vertices)
    {
        std::int64_t delta = 0;
        // Fails at the next mark or at the end of the text when deltas run out. Surplus deltas are
        // left unread and make the next section's mark check or Decode's end check fail.
        if (!reader.Next(delta, why))
        {
            why = "a section is shorter than the vertices: " + why;
            return false;
        }
        sum += delta;
        vertex.*coordinate = static_cast<double>(sum) / static_cast<double>(factor);
    }
    return true;
}

bool Decode(std::u16string_view text, DecodedGeometry& out, std::string& why)
{
    // Leaves out at its defaults: no vertices, no header and an xyFactor of 0.
    if (text.empty())
        return true;
    TokenReader reader(text);
    std::int64_t first = 0;
    if (!reader.Next(first, why))
        return false;
    // A factor cannot be 0, so a leading +0 unambiguously announces a header, and the XY factor
    // then follows the version and flags.
    if (first == 0)
    {
        std::int64_t version = 0;
        std::int64_t flags = 0;
        if (!reader.Next(version, why) || !reader.Next(flags, why))
            return false;
        if (version != 1 || flags < 1 || flags > 3)
        {
            why = "a header other than +0+1 and flags 1 to 3";
            return false;
        }
        out.hasHeader = true;
        // Bit 1 stands for Z and bit 2 for M, so flags of 3 announce both sections.
        out.zAware = (flags & 1) != 0;
        out.mAware = (flags & 2) != 0;
        if (!ReadFactor(reader, out.xyFactor, why))
            return false;
    }
    else if (first < 1)
    {
        why = "a factor below 1";
        return false;
    }
    else
    {
        out.xyFactor = first;
    }
    std::int64_t x = 0;
    std::int64_t y = 0;
    while (!reader.AtEnd() && !reader.AtSectionMark())
    {
        std::int64_t dx = 0;
        std::int64_t dy = 0;
        if (!reader.Next(dx, why))
            return false;
        if (!reader.Next(dy, why))
        {
            why = "an x delta without its y delta: " + why;
            return false;
        }
        // Sums stay integers until the division. For "+2+a+4+2-1" the vertices are (5, 2) and (6,
        // 1.5).
        x += dx;
        y += dy;
        DecodedVertex vertex;
        vertex.x = static_cast<double>(x) / static_cast<double>(out.xyFactor);
        vertex.y = static_cast<double>(y) / static_cast<double>(out.xyFactor);
        out.vertices.push_back(vertex);
    }
    if (out.vertices.empty())
    {
        why = "no vertex";
        return false;
    }
    // Z is read before M, since nothing in the text tells the two sections apart. Both need the
    // vertex list complete, as its size says how many deltas to read.
    if (out.zAware && !ReadSection(reader, out.vertices, &DecodedVertex::z, out.zFactor, why))
        return false;
    if (out.mAware && !ReadSection(reader, out.vertices, &DecodedVertex::m, out.mFactor, why))
        return false;
    // Also catches a section mark in a text whose header did not announce it, or that has no
    // header.
    if (!reader.AtEnd())
    {
        why = "text after the last section";
        return false;
    }
    return true;
}
} // namespace

std::optional<DecodedGeometry> DecodeCompressedGeometry(std::u16string_view text, std::string* why)
{
    DecodedGeometry out;
    std::string reason;
    if (!Decode(text, out, reason))
    {
        // On success *why is left untouched, so callers should test the returned optional and not
        // the string.
        if (why != nullptr)
            *why = reason;
        return std::nullopt;
    }
    return out;
}
} // namespace rovadel::test
