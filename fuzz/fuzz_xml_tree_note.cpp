// A note about a file's bytes, as the tree reader finds it in the cache folder: any file is taken
// for a note exactly when it holds that note's bytes, nothing more or less.

#include "FuzzInputFile.h"
#include "XmlTreeImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = rovadel::fuzz::WriteInputFile(data, size, "xml-note");
    if (path.empty())
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // A note whose text is the input after its header's place, so that most inputs share a
    // beginning with it.
    const std::size_t header = sizeof(QXML::SNoteHeader);
    const std::string note =
        QXML::CXmlTreeImage::MakeNote(0x5eed, 0xd16e57, size > header ? input.substr(header) : "");
    if (QXML::CXmlTreeImage::HasNote(path, note) != (input == note))
        std::abort();
    // The file's own bytes are its note; a byte more or less is not.
    if (QXML::CXmlTreeImage::HasNote(path, input) != (size != 0))
        std::abort();
    if (size != 0 && (QXML::CXmlTreeImage::HasNote(path, input.substr(0, size - 1)) ||
                      QXML::CXmlTreeImage::HasNote(path, std::string(input) + '\0')))
        std::abort();
    return 0;
}
