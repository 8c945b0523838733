/*
 * Checks that a large plain XML file, once scanned, is read again from a binary image in the cache
 * folder, with the same tree the DOM gives. The tests write a document into a temporary folder,
 * call Read, and judge its flags together with the files Images finds. The cache folder belongs to
 * the fixture, so the first read of a document meets no image and later reads depend on what it
 * left. One test spoils chosen bytes of a whole image and expects a fresh scan; the last works on
 * the digest alone.
 */
#include "XmlTreeImage.h"
#include "core/XmlTree.h"
#include "support/core/XmlTreeDifference.h"
#include "support/platform/TempFolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using QXML::SImageAttribute;
using QXML::SImageElement;
using QXML::SImageHeader;

// Widens byte by byte, which is right for ASCII only: a byte from 0x80 up would not become the
// character it encodes.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A plain document past the imaged size, of every kind of content the scanner reads itself.
std::string LargePlainDocument(const std::string& mark = "m")
{
    std::string document = "<?xml version='1.0' encoding='utf-8'?>\n<!-- head -->\n<Root k='" +
                           mark + "'>\n";
    for (int i = 0; document.size() < QXML::kImagedFrom + 4096; ++i)
    {
        const std::string n = std::to_string(i);
        // The first text of an item runs over the comment and the references up to Child, so item
        // 0 gives "text 0more" and then a 0 in angle brackets. Tests rely on these exact words,
        // and on "text 7" first appearing in item 7.
        document += "  <Item id='" + n + "' name=\"a&amp;b &#x42; \xC3\xBC\" empty=''>text " + n +
                    "<!-- c -->more &lt;" + n + "&gt;<Child v='" + n + "'/>after</Item>\n";
        document += "  <Empty/><Spaced a='1'\n     b='2'  >\n  </Spaced>\n";
    }
    return document + "</Root>\n";
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The image files in the cache folder.
std::vector<fs::path> Images(const fs::path& cache)
{
    std::vector<fs::path> images;
    // Before any image is written the folder may not exist; the error code turns that into an
    // empty list instead of an exception.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(cache / "rovadel", ignored))
        images.push_back(entry.path());
    return images;
}

struct SRead
{
    std::string difference;
    bool readItself = false;
    bool fromImage = false;
};

SRead Read(const fs::path& file)
{
    SRead read;
    read.difference = rovadel::test::XmlReadDifference(Wide(file.string()), &read.readItself,
                                                       &read.fromImage);
    return read;
}

// Members are initialised in the order they stand: the cache path needs m_folder and the
// environment variable needs the path, so they must not be reordered. On the way out the folder
// goes last.
class XmlTreeImage : public ::testing::Test
{
  protected:
    const rovadel::test::TempFolder m_folder;
    const fs::path m_cache = m_folder.Path() / "cache";
    const rovadel::test::ScopedEnv m_env{"XDG_CACHE_HOME", m_cache.string()};
    const rovadel::test::ScopedEnv m_setting{"ROVADEL_CACHE", ""};
};

// The first read scans the file and leaves its image; the next reads take it and give the same
// tree, the DOM's.
TEST_F(XmlTreeImage, ALargePlainFileIsReadFromTheImageItsFirstReadLeft)
{
    const fs::path file = m_folder.Write("large.xml", LargePlainDocument());
    const SRead first = Read(file);
    EXPECT_EQ(first.difference, "");
    EXPECT_TRUE(first.readItself);
    EXPECT_FALSE(first.fromImage);
    ASSERT_EQ(Images(m_cache).size(), 1u);
    for (int i = 0; i < 2; ++i)
    {
        const SRead again = Read(file);
        EXPECT_EQ(again.difference, "");
        EXPECT_TRUE(again.readItself);
        EXPECT_TRUE(again.fromImage);
    }
    // One reader, one file after another: each tree lives on its own image or scan.
    const fs::path other = m_folder.Write("other.xml", LargePlainDocument("other"));
    const std::unique_ptr<QXML::CXmlTreeReader> reader = CreateXmlTreeReader();
    // The order covers a change of file in both directions and a repeat: file comes from its
    // image, other is scanned and then taken from its new image, and file is taken again. Parse
    // returns the document node, whose first child is the root element.
    for (const fs::path& path : {file, other, other, file})
    {
        const QXML::CXmlElement* root = reader->Parse(Wide(path.string()).c_str())->GetFirstChild();
        const bool isOther = path == other;
        EXPECT_EQ(std::u16string(GetDomAttributeValue(root, u"k")), isOther ? u"other" : u"m");
        EXPECT_EQ(std::u16string(root->GetFirstChild()->GetText()), u"text 0more <0>");
    }
    EXPECT_EQ(Images(m_cache).size(), 2u);
}

// Small files, files Xerces-C reads and failing files leave no image; a cache folder that cannot
// be written, or ROVADEL_CACHE=off, leaves none and fails nothing.
TEST_F(XmlTreeImage, OnlyLargePlainFilesAreImaged)
{
    const std::string large = LargePlainDocument();
    // Cutting 8 bytes removes the root's end tag and the line end, so the CDATA section lands just
    // inside the root.
    const std::string cdata =
        large.substr(0, large.size() - 8) + "<![CDATA[x]]></Root>\n"; // read by Xerces-C
    // Without its last 3 bytes the document stops inside the root's end tag, so the fault shows
    // after nearly everything has been scanned.
    const std::string broken = large.substr(0, large.size() - 3);
    for (const std::string& document : {std::string("<a x='1'>small</a>"), cdata, broken})
    {
        const SRead read = Read(m_folder.Write("file.xml", document));
        EXPECT_EQ(read.difference, "");
        EXPECT_FALSE(read.fromImage);
    }
    EXPECT_TRUE(Images(m_cache).empty());
    {
        // The setting's "off": the folder is neither read nor written.
        const rovadel::test::ScopedEnv off("ROVADEL_CACHE", "off");
        const fs::path file = m_folder.Write("large.xml", large);
        for (int i = 0; i < 2; ++i)
        {
            const SRead read = Read(file);
            EXPECT_EQ(read.difference, "");
            EXPECT_TRUE(read.readItself);
            EXPECT_FALSE(read.fromImage);
        }
        EXPECT_TRUE(Images(m_cache).empty());
        EXPECT_TRUE(QXML::CXmlTreeImage::PathOf(1, 1).empty());
    }

    // A regular file stands where the cache folder should be, so no folder can be created beneath
    // it. This overrides the fixture's value.
    const rovadel::test::ScopedEnv fileAsCache("XDG_CACHE_HOME",
                                               m_folder.Write("plain", "x").string());
    for (int i = 0; i < 2; ++i)
    {
        const SRead read = Read(m_folder.Write("large.xml", large));
        EXPECT_EQ(read.difference, "");
        EXPECT_TRUE(read.readItself);
        EXPECT_FALSE(read.fromImage);
    }
    const rovadel::test::ScopedEnv relativeCache("XDG_CACHE_HOME", "relative");
    // A relative cache home does not count, and the fallback would be a folder under HOME; with
    // HOME emptied too there is no place left and the path is empty.
    const rovadel::test::ScopedEnv noHome("HOME", "");
    EXPECT_TRUE(QXML::CXmlTreeImage::PathOf(1, 1).empty());
}

// An image of other bytes, or one that is not whole, is not taken: the file is scanned (the tree
// is the DOM's) and a whole image left in its place.
TEST_F(XmlTreeImage, AnImageNotWholeOrOfOtherBytesIsNotTaken)
{
    const std::string document = LargePlainDocument();
    const fs::path file = m_folder.Write("large.xml", document);
    ASSERT_EQ(Read(file).difference, "");
    const std::vector<fs::path> images = Images(m_cache);
    ASSERT_EQ(images.size(), 1u);
    const fs::path image = images.front();
    const std::string whole = ReadBytes(image);
    SImageHeader header{};
    std::memcpy(&header, whole.data(), sizeof header);
    // The image starts with the header, followed by elementCount element records and then the
    // attribute records; the offsets below depend on that order. Records are copied out and back
    // with memcpy, as the string's bytes need not be aligned for them.
    const std::size_t elementsAt = sizeof header;
    const std::size_t attributesAt = elementsAt + header.elementCount * sizeof(SImageElement);
    const auto element = [&](std::string& bytes, std::size_t index, auto field, std::uint32_t value)
    {
        SImageElement record{};
        std::memcpy(&record, bytes.data() + elementsAt + index * sizeof record, sizeof record);
        record.*field = value;
        std::memcpy(bytes.data() + elementsAt + index * sizeof record, &record, sizeof record);
    };
    const auto attribute =
        [&](std::string& bytes, std::size_t index, auto field, std::uint32_t value)
    {
        SImageAttribute record{};
        std::memcpy(&record, bytes.data() + attributesAt + index * sizeof record, sizeof record);
        record.*field = value;
        std::memcpy(bytes.data() + attributesAt + index * sizeof record, &record, sizeof record);
    };
    const std::uint32_t units = header.unitCount;
    // Elements stand in document order: 0 is the document node, 1 Root, 2 the first Item, 3 its
    // Child. So a sibling link from 2 to 3 reaches Child twice, and a link from 3 to 2 runs
    // backwards. A name length of 2 on "Item" puts an "e" where the terminating zero is expected.
    const struct
    {
        const char* what;
        // Changes a whole image in place. Fixed offsets address the header: 8 is the source size,
        // 16 the digest, 24 the element count, 36 the reserved field.
        std::function<void(std::string&)> spoil;
    } cases[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut short", [](std::string& b) { b.pop_back(); }},
        {"one byte more", [](std::string& b) { b.push_back('\0'); }},
        {"header only", [](std::string& b) { b.resize(sizeof(SImageHeader)); }},
        {"other magic", [](std::string& b) { b[6] = '0'; }},
        {"other source size", [](std::string& b) { b[8] ^= 1; }},
        {"other digest", [](std::string& b) { b[16] ^= 1; }},
        {"one element more", [](std::string& b) { b[24] ^= 1; }},
        {"reserved", [](std::string& b) { b[36] = 1; }},
        {"no root", [&](std::string& b) { element(b, 0, &SImageElement::firstChild, ~0u); }},
        {"two roots", [&](std::string& b) { element(b, 1, &SImageElement::nextSibling, 2); }},
        {"document text", [&](std::string& b) { element(b, 0, &SImageElement::text, 0); }},
        {"child before", [&](std::string& b) { element(b, 1, &SImageElement::firstChild, 1); }},
        {"child past the end",
         [&](std::string& b) { element(b, 1, &SImageElement::firstChild, header.elementCount); }},
        {"sibling before", [&](std::string& b) { element(b, 3, &SImageElement::nextSibling, 2); }},
        {"reached twice", [&](std::string& b) { element(b, 2, &SImageElement::nextSibling, 3); }},
        {"name past the units", [&](std::string& b) { element(b, 2, &SImageElement::name, units); }},
        {"name unterminated",
         [&](std::string& b) { element(b, 2, &SImageElement::nameLength, 2); }},
        {"text too long",
         [&](std::string& b) { element(b, 2, &SImageElement::textLength, units); }},
        {"attributes past the end",
         [&](std::string& b)
         { element(b, 2, &SImageElement::firstAttribute, header.attributeCount); }},
        {"value unterminated",
         [&](std::string& b) { attribute(b, 1, &SImageAttribute::valueLength, 0); }},
        {"attribute name past the units",
         [&](std::string& b) { attribute(b, 0, &SImageAttribute::name, units - 1); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string spoiled = whole;
        c.spoil(spoiled);
        WriteBytes(image, spoiled);
        const SRead read = Read(file);
        EXPECT_EQ(read.difference, "");
        EXPECT_TRUE(read.readItself);
        EXPECT_FALSE(read.fromImage);
        // Left whole again.
        EXPECT_EQ(ReadBytes(image), whole);
        EXPECT_TRUE(Read(file).fromImage);
    }

    // The same size, one byte changed: the image of the old bytes is not the new file's.
    std::string changed = document;
    // One letter of item 7 changes case and the length stays, so only the digest can tell the two
    // documents apart.
    changed[changed.find("text 7")] = 'T';
    WriteBytes(file, changed);
    const SRead read = Read(file);
    EXPECT_EQ(read.difference, "");
    EXPECT_FALSE(read.fromImage);
    EXPECT_EQ(Images(m_cache).size(), 2u);
}

// The digest sees every byte in its place.
TEST(XmlTreeImageDigest, EveryByteCountsInItsPlace)
{
    std::string bytes = LargePlainDocument();
    const std::uint64_t digest = QXML::CXmlTreeImage::DigestOf(bytes.data(), bytes.size());
    for (const std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{100},
                                 bytes.size() / 2, bytes.size() - 9, bytes.size() - 1})
    {
        std::string changed = bytes;
        changed[at] ^= 0x20;
        EXPECT_NE(QXML::CXmlTreeImage::DigestOf(changed.data(), changed.size()), digest) << at;
        // Two words swapped.
        std::string swapped = bytes;
        // Rounds down to a multiple of 8 and leaves room for two words: offset 100 gives 96, so
        // bytes 96 to 103 change places with 104 to 111.
        const std::size_t word = std::min(at, bytes.size() - 16) & ~std::size_t{7};
        std::swap_ranges(swapped.begin() + word, swapped.begin() + word + 8,
                         swapped.begin() + word + 8);
        // Two equal words swapped leave the bytes as they were, and then the digest has to be
        // equal.
        if (swapped != bytes)
        {
            EXPECT_NE(QXML::CXmlTreeImage::DigestOf(swapped.data(), swapped.size()), digest)
                << at;
        }
    }
    EXPECT_NE(QXML::CXmlTreeImage::DigestOf(bytes.data(), bytes.size() - 1), digest);
    // A single zero byte must differ from no input, so the length has to count as well as the
    // values.
    EXPECT_NE(QXML::CXmlTreeImage::DigestOf("", 0), QXML::CXmlTreeImage::DigestOf("\0", 1));
}

} // namespace
