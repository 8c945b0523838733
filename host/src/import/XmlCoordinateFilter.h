#pragma once

// The coordinate check of an OpenStreetMap XML extract, made on the text as it streams from the
// file: every coordinate attribute of a start tag ("lon", "lat" and the bounds' names) whose value
// is not a plain decimal number in range is renamed (its first letter becomes 'x'), so that
// libosmium's number parser never reads it and the node has no valid location. Comments, CDATA,
// processing instructions, declarations and end tags are passed over. Text that is not
// well-formed is left to the XML parser to refuse.
//
// What the filter holds between chunks is bounded (the start of one coordinate attribute, at most
// a few kilobytes), and a long comment is passed on as a run of short ones with the same line
// breaks, so that the XML parser need not hold a whole comment either: memory stays bounded by the
// extract's data, not by the length of its comments.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rovadel::host::osm
{
class XmlCoordinateFilter
{
  public:
    // Appends to out what of chunk (the next piece of the text) can be passed on.
    void Filter(std::string_view chunk, std::string& out);
    // Appends what is still held at the end of the text.
    void Finish(std::string& out);
    // The coordinate attributes refused so far.
    std::int64_t Refused() const { return m_refused; }

    // A comment is closed and a new one opened after this many characters of it.
    static constexpr std::size_t kCommentPiece = 64 * 1024;

  private:
    enum class State
    {
        Text,        // outside markup
        Markup,      // after '<', until the kind of markup is known
        Comment,     // inside "<!--" ... "-->"
        CData,       // inside "<![CDATA[" ... "]]>"
        UntilGt,     // a processing instruction, declaration or end tag, to the next '>'
        TagName,     // the name of a start tag
        InTag,       // between the attributes of a start tag
        AttrName,    // an attribute's name
        AfterName,   // blanks after the name, before '='
        BeforeValue, // blanks after '=', before the quote
        Value,       // the quoted value
    };

    // Passes one character on, or holds it while a coordinate attribute is undecided.
    void Put(char c, std::string& out)
    {
        if (m_holding)
            m_held += c;
        else
            out += c;
    }
    // Ends the hold: the held text goes out, its first letter replaced when refused.
    void Release(bool refuse, std::string& out);
    // The attribute name is complete: holds on only for a coordinate attribute.
    void EndName(std::string& out);
    void PassComment(std::string_view chunk, std::size_t& i, std::string& out);

    State m_state = State::Text;
    std::string m_markup;  // the characters of Markup, "<" and up to eight more
    std::size_t m_run = 0; // Comment: '-' just seen; CData: ']' just seen
    std::size_t m_commentLength = 0;
    std::string m_name;
    bool m_coordinate = false;
    double m_limit = 0;
    char m_quote = '"';
    std::string m_value;
    bool m_holding = false;
    std::string m_held;
    std::int64_t m_refused = 0;
};

// A plain decimal number ("-122.2712", "37.8", "-.5") no larger than limit in magnitude: at most
// three digits before the point and twenty after it, no exponent, no sign but a leading minus, no
// character reference. Anything else (such as "1e70", whose exponent overflows libosmium's
// arithmetic) is refused.
bool IsPlainCoordinate(std::string_view text, double limit);
} // namespace rovadel::host::osm
