/*
 * Gives the limits of a whole-number field and words the message about a stored value the field
 * cannot answer.
 */
#include "StoredNumbers.h"

#include "host/GeodatabaseIds.h"

namespace rovadel::host::gdb
{
std::pair<long long, long long> WholeNumberRange(std::int32_t fieldType)
{
    return fieldType == kFieldSmallInteger ? std::make_pair(-32768LL, 32767LL)
                                           : std::make_pair(-2147483648LL, 2147483647LL);
}

std::string
UnreadableNumberWhy(std::int32_t fieldType, std::string_view storedType, std::string text)
{
    if (text.size() > 40)
    {
        // Steps back over UTF-8 continuation bytes so that no character is split: with a two-byte
        // character at bytes 39 and 40, the cut moves from 40 to 39.
        std::size_t cut = 40;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut) + "...";
    }
    if (storedType == "text" || storedType == "blob")
        return "the number field holds the " + std::string(storedType) + " \"" + text + "\"";
    const auto [low, high] = WholeNumberRange(fieldType);
    return "the whole-number field holds " + text + ", which is no whole number from " +
           std::to_string(low) + " to " + std::to_string(high);
}
} // namespace rovadel::host::gdb
