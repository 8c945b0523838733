/*
 * Supplies message texts by number, from a language's text file with built-in English behind it.
 * LoadLanguage normalises the language name, picks the file in the install folder and has LoadFile
 * parse it into a map. Find looks in that map first and then in the one shared English catalogue,
 * so a translation may cover only some of the messages. The loaders return null when no file
 * opens, and leave the choice of a substitute to their caller.
 */
#include "platform/qm/MessageCatalogue.h"

#include "platform/qm/SxS.h"
#include "platform/win/Crt.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace qm
{
namespace
{
const std::map<std::uint32_t, std::u16string>& EnglishTexts()
{
    static const std::map<std::uint32_t, std::u16string> texts = {
        {103, u"Time attribute specified for directions engine does not exist in network dataset."},
        {104, u"Invalid directions configuration in the network dataset."},
        {105, u"Unable to get attribute value. The network dataset may need to be rebuilt."},
        {106, u"No name fields specified in the directions setup for the source [%s]."},
        {107, u"Invalid name setup in the directions for the source [%s]."},
        {108, u"Solve required prior to generating directions."},
        {109, u"Network must be rebuilt prior to generating directions."},
        {110, u"Invalid directions configuration file."},
        {111, u"Invalid directions setup for the source [%s]."},
        {112, u"Insufficient solve result. Required attribute not found."},
        {113, u"Invalid field value."},
        {114, u"Insufficient stops table. Required attribute not found."},
        {115, u"Invalid directions length units."},
        {116, u"Generating directions for \"%s\""},
        {117, u"Initializing"},
        {118, u"Directions configuration file missing [%s]."},
        {119, u"Specified language cannot be found."},
        {120, u"Specified style cannot be found."},
        {121,
         u"Invalid name setup in the directions for the source [%1].\nThe %2 field %3 cannot be "
         u"found."},
        {122, u"Primary Name"},
        {123, u"Alternate%d Name"},
        {124, u"When time windows are enabled, the directions attribute must match the impedance "
              u"attribute."},
        {125,
         u"Default %1 language was used for directions because the specified language, %2, was "
         u"not found."},
    };
    return texts;
}

std::u16string Unescape(std::string_view text)
{
    std::string raw;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size())
        {
            // The increment consumes the escaped character, so a doubled backslash yields one and
            // cannot start another escape. Characters other than n and t stand for themselves, and
            // a lone backslash at the end of the text is kept.
            const char c = text[++i];
            raw.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
        }
        else
            raw.push_back(text[i]);
    }
    return rovadel::crt::Utf8ToUtf16(raw);
}

// "de_DE" and "de-de" become "de-DE".
std::string Normalise(std::string_view language)
{
    // The first separator switches from lower to upper case, and an encoding or modifier suffix
    // ends the scan: "de_DE.UTF-8" becomes "de-DE".
    std::string out;
    bool country = false;
    for (char c : language)
    {
        if (c == '_' || c == '-')
        {
            out.push_back('-');
            country = true;
        }
        else if (c == '.' || c == '@')
            break;
        else
            out.push_back(static_cast<char>(country ? std::toupper(static_cast<unsigned char>(c))
                                                    : std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}
} // namespace

MessageCatalogue::MessageCatalogue(std::string language,
                                   std::map<std::uint32_t, std::u16string> texts)
    : m_language(std::move(language)), m_texts(std::move(texts))
{
}

const MessageCatalogue& MessageCatalogue::BuiltIn()
{
    // Built on first use and kept for the life of the process; Find compares addresses with this
    // one object to know where to stop.
    static const MessageCatalogue english("en-US", EnglishTexts());
    return english;
}

// Each entry is a decimal number, a tab and the escaped text. Lines that don't fit this are
// skipped rather than failing the load, so a file that opens gives a catalogue even if it ends up
// empty.
std::unique_ptr<MessageCatalogue> MessageCatalogue::LoadFile(const std::string& path,
                                                             std::string language)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::map<std::uint32_t, std::u16string> texts;
    std::string line;
    bool first = true;
    while (std::getline(in, line))
    {
        // A UTF-8 byte order mark can only precede the first line; left in place, it would make
        // that line's number unreadable.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        // The file is opened in binary mode, so the carriage return of a CRLF ending may still be
        // there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        std::uint32_t id = 0;
        bool digits = true;
        for (std::size_t i = 0; i < tab; ++i)
        {
            // The limit is tested before the next digit is added, which keeps the sum within 32
            // bits: 100000000 may still grow to at most 1000000009, and any further digit rejects
            // the line.
            if (line[i] < '0' || line[i] > '9' || id > 100000000u)
            {
                digits = false;
                break;
            }
            id = id * 10 + static_cast<std::uint32_t>(line[i] - '0');
        }
        // A number that occurs twice keeps its last text. Only the first tab separates, so later
        // ones belong to the text.
        if (digits)
            texts[id] = Unescape(std::string_view(line).substr(tab + 1));
    }
    return std::make_unique<MessageCatalogue>(std::move(language), std::move(texts));
}

std::unique_ptr<MessageCatalogue> MessageCatalogue::LoadLanguage(std::string_view language)
{
    const std::string name = Normalise(language);
    if (name.empty())
        return nullptr;
    const std::string folder = TOVUSxS::GetCurrentInstallDirNarrow() + "/Rovadel/Messages/";
    if (auto catalogue = LoadFile(folder + name + ".txt", name))
        return catalogue;
    const std::size_t dash = name.find('-');
    // Falls back from the regional file to the plain language: "de-AT" without a file of its own
    // loads de.txt, and the catalogue is then named "de".
    if (dash != std::string::npos)
        return LoadFile(folder + name.substr(0, dash) + ".txt", name.substr(0, dash));
    return nullptr;
}

std::u16string_view MessageCatalogue::Find(std::uint32_t id) const
{
    // The view points into the catalogue's own map, so it must not outlive the catalogue.
    if (const auto found = m_texts.find(id); found != m_texts.end())
        return found->second;
    // The address check ends the recursion: a number unknown to the English catalogue too gives an
    // empty view.
    if (this != &BuiltIn())
        return BuiltIn().Find(id);
    return {};
}

// Looks only at this catalogue's own texts, so it can be false for a number that Find answers in
// English.
bool MessageCatalogue::Holds(std::uint32_t id) const { return m_texts.count(id) != 0; }
} // namespace qm
