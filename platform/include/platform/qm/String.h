#pragma once

// qm::String: the host core library's wide string, with loading from the message catalogue and the
// two formatting styles of the system's messages.
//
// Format is printf-style: %d %i %u %x %X %o %c %s %f %e %E %g %G %% with flags (- + space 0 #),
// width and precision ('*' takes an argument) and the size prefixes h l ll I64 (accepted and
// ignored: arguments carry their own type). %s takes UTF-16 text (const char16_t*,
// std::u16string, qm::String); %hs and %S take narrow UTF-8 text. Numbers are written
// locale-independently ('.' decimal separator). An argument of another kind than its conversion
// asks for is converted (a number for %s prints as %d or %g would); a missing argument prints
// nothing.
//
// FormatMessageW is positional, as the Windows call: %1 .. %99 insert argument n (optionally with
// a printf conversion between exclamation marks: %1!d!), %% is '%', %n a line feed, %t a tab, %0
// ends the text, %. %! and %space are the character itself. Line breaks in the text are kept.

#include "platform/com/HResult.h"
#include "platform/qm/MessageCatalogue.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

struct IStream;

namespace qm
{
// One argument of Format / FormatMessageW.
class FormatArg
{
  public:
    FormatArg(int v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : m_value(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long v) : m_value(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long long v) : m_value(static_cast<std::uint64_t>(v)) {}
    FormatArg(short v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned short v) : m_value(static_cast<std::uint64_t>(v)) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(float v) : m_value(static_cast<double>(v)) {}
    FormatArg(char16_t c) : m_value(static_cast<std::uint64_t>(c)) {}
    // Text arguments are viewed, not copied: they must outlive the call.
    FormatArg(const char16_t* text) : m_value(std::u16string_view(text ? text : u"")) {}
    FormatArg(std::u16string_view text) : m_value(text) {}
    FormatArg(const std::u16string& text) : m_value(std::u16string_view(text)) {}
    FormatArg(const char* text) : m_value(std::string_view(text ? text : "")) {}
    FormatArg(std::string_view text) : m_value(text) {}
    FormatArg(const std::string& text) : m_value(std::string_view(text)) {}
    FormatArg(const class String& text);

    using Value =
        std::variant<std::int64_t, std::uint64_t, double, std::u16string_view, std::string_view>;
    const Value& Get() const { return m_value; }

  private:
    Value m_value;
};

class String
{
  public:
    String() = default;
    String(const char16_t* text) : m_text(text ? text : u"") {}
    String(std::u16string_view text) : m_text(text) {}
    String(std::u16string text) : m_text(std::move(text)) {}

    // Loads message id from module (null: the built-in catalogue). False, with the string
    // emptied, when the id has no text.
    bool LoadStringW(HRESMODULE module, std::uint32_t id);

    // printf-style formatting into this string (see above); answers the new length.
    std::size_t Format(std::u16string_view format, std::initializer_list<FormatArg> args = {});
    template <class... A> std::size_t Format(std::u16string_view format, const A&... args)
    {
        return Format(format, {FormatArg(args)...});
    }
    // Loads message id from module and formats it with args; false (string emptied) when the id
    // has no text.
    bool Format(std::uint32_t id, HRESMODULE module, std::initializer_list<FormatArg> args);
    template <class... A> bool Format(std::uint32_t id, HRESMODULE module, const A&... args)
    {
        return Format(id, module, {FormatArg(args)...});
    }

    // Positional formatting into this string (see above); answers the new length.
    std::size_t FormatMessageW(std::u16string_view format,
                               std::initializer_list<FormatArg> args = {});
    template <class... A> std::size_t FormatMessageW(std::u16string_view format, const A&... args)
    {
        return FormatMessageW(format, {FormatArg(args)...});
    }
    // Loads message id and formats it positionally; false (string emptied) without a text.
    bool FormatMessageW(std::uint32_t id, HRESMODULE module, std::initializer_list<FormatArg> args);
    template <class... A> bool FormatMessageW(std::uint32_t id, HRESMODULE module, const A&... args)
    {
        return FormatMessageW(id, module, {FormatArg(args)...});
    }

    const char16_t* c_str() const noexcept { return m_text.c_str(); }
    std::u16string_view View() const noexcept { return m_text; }
    const std::u16string& Str() const noexcept { return m_text; }
    std::size_t GetLength() const noexcept { return m_text.size(); }
    bool IsEmpty() const noexcept { return m_text.empty(); }
    void Empty() noexcept { m_text.clear(); }
    String& operator=(std::u16string_view text)
    {
        m_text.assign(text);
        return *this;
    }
    String& operator+=(std::u16string_view text)
    {
        m_text.append(text);
        return *this;
    }
    // The text as UTF-8 (paths, logs).
    std::string ToUtf8() const;

    // Writes the text in the stream form of WriteString (platform/qm/Stream.h).
    HRESULT Write(IStream* stream) const;
    // Reads a text written by Write or WriteString (a null text reads as empty), replacing this
    // one; on failure the text is left as it was.
    HRESULT Read(IStream* stream);

    friend bool operator==(const String& a, const String& b) noexcept
    {
        return a.m_text == b.m_text;
    }
    friend bool operator==(const String& a, std::u16string_view b) noexcept
    {
        return a.m_text == b;
    }
    friend bool operator==(const String& a, const char16_t* b) noexcept
    {
        return a.m_text == std::u16string_view(b == nullptr ? u"" : b);
    }

  private:
    std::u16string m_text;
};

inline FormatArg::FormatArg(const String& text) : m_value(text.View()) {}

// The formatting of String::Format and String::FormatMessageW as free functions.
std::u16string FormatPrintf(std::u16string_view format, std::initializer_list<FormatArg> args);
std::u16string FormatPositional(std::u16string_view format, std::initializer_list<FormatArg> args);
// Appends the text FormatPrintf(u"%.*f", {precision, value}) gives, without reading a format:
// for writers of many numbers.
void AppendFixed(std::u16string& out, double value, int precision = 6);
} // namespace qm
