/*
 * Passes XML text through in chunks and renames each coordinate attribute whose value is not a
 * plain number in range. Filter is a state machine whose state outlives the chunk, so a tag, name
 * or value may be cut at any character. An attribute is held from its first letter: EndName lets
 * it go when its name is no coordinate, otherwise Release sends it out once IsPlainCoordinate has
 * judged the value. Other text is copied as it comes, except that PassComment splits long
 * comments. Finish must follow the last chunk to send out what is still held.
 */
#include "import/XmlCoordinateFilter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rovadel::host::osm
{
namespace
{
// The coordinate attributes of the XML format, which libosmium reads with its own number parser.
constexpr std::array<std::pair<std::string_view, double>, 10> kCoordinateAttributes{{
    {"lon", 180.0},
    {"lat", 90.0},
    {"minlon", 180.0},
    {"minlat", 90.0},
    {"maxlon", 180.0},
    {"maxlat", 90.0},
    {"min_lon", 180.0},
    {"min_lat", 90.0},
    {"max_lon", 180.0},
    {"max_lat", 90.0},
}};
// The length of "min_lon" and its like. A name that grows past it can match no entry above and is
// let go at once, so a longer name in the table needs a larger value here.
constexpr std::size_t kLongestName = 7;
// Longer than any plain coordinate ('-', three digits, '.', twenty digits).
constexpr std::size_t kLongestValue = 25;
// Blanks around '=' of a coordinate attribute held at most; beyond that it is refused unread.
constexpr std::size_t kLongestHeld = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

// Counts the digits on each side of the point and sums up the magnitude. The minus is skipped, so
// one limit serves both signs: "-122.5" gives three whole digits, one fraction digit and 122.5,
// which passes a limit of 180 but not one of 90.
bool IsPlainCoordinate(std::string_view text, double limit)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    std::size_t whole = 0;
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++whole)
        value = value * 10 + (text[i] - '0');
    std::size_t fraction = 0;
    double scale = 1;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fraction)
            value += (text[i] - '0') * (scale /= 10);
    // An exponent, a plus sign or a blank stops the loops early and leaves i short of the end. At
    // least one digit is needed: "-" and "." are refused, while "5." and ".5" pass. "0001" is
    // refused for its four whole digits although its value is small.
    return i == text.size() && whole + fraction > 0 && whole <= 3 && fraction <= 20 &&
           value <= limit;
}

void XmlCoordinateFilter::Release(bool refuse, std::string& out)
{
    // With no hold open this does nothing, so callers need not know whether the attribute was let
    // go earlier.
    if (!m_holding)
        return;
    if (refuse)
    {
        // The held text begins with the first letter of the name, so "lon" goes out as "xon" and
        // the length stays the same.
        m_held[0] = 'x';
        ++m_refused;
    }
    out += m_held;
    m_held.clear();
    m_holding = false;
}

void XmlCoordinateFilter::EndName(std::string& out)
{
    // A name let go as too long is still one character over kLongestName in m_name, so it matches
    // no entry and the release below finds no open hold.
    m_coordinate = false;
    for (const auto& [attribute, limit] : kCoordinateAttributes)
        if (m_name == attribute)
        {
            m_coordinate = true;
            m_limit = limit;
        }
    if (!m_coordinate)
        Release(false, out);
}

// Passes on comment text up to its end or the chunk's, closing the comment and opening a new one
// after each kCommentPiece characters. The cut is made after a character that is not '-', so that
// it neither makes nor breaks a "--".
void XmlCoordinateFilter::PassComment(std::string_view chunk, std::size_t& i, std::string& out)
{
    while (i < chunk.size())
    {
        const char c = chunk[i];
        // Tested before m_run changes, as the two dashes must stand directly before this
        // character. m_run outlives the chunk, so an end split between two chunks is still found.
        if (c == '>' && m_run >= 2)
        {
            out += c;
            ++i;
            m_state = State::Text;
            return;
        }
        if (c != '-' && c != '>')
        {
            // A stretch without either character goes out at once, cut into pieces.
            std::size_t end = i;
            while (end < chunk.size() && chunk[end] != '-' && chunk[end] != '>')
                ++end;
            while (i < end)
            {
                // Dashes and '>' are counted below without making a cut, so the length may already
                // have reached the piece size; room is then 0.
                const std::size_t room =
                    m_commentLength < kCommentPiece ? kCommentPiece - m_commentLength : 0;
                // At least one character before a cut, so that it never follows a '-'.
                const std::size_t take = std::max<std::size_t>(1, std::min(room, end - i));
                out.append(chunk.substr(i, take));
                i += take;
                m_commentLength += take;
                if (m_commentLength >= kCommentPiece)
                {
                    out += "--><!--";
                    m_commentLength = 0;
                }
            }
            m_run = 0;
            continue;
        }
        out += c;
        ++i;
        ++m_commentLength;
        m_run = c == '-' ? m_run + 1 : 0;
    }
}

void XmlCoordinateFilter::Filter(std::string_view chunk, std::string& out)
{
    out.reserve(out.size() + chunk.size() + 16);
    std::size_t i = 0;
    while (i < chunk.size())
    {
        const char c = chunk[i];
        switch (m_state)
        {
        case State::Text:
        {
            const std::size_t at = chunk.find('<', i);
            const std::size_t end = at == std::string_view::npos ? chunk.size() : at;
            out.append(chunk.substr(i, end - i));
            i = end;
            if (at != std::string_view::npos)
            {
                out += '<';
                ++i;
                m_markup = "<";
                m_state = State::Markup;
            }
            continue;
        }
        case State::Markup:
        {
            // "<!--", "<![CDATA[", "<?", "<!" or "</", or else a start tag.
            m_markup += c;
            out += c;
            ++i;
            constexpr std::string_view kComment = "<!--";
            constexpr std::string_view kCData = "<![CDATA[";
            // Judged anew after each character: "<!-" may still become a comment, while "<!D" fits
            // neither opening and goes on to UntilGt.
            const std::string_view seen = m_markup;
            if (seen == kComment)
            {
                m_state = State::Comment;
                m_run = 0;
                m_commentLength = 0;
            }
            else if (seen == kCData)
            {
                m_state = State::CData;
                m_run = 0;
            }
            else if (kComment.starts_with(seen) || kCData.starts_with(seen))
                ; // not known yet
            else if (seen[1] == '?' || seen[1] == '!' || seen[1] == '/')
                // The characters after the first two may hold its '>' already.
                m_state =
                    seen.find('>', 2) != std::string_view::npos ? State::Text : State::UntilGt;
            else if (seen[1] == '>')
                m_state = State::Text;
            else if (IsBlank(seen[1]))
                m_state = State::InTag;
            else
                m_state = State::TagName;
            continue;
        }
        case State::Comment:
            PassComment(chunk, i, out);
            continue;
        case State::CData:
            out += c;
            ++i;
            // The run counts the brackets before this character, so "]]>" ends the section and so
            // does "]]]>".
            if (c == '>' && m_run >= 2)
                m_state = State::Text;
            m_run = c == ']' ? m_run + 1 : 0;
            continue;
        case State::UntilGt:
        {
            const std::size_t at = chunk.find('>', i);
            const std::size_t end = at == std::string_view::npos ? chunk.size() : at + 1;
            out.append(chunk.substr(i, end - i));
            i = end;
            if (at != std::string_view::npos)
                m_state = State::Text;
            continue;
        }
        case State::TagName:
            out += c;
            ++i;
            if (c == '>')
                m_state = State::Text;
            else if (IsBlank(c) || c == '/')
                m_state = State::InTag;
            continue;
        case State::InTag:
            ++i;
            if (c == '>')
                m_state = State::Text;
            else if (!IsBlank(c) && c != '/')
            {
                // The hold must be open before Put sees the first letter; once that letter has
                // gone out it can no longer be replaced.
                m_name.assign(1, c);
                m_holding = true;
                m_state = State::AttrName;
                Put(c, out);
                continue;
            }
            out += c;
            continue;
        case State::AttrName:
            if (IsBlank(c) || c == '=')
            {
                // Comes before the blank or '=' is passed on, so that a name which is no
                // coordinate goes out ahead of the character that follows it.
                EndName(out);
                m_state = c == '=' ? State::BeforeValue : State::AfterName;
            }
            else if (c == '>')
            {
                // Not well-formed: the XML parser says so.
                Release(false, out);
                m_state = State::Text;
            }
            else if (m_name.size() <= kLongestName)
            {
                m_name += c;
                if (m_name.size() > kLongestName)
                    Release(false, out);
            }
            Put(c, out);
            ++i;
            continue;
        case State::AfterName:
        case State::BeforeValue:
            if (IsBlank(c))
            {
                Put(c, out);
                ++i;
                // The state goes on unchanged but without a hold. The value is then copied without
                // a check, its name having been changed already.
                if (m_held.size() > kLongestHeld)
                    Release(true, out);
            }
            else if (m_state == State::AfterName && c == '=')
            {
                Put(c, out);
                ++i;
                m_state = State::BeforeValue;
            }
            else if (m_state == State::BeforeValue && (c == '"' || c == '\''))
            {
                Put(c, out);
                ++i;
                m_quote = c;
                m_value.clear();
                m_state = State::Value;
            }
            else
            {
                // Not well-formed: the character is read again as text.
                Release(false, out);
                m_state = State::Text;
            }
            continue;
        case State::Value:
        {
            // Without a hold the attribute is either no coordinate or already refused, and its
            // value is copied up to the closing quote. A '>' inside the quotes does not end the
            // tag.
            if (!m_holding)
            {
                const std::size_t at = chunk.find(m_quote, i);
                const std::size_t end = at == std::string_view::npos ? chunk.size() : at + 1;
                out.append(chunk.substr(i, end - i));
                i = end;
                if (at != std::string_view::npos)
                    m_state = State::InTag;
                continue;
            }
            Put(c, out);
            ++i;
            if (c == m_quote)
            {
                // The closing quote is already in the held text, so the whole attribute goes out
                // in one piece.
                Release(!IsPlainCoordinate(m_value, m_limit), out);
                m_state = State::InTag;
            }
            else
            {
                m_value += c;
                // The 26th character decides the matter; the rest of the value passes through the
                // branch above.
                if (m_value.size() > kLongestValue)
                    Release(true, out);
            }
            continue;
        }
        }
    }
}

// An attribute cut off by the end of the text goes out as it was and is not counted as refused.
void XmlCoordinateFilter::Finish(std::string& out) { Release(false, out); }
} // namespace rovadel::host::osm
