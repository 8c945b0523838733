#include "XmlTreeImage.h"

#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QXML
{

namespace
{

// The layout's version and the byte order it was written in. The version changes with any change
// of the layout, and with any change of the tree the scanner or the store makes of some bytes, so
// that no image of an older tree is taken.
constexpr char kMagic[8] = {'R', 'V', 'T', 'R', 'E', 'E', '1',
                            std::endian::native == std::endian::little ? 'l' : 'b'};

// The notes' layout version and byte order.
constexpr char kNoteMagic[8] = {'R', 'V', 'N', 'O', 'T', 'E', '1',
                                std::endian::native == std::endian::little ? 'l' : 'b'};

constexpr std::uint64_t kOddA = 0x9E3779B97F4A7C15u;
constexpr std::uint64_t kOddB = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t kOddC = 0x165667B19E3779F9u;

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) noexcept
{
    return std::rotl(lane + word * kOddB, 31) * kOddA;
}

// The 128-bit product of a and b folded to 64 bits.
std::uint64_t Fold(std::uint64_t a, std::uint64_t b) noexcept
{
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t Word(const char* bytes) noexcept
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

template <class T> T RecordAt(const std::byte* at, std::size_t index) noexcept
{
    T record;
    std::memcpy(&record, at + index * sizeof(T), sizeof(T));
    return record;
}

} // namespace

std::uint64_t CXmlTreeImage::DigestOf(const char* bytes, std::size_t size) noexcept
{
    // Two lanes of sixteen bytes, each pair of words folded with its lane's past: a word's place
    // counts. (A file is digested on every read, before its image can be taken: a fold of 128-bit
    // products takes fewer steps a byte than a mix of each word on its own.)
    std::uint64_t lanes[2] = {kOddA + kOddB, kOddB - kOddC};
    std::size_t i = 0;
    for (; size - i >= 32; i += 32)
    {
        lanes[0] = Fold(Word(bytes + i) ^ lanes[0], Word(bytes + i + 8) ^ kOddC);
        lanes[1] = Fold(Word(bytes + i + 16) ^ lanes[1], Word(bytes + i + 24) ^ kOddA);
    }
    std::uint64_t digest = Fold(lanes[0] ^ kOddB, std::rotl(lanes[1], 17) ^ kOddC) + size;
    for (; size - i >= 8; i += 8)
        digest = std::rotl(digest ^ Mix(0, Word(bytes + i)), 27) * kOddA + kOddC;
    for (; i < size; ++i)
        digest = std::rotl(digest ^ static_cast<unsigned char>(bytes[i]) * kOddC, 11) * kOddA;
    digest ^= digest >> 33;
    digest *= kOddB;
    digest ^= digest >> 29;
    digest *= kOddC;
    return digest ^ digest >> 32;
}

namespace
{

// The user's cache folder of the images and notes, ending in a separator; empty when there is
// none to use. (Texts put together: a path is split into its parts on every step of its own.)
std::string CacheFolder()
{
    // ROVADEL_CACHE=off keeps every process from reading or leaving images; a relative
    // XDG_CACHE_HOME is no cache folder.
    if (const char* setting = std::getenv("ROVADEL_CACHE");
        setting != nullptr && std::string_view(setting) == "off")
        return {};
    const auto under = [](const char* base, std::string_view rest)
    {
        std::string folder(base);
        if (folder.back() != '/')
            folder += '/';
        folder += rest;
        return folder;
    };
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        return under(cache, "rovadel/");
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return under(home, ".cache/rovadel/");
    return {};
}

} // namespace

std::filesystem::path CXmlTreeImage::PathOf(std::uint64_t digest, std::size_t size)
{
    std::string folder = CacheFolder();
    if (folder.empty())
        return {};
    char name[64];
    std::snprintf(name, sizeof name, "xml-tree-%016llx-%llx.%.7s",
                  static_cast<unsigned long long>(digest), static_cast<unsigned long long>(size),
                  kMagic);
    folder += name;
    return std::filesystem::path(std::move(folder));
}

std::filesystem::path CXmlTreeImage::NotePathOf(std::uint64_t digest,
                                                std::size_t size,
                                                std::string_view kind,
                                                std::string_view text)
{
    std::string folder = CacheFolder();
    // A kind is a short name of letters, digits and '-', so that it makes no path of its own.
    const bool named = !kind.empty() && kind.size() <= 16 &&
                       kind.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") ==
                           std::string_view::npos;
    if (folder.empty() || !named)
        return {};
    char name[112];
    std::snprintf(name, sizeof name, "xml-note-%016llx-%llx-%.*s-%016llx.%.7s",
                  static_cast<unsigned long long>(digest), static_cast<unsigned long long>(size),
                  static_cast<int>(kind.size()), kind.data(),
                  static_cast<unsigned long long>(DigestOf(text.data(), text.size())), kNoteMagic);
    folder += name;
    return std::filesystem::path(std::move(folder));
}

std::string CXmlTreeImage::MakeNote(std::uint64_t digest, std::size_t size, std::string_view text)
{
    SNoteHeader header{};
    std::memcpy(header.magic, kNoteMagic, sizeof header.magic);
    header.sourceSize = size;
    header.sourceDigest = digest;
    header.textSize = text.size();
    std::string note(reinterpret_cast<const char*>(&header), sizeof header);
    note.append(text);
    return note;
}

bool CXmlTreeImage::HasNote(const std::filesystem::path& path, std::string_view note) noexcept
{
    if (path.empty() || note.empty())
        return false;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    // The note is the file's whole content, byte for byte: one byte more or less is no note.
    bool same = false;
    struct stat status{};
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uint64_t>(status.st_size) == note.size())
    {
        char held[512];
        std::unique_ptr<char[]> large;
        char* bytes = held;
        if (note.size() > sizeof held)
        {
            large.reset(new (std::nothrow) char[note.size()]);
            bytes = large.get();
        }
        std::size_t read = 0;
        while (bytes != nullptr && read < note.size())
        {
            const ::ssize_t got = ::read(file, bytes + read, note.size() - read);
            if (got <= 0)
                break;
            read += static_cast<std::size_t>(got);
        }
        same = bytes != nullptr && read == note.size() &&
               std::memcmp(bytes, note.data(), note.size()) == 0;
    }
    ::close(file);
    return same;
}

std::string CXmlTreeImage::Make(const CXmlElement& document, std::uint64_t digest, std::size_t size)
{
    std::u16string units;
    const auto keep = [&](const char16_t* text, std::size_t length)
    {
        const auto offset = static_cast<std::uint32_t>(units.size());
        units.append(text, length);
        units.push_back(0);
        return offset;
    };
    // A document's names repeat; each is kept once.
    std::unordered_map<std::u16string_view, std::uint32_t> names;
    const auto keepName = [&](const char16_t* name, std::uint32_t& length)
    {
        const std::u16string_view text(name);
        length = static_cast<std::uint32_t>(text.size());
        const auto [known, added] = names.try_emplace(text, 0);
        if (added)
            known->second = keep(name, length);
        return known->second;
    };

    // Document order: each element's children before its next sibling, which is told its index
    // by the element before it.
    std::vector<SImageElement> elements;
    std::vector<SImageAttribute> attributes;
    struct SPending
    {
        const CXmlElement* element;
        std::uint32_t previousSibling;
    };
    for (std::vector<SPending> pending{{&document, kNoImageIndex}}; !pending.empty();)
    {
        const SPending next = pending.back();
        pending.pop_back();
        const CXmlElement* const element = next.element;
        const auto index = static_cast<std::uint32_t>(elements.size());
        if (next.previousSibling != kNoImageIndex)
            elements[next.previousSibling].nextSibling = index;
        SImageElement record{};
        record.name = keepName(element->m_name, record.nameLength);
        record.firstChild = element->m_firstChild != nullptr ? index + 1 : kNoImageIndex;
        record.nextSibling = kNoImageIndex;
        record.text = element->m_text != nullptr ? keep(element->m_text, element->m_textLength)
                                                 : kNoImageIndex;
        record.textLength = element->m_textLength;
        record.firstAttribute = static_cast<std::uint32_t>(attributes.size());
        record.attributeCount = element->m_attributeCount;
        for (std::uint32_t i = 0; i < element->m_attributeCount; ++i)
        {
            const SXmlAttribute& attribute = element->m_attributes[i];
            SImageAttribute kept{};
            kept.name = keepName(attribute.name, kept.nameLength);
            kept.value = keep(attribute.value, attribute.valueLength);
            kept.valueLength = attribute.valueLength;
            attributes.push_back(kept);
        }
        elements.push_back(record);
        if (element->m_nextSibling != nullptr)
            pending.push_back({element->m_nextSibling, index});
        if (element->m_firstChild != nullptr)
            pending.push_back({element->m_firstChild, kNoImageIndex});
    }
    // Offsets past 32 bits are no image (no file of the plain form held at once comes near).
    if (units.size() >= kNoImageIndex || elements.size() >= kNoImageIndex ||
        attributes.size() >= kNoImageIndex)
        return {};

    SImageHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.sourceSize = size;
    header.sourceDigest = digest;
    header.elementCount = static_cast<std::uint32_t>(elements.size());
    header.attributeCount = static_cast<std::uint32_t>(attributes.size());
    header.unitCount = static_cast<std::uint32_t>(units.size());
    std::string image(sizeof header + elements.size() * sizeof(SImageElement) +
                          attributes.size() * sizeof(SImageAttribute) +
                          units.size() * sizeof(char16_t),
                      '\0');
    char* out = image.data();
    const auto put = [&](const void* from, std::size_t bytes)
    {
        if (bytes != 0)
            std::memcpy(out, from, bytes);
        out += bytes;
    };
    put(&header, sizeof header);
    put(elements.data(), elements.size() * sizeof(SImageElement));
    put(attributes.data(), attributes.size() * sizeof(SImageAttribute));
    put(units.data(), units.size() * sizeof(char16_t));
    return image;
}

bool CXmlTreeImage::Read(const std::byte* image,
                         std::size_t imageSize,
                         std::uint64_t digest,
                         std::size_t size,
                         CXmlTreeStore& store)
{
    store.Clear();
    if (image == nullptr || imageSize < sizeof(SImageHeader) ||
        reinterpret_cast<std::uintptr_t>(image) % alignof(char16_t) != 0)
        return false;
    const auto header = RecordAt<SImageHeader>(image, 0);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.sourceSize != size ||
        header.sourceDigest != digest || header.reserved != 0)
        return false;
    // The document and its root element at least; every count within the image's size.
    const std::uint64_t elementCount = header.elementCount;
    const std::uint64_t attributeCount = header.attributeCount;
    const std::uint64_t unitCount = header.unitCount;
    if (elementCount < 2 || elementCount >= kNoImageIndex || unitCount == 0 ||
        sizeof header + elementCount * sizeof(SImageElement) +
                attributeCount * sizeof(SImageAttribute) + unitCount * sizeof(char16_t) !=
            imageSize)
        return false;
    const std::byte* const elementRecords = image + sizeof header;
    const std::byte* const attributeRecords = elementRecords + elementCount * sizeof(SImageElement);
    // Units lie at an even offset of the image.
    const auto* const units = reinterpret_cast<const char16_t*>(
        attributeRecords + attributeCount * sizeof(SImageAttribute));
    // A text inside the units and terminated there; the sum cannot wrap in 64 bits.
    const auto textAt = [units, unitCount](std::uint32_t offset,
                                           std::uint32_t length) noexcept -> const char16_t*
    {
        const std::uint64_t end = std::uint64_t{offset} + length;
        return end < unitCount && units[end] == 0 ? units + offset : nullptr;
    };
    const auto refuse = [&]
    {
        store.Clear();
        return false;
    };

    store.StartDocument();
    CXmlElement* const document = store.Document();
    CXmlElement* const elements = store.NewElements(static_cast<std::size_t>(elementCount - 1));
    SXmlAttribute* const attributes =
        attributeCount != 0 ? store.NewAttributes(static_cast<std::size_t>(attributeCount))
                            : nullptr;
    for (std::size_t i = 0; i < attributeCount; ++i)
    {
        const auto record = RecordAt<SImageAttribute>(attributeRecords, i);
        const char16_t* const name = textAt(record.name, record.nameLength);
        const char16_t* const value = textAt(record.value, record.valueLength);
        if (name == nullptr || value == nullptr)
            return refuse();
        attributes[i] = SXmlAttribute{name, value, record.valueLength};
    }
    // A child or a sibling comes after its element, and every element but the document is the
    // child or the sibling of exactly one: a tree, whose every walk ends and sees each element once.
    std::vector<unsigned char> reached(static_cast<std::size_t>(elementCount));
    {
        // The document: its root element and nothing else.
        const auto record = RecordAt<SImageElement>(elementRecords, 0);
        if (record.firstChild != 1 || record.nextSibling != kNoImageIndex ||
            record.text != kNoImageIndex || record.attributeCount != 0 ||
            record.firstAttribute > attributeCount)
            return refuse();
        reached[1] = 1;
        document->m_firstChild = elements;
    }
    for (std::uint32_t i = 1; i < elementCount; ++i)
    {
        if (reached[i] == 0)
            return refuse();
        const auto record = RecordAt<SImageElement>(elementRecords, i);
        if (std::uint64_t{record.firstAttribute} + record.attributeCount > attributeCount)
            return refuse();
        const char16_t* const name = textAt(record.name, record.nameLength);
        const char16_t* const text =
            record.text != kNoImageIndex ? textAt(record.text, record.textLength) : u"";
        if (name == nullptr || text == nullptr)
            return refuse();
        // The child and the sibling: none, or after i (one unsigned comparison for
        // i < index < elementCount; none, kNoImageIndex, is never an element) and not reached yet.
        const std::uint64_t later = elementCount - i - 1;
        const std::uint32_t child = record.firstChild;
        const std::uint32_t sibling = record.nextSibling;
        if (child != kNoImageIndex)
        {
            if (std::uint64_t{child} - i - 1 >= later || reached[child] != 0)
                return refuse();
            reached[child] = 1;
        }
        if (sibling != kNoImageIndex)
        {
            if (std::uint64_t{sibling} - i - 1 >= later || reached[sibling] != 0)
                return refuse();
            reached[sibling] = 1;
        }
        // Every field set at once, after the checks.
        const bool hasText = record.text != kNoImageIndex;
        ::new (elements + (i - 1))
            CXmlElement(name, child != kNoImageIndex ? elements + (child - 1) : nullptr,
                        sibling != kNoImageIndex ? elements + (sibling - 1) : nullptr,
                        hasText ? text : nullptr, hasText ? record.textLength : 0,
                        record.attributeCount != 0 ? attributes + record.firstAttribute : nullptr,
                        record.attributeCount);
    }
    // One root element.
    if (elements[0].m_nextSibling != nullptr)
        return refuse();
    return true;
}

void CXmlTreeImage::Write(const std::filesystem::path& path, std::string_view image) noexcept
{
    if (path.empty() || image.empty())
        return;
    try
    {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        // Aside under a name of this write's own, then renamed over: a reader sees the whole
        // image or none.
        static std::atomic<unsigned> writes{0};
        std::filesystem::path aside = path;
        aside += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(writes++);
        bool written = false;
        {
            std::ofstream file(aside, std::ios::binary | std::ios::trunc);
            written = file && file.write(image.data(), static_cast<std::streamsize>(image.size())) &&
                      file.flush();
        }
        if (written)
            std::filesystem::rename(aside, path, ignored);
        std::filesystem::remove(aside, ignored);
    }
    catch (const std::exception&)
    {
        // (Only the next process's speed depends on it.)
    }
}

bool CXmlTreeImageFile::Open(const std::filesystem::path& path) noexcept
{
    Close();
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat status{};
    void* mapped = MAP_FAILED;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE,
                        file, 0);
    ::close(file);
    if (mapped == MAP_FAILED)
        return false;
    m_data = static_cast<const std::byte*>(mapped);
    m_size = static_cast<std::size_t>(status.st_size);
    return true;
}

void CXmlTreeImageFile::Close() noexcept
{
    if (m_data != nullptr)
        ::munmap(const_cast<std::byte*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
}

} // namespace QXML
