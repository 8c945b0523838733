#pragma once

// dirgen_xml_error: the exception of every XML and configuration reading error.
//
// Built from two wide texts. The first (the context: a file path, an element path, a location) is
// narrowed to UTF-8 and is what what() answers; the second (the message) is kept wide. Errors of a
// document that is not well-formed also carry the line and column the XML parser reported.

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
    // An error at a place in a document; line and column count from 1, 0 when unknown.
    dirgen_xml_error(std::u16string_view context, std::u16string_view message, std::uint64_t line,
                     std::uint64_t column);

    dirgen_xml_error(const dirgen_xml_error&) = default;
    dirgen_xml_error& operator=(const dirgen_xml_error&) = default;
    ~dirgen_xml_error() override;

    // The second text, unchanged.
    const std::u16string& message() const noexcept
    {
        return m_message;
    }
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
    std::uint64_t m_line = 0;
    std::uint64_t m_column = 0;
};
