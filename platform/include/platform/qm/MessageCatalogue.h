#pragma once

// The module's message catalogue: the string table of messages 103 to 125, loaded by id.
//
// English is built in. Another language is a catalogue file in the installation folder,
// "Rovadel/Messages/<language>.txt" (language as "de" or "de-DE"): UTF-8 lines "<id><TAB><text>",
// '#' starting a comment line, and the escapes \n, \t and \\ in texts. An id a catalogue lacks
// falls back to the built-in English text.
//
// A catalogue pointer plays the part of a resource module handle: null means the built-in one.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace qm
{
class MessageCatalogue
{
  public:
    // The built-in English catalogue (language "en-US").
    static const MessageCatalogue& BuiltIn();

    // Reads a catalogue file; null when it cannot be read. Malformed lines are skipped.
    static std::unique_ptr<MessageCatalogue> LoadFile(const std::string& path,
                                                      std::string language);
    // The catalogue of language from the installation folder ("de-DE", then "de"); null when the
    // folder has none for it.
    static std::unique_ptr<MessageCatalogue> LoadLanguage(std::string_view language);

    // The text of id, falling back to the built-in text; empty when no catalogue holds id.
    std::u16string_view Find(std::uint32_t id) const;
    // Whether this catalogue itself holds id.
    bool Holds(std::uint32_t id) const;
    const std::string& Language() const { return m_language; }

    MessageCatalogue(std::string language, std::map<std::uint32_t, std::u16string> texts);

  private:
    std::string m_language;
    std::map<std::uint32_t, std::u16string> m_texts;
};

// A resource module handle: the catalogue messages are loaded from (null: the built-in one).
using HRESMODULE = const MessageCatalogue*;

// Ids of the messages.
inline constexpr std::uint32_t IDS_TIME_ATTRIBUTE_MISSING = 103;
inline constexpr std::uint32_t IDS_INVALID_NETWORK_CONFIG = 104;
inline constexpr std::uint32_t IDS_ATTRIBUTE_VALUE = 105;
inline constexpr std::uint32_t IDS_NO_NAME_FIELDS = 106;
inline constexpr std::uint32_t IDS_INVALID_NAME_SETUP = 107;
inline constexpr std::uint32_t IDS_SOLVE_REQUIRED = 108;
inline constexpr std::uint32_t IDS_REBUILD_REQUIRED = 109;
inline constexpr std::uint32_t IDS_INVALID_CONFIG_FILE = 110;
inline constexpr std::uint32_t IDS_INVALID_SOURCE_SETUP = 111;
inline constexpr std::uint32_t IDS_INSUFFICIENT_SOLVE_RESULT = 112;
inline constexpr std::uint32_t IDS_INVALID_FIELD_VALUE = 113;
inline constexpr std::uint32_t IDS_INSUFFICIENT_STOPS = 114;
inline constexpr std::uint32_t IDS_INVALID_LENGTH_UNITS = 115;
inline constexpr std::uint32_t IDS_GENERATING_FOR = 116;
inline constexpr std::uint32_t IDS_INITIALIZING = 117;
inline constexpr std::uint32_t IDS_CONFIG_FILE_MISSING = 118;
inline constexpr std::uint32_t IDS_LANGUAGE_NOT_FOUND = 119;
inline constexpr std::uint32_t IDS_STYLE_NOT_FOUND = 120;
inline constexpr std::uint32_t IDS_NAME_FIELD_MISSING = 121;
inline constexpr std::uint32_t IDS_PRIMARY_NAME = 122;
inline constexpr std::uint32_t IDS_ALTERNATE_NAME = 123;
inline constexpr std::uint32_t IDS_TIME_WINDOWS_ATTRIBUTE = 124;
inline constexpr std::uint32_t IDS_DEFAULT_LANGUAGE_USED = 125;
} // namespace qm
