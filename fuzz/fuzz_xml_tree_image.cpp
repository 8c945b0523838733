// The image of a read tree, as the tree reader takes it from the cache folder: any bytes whose
// header names the file's size and digest must be refused or give a tree whose every walk ends
// inside the image.

#include "XmlTreeImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

constexpr std::uint64_t kSize = 0x5eed;
constexpr std::uint64_t kDigest = 0xd16e57;

// Reads every unit of every name, text and value the tree hands out.
std::size_t Walk(const QXML::CXmlElement* document)
{
    std::size_t units = 0;
    const auto length = [&](const char16_t* text)
    {
        for (; *text != 0; ++text)
            ++units;
    };
    std::vector<const QXML::CXmlElement*> pending{document};
    while (!pending.empty())
    {
        const QXML::CXmlElement* const element = pending.back();
        pending.pop_back();
        length(element->GetName());
        if (element->GetText() != nullptr)
            units += element->GetTextLength() + (element->GetText()[element->GetTextLength()] == 0);
        for (const char16_t* name : {u"id", u"k", u"name"})
            if (const QXML::SXmlAttribute* attribute = element->FindAttribute(name))
                units += attribute->valueLength + (attribute->value[attribute->valueLength] == 0);
        if (element->GetNextSibling() != nullptr)
            pending.push_back(element->GetNextSibling());
        if (element->GetFirstChild() != nullptr)
            pending.push_back(element->GetFirstChild());
    }
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Aligned as a mapping is; the header made to name the file, so that the checks past it run.
    std::vector<std::uint64_t> aligned(size / sizeof(std::uint64_t) + 1);
    auto* const image = reinterpret_cast<std::byte*>(aligned.data());
    if (size != 0)
        std::memcpy(image, data, size);
    if (size >= sizeof(QXML::SImageHeader))
    {
        std::memcpy(image + offsetof(QXML::SImageHeader, sourceSize), &kSize, sizeof kSize);
        std::memcpy(image + offsetof(QXML::SImageHeader, sourceDigest), &kDigest, sizeof kDigest);
    }
    QXML::CXmlTreeStore store;
    if (QXML::CXmlTreeImage::Read(image, size, kDigest, kSize, store))
        Walk(store.Document());
    return 0;
}
