// Escaping of XML text and the check of XML names.

#include "platform/qm/XmlText.h"

namespace qm
{
namespace
{
bool IsNameStart(char16_t c)
{
    // From 0x80 up every unit is accepted, surrogate halves included, so only the ASCII part of a
    // name is really examined. The colon is left out because IsXmlName splits at it.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 0x80;
}

bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

bool IsNcName(std::u16string_view name)
{
    if (name.empty() || !IsNameStart(name.front()))
        return false;
    for (const char16_t c : name)
        if (!IsNameChar(c))
            return false;
    return true;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether c goes into the text as it is.
constexpr bool IsPlain(char16_t c, bool attribute)
{
    // Units from 0xD800 up are not all special. They are only held back from the fast path, so
    // that AppendXmlEscaped can look at surrogates, 0xFFFE and 0xFFFF one at a time.
    if (c >= 0x20)
        return c != u'&' && c != u'<' && c != u'>' && c < 0xD800 && !(attribute && c == u'"');
    return !attribute && (c == u'\t' || c == u'\n' || c == u'\r');
}

// IsPlain of the characters below 0x80, for text and for attribute values.
struct PlainAscii
{
    // Runs at compile time for the two constants below, so the tables cannot drift from IsPlain.
    constexpr explicit PlainAscii(bool attribute)
    {
        for (char16_t c = 0; c < 0x80; ++c)
            plain[c] = IsPlain(c, attribute);
    }
    bool plain[0x80] = {};
};
constexpr PlainAscii kPlainText{false};
constexpr PlainAscii kPlainAttribute{true};

// The end of the run of plain characters from i.
std::size_t PlainRunEnd(std::u16string_view text, std::size_t i, bool attribute)
{
    const bool* ascii = attribute ? kPlainAttribute.plain : kPlainText.plain;
    const char16_t* const data = text.data();
    const std::size_t size = text.size();
    while (i < size)
    {
        const char16_t c = data[i];
        // Has to give the same answer as IsPlain: the table decides below 0x80, and above that
        // only the surrogate limit matters.
        if (c < 0x80 ? !ascii[c] : c >= 0xD800)
            break;
        ++i;
    }
    return i;
}
} // namespace

// Appends to out without clearing it, alternating between whole plain runs and single special
// characters. For a<b it appends the run a, then &lt;, then the run b.
void AppendXmlEscaped(std::u16string& out, std::u16string_view text, bool attribute)
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A run of characters taken as they are goes in at once.
        const std::size_t end = PlainRunEnd(text, i, attribute);
        if (end != i)
        {
            out.append(text.data() + i, end - i);
            i = end;
            // The run may reach the end of the text, and text[i] below would then read past it.
            if (i == text.size())
                return;
        }
        const char16_t c = text[i];
        switch (c)
        {
        case u'&':
            out += u"&amp;";
            continue;
        case u'<':
            out += u"&lt;";
            continue;
        case u'>':
            out += u"&gt;";
            continue;
        default:
            break;
        }
        // An XML parser turns literal tabs and line breaks in an attribute value into spaces, so
        // they are written as character references to survive reading back.
        if (attribute && (c == u'"' || c == u'\t' || c == u'\n' || c == u'\r'))
        {
            out += c == u'"' ? u"&quot;" : c == u'\t' ? u"&#9;" : c == u'\n' ? u"&#10;" : u"&#13;";
            continue;
        }
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        {
            out += c;
            // Takes the low half here, so the loop's own step moves on to the character after the
            // pair.
            out += text[++i];
            continue;
        }
        const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        // XML 1.0 allows none of these, not even as character references, so each is replaced and
        // the document stays readable.
        if (control || IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
        {
            out += u'\uFFFD';
            continue;
        }
        // What arrives here is 0xE000 to 0xFFFD, held back from the plain run but valid as it is.
        out += c;
    }
}

// Accepts a name with at most one prefix. For a:b both halves are checked; :a and a: fail on the
// empty half, and a:b:c fails because the second half still holds a colon.
bool IsXmlName(std::u16string_view name)
{
    const std::size_t colon = name.find(u':');
    if (colon == std::u16string_view::npos)
        return IsNcName(name);
    return IsNcName(name.substr(0, colon)) && IsNcName(name.substr(colon + 1));
}
} // namespace qm
