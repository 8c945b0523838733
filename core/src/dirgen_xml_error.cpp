/*
 * Carries an XML error's UTF-16 texts in an exception: the shorter constructors delegate to the
 * last one, which stores message, file and position, while what() gives only the context, narrowed
 * to UTF-8.
 */
#include "core/dirgen_xml_error.h"

#include <unicode/ustring.h>

#include <string>

namespace
{

std::u16string_view ViewOf(const char16_t* text)
{
    // A string view must not be built from a null pointer, so null reads as empty text.
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// UTF-8 form of text; a lone surrogate becomes U+FFFD, so every text narrows whole.
std::string NarrowUtf8(std::u16string_view text)
{
    if (text.empty())
        return std::string();
    std::string narrow(text.size() * 3, '\0'); // at most three bytes per UTF-16 unit
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Text that fills the buffer exactly, as one U+20AC fills its three bytes, leaves no room for
    // a NUL; ICU then only warns, which U_FAILURE ignores.
    u_strToUTF8WithSub(narrow.data(), static_cast<int32_t>(narrow.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return std::string();
    // Cuts the unused reserve: a surrogate pair reserves six bytes and writes four.
    narrow.resize(static_cast<std::size_t>(length));
    return narrow;
}

} // namespace

dirgen_xml_error::dirgen_xml_error(const char16_t* context, const char16_t* message)
    : dirgen_xml_error(ViewOf(context), ViewOf(message))
{
}

dirgen_xml_error::dirgen_xml_error(std::u16string_view context, std::u16string_view message)
    : dirgen_xml_error(context, message, std::u16string_view())
{
}

dirgen_xml_error::dirgen_xml_error(std::u16string_view context,
                                   std::u16string_view message,
                                   std::u16string_view file,
                                   std::uint64_t line,
                                   std::uint64_t column)
    : std::runtime_error(NarrowUtf8(context)), m_message(message), m_file(file), m_line(line),
      m_column(column)
{
}

dirgen_xml_error::~dirgen_xml_error() = default;
