#pragma once

// The image of a read tree: the tree of a file of the plain form as the next process can take it
// without scanning the file again. It is kept in the user's cache folder under the size and
// digest of the bytes it was read from, and it is taken only for those very bytes and only when
// it is whole: every name and text inside its units, terminated, every child and sibling after
// its element (so that no walk loops), every attribute list inside its attributes. Anything else
// is no image, and the file is scanned.
//
// Layout (native byte order, which the magic records): SImageHeader; elementCount SImageElement,
// the document first and the others in document order; attributeCount SImageAttribute, each
// element's together; unitCount UTF-16 units, each name and text followed by a NUL.

#include "XmlTreeStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace QXML
{

// Files smaller than this are scanned every time: their scan costs little more than an image.
inline constexpr std::size_t kImagedFrom = std::size_t{16} << 10;

struct SImageHeader
{
    char magic[8];
    std::uint64_t sourceSize;
    std::uint64_t sourceDigest;
    std::uint32_t elementCount;
    std::uint32_t attributeCount;
    std::uint32_t unitCount;
    std::uint32_t reserved;
};

// Offsets count units; indices count elements or attributes.
struct SImageElement
{
    std::uint32_t name;
    std::uint32_t nameLength;
    std::uint32_t firstChild;
    std::uint32_t nextSibling;
    std::uint32_t text;
    std::uint32_t textLength;
    std::uint32_t firstAttribute;
    std::uint32_t attributeCount;
};

struct SImageAttribute
{
    std::uint32_t name;
    std::uint32_t nameLength;
    std::uint32_t value;
    std::uint32_t valueLength;
};

// A note about some bytes: the header, then textSize bytes of text.
struct SNoteHeader
{
    char magic[8];
    std::uint64_t sourceSize;
    std::uint64_t sourceDigest;
    std::uint64_t textSize;
};

// No child, sibling or text.
inline constexpr std::uint32_t kNoImageIndex = 0xFFFFFFFFu;

class CXmlTreeImage
{
  public:
    // The digest the images are kept under: every byte counts, in its place.
    static std::uint64_t DigestOf(const char* bytes, std::size_t size) noexcept;
    // The image file of bytes of this size and digest; empty when the user has no cache folder.
    static std::filesystem::path PathOf(std::uint64_t digest, std::size_t size);
    // The image of a document read from bytes of this size and digest.
    static std::string Make(const CXmlElement& document, std::uint64_t digest, std::size_t size);
    // Builds the tree of image into store when it is a whole image of bytes of this size and
    // digest; else false, with the store cleared. The tree's names and texts lie in image, which
    // must outlive it.
    static bool Read(const std::byte* image,
                     std::size_t imageSize,
                     std::uint64_t digest,
                     std::size_t size,
                     CXmlTreeStore& store);
    // The note of that kind and text about bytes of this size and digest; empty when the user
    // has no cache folder or kind is not a short name of letters, digits and '-'.
    static std::filesystem::path NotePathOf(std::uint64_t digest,
                                            std::size_t size,
                                            std::string_view kind,
                                            std::string_view text);
    static std::string MakeNote(std::uint64_t digest, std::size_t size, std::string_view text);
    // Whether the regular file at path holds exactly note, nothing more.
    static bool HasNote(const std::filesystem::path& path, std::string_view note) noexcept;
    // Leaves image at path, whole or not at all (written aside, then renamed); a folder that
    // cannot be made or written leaves nothing, silently.
    static void Write(const std::filesystem::path& path, std::string_view image) noexcept;
};

// An image file mapped for reading while a tree lives on it.
class CXmlTreeImageFile
{
  public:
    CXmlTreeImageFile() = default;
    CXmlTreeImageFile(const CXmlTreeImageFile&) = delete;
    CXmlTreeImageFile& operator=(const CXmlTreeImageFile&) = delete;
    ~CXmlTreeImageFile() { Close(); }

    // Whether the regular file at path is now mapped.
    bool Open(const std::filesystem::path& path) noexcept;
    void Close() noexcept;
    const std::byte* Data() const noexcept { return m_data; }
    std::size_t Size() const noexcept { return m_size; }

  private:
    const std::byte* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace QXML
