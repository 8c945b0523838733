#pragma once

// dirgen_xml_error: the exception of every XML and configuration reading error.
//
// Built from two wide texts. The first (the context: a file path, an element path, a location) is
// narrowed to UTF-8 and is what what() answers; the second (the message) is kept wide. Errors of a
// file also carry its path, and those of a document that is not well-formed the line and column
// the XML parser reported, so that a caller can say where the file is wrong.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class dirgen_xml_error : public std::runtime_error
{
  public:
    // A null text counts as the empty text.
    dirgen_xml_error(const char16_t* context, const char16_t* message);
    dirgen_xml_error(std::u16string_view context, std::u16string_view message);
    // An error in the file at path, at a place in it when line is above 0; line and column count
    // from 1, 0 when unknown.
    dirgen_xml_error(std::u16string_view context,
                     std::u16string_view message,
                     std::u16string_view file,
                     std::uint64_t line = 0,
                     std::uint64_t column = 0);

    dirgen_xml_error(const dirgen_xml_error&) = default;
    dirgen_xml_error& operator=(const dirgen_xml_error&) = default;
    ~dirgen_xml_error() override;

    // The second text, unchanged.
    const std::u16string& message() const noexcept
    {
        return m_message;
    }
    // The path of the file the error is in (empty when it is in none).
    const std::u16string& file() const noexcept { return m_file; }
    // The place in the document, when the error has one (else 0).
    std::uint64_t line() const noexcept
    {
        return m_line;
    }
    std::uint64_t column() const noexcept
    {
        return m_column;
    }

  private:
    std::u16string m_message;
    std::u16string m_file;
    std::uint64_t m_line = 0;
    std::uint64_t m_column = 0;
};
