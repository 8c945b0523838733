#include "core/XmlTree.h"

#include "XercesReaders.h"
#include "XmlTreeImage.h"
#include "XmlTreeStore.h"
#include "core/CMyString.h"
#include "core/dirgen_xml_error.h"
#include "platform/win/Crt.h"
#include "platform/win/Module.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QXML
{

namespace detail
{

void ThrowXercesFailure(const SXercesFailure& failure)
{
    throw dirgen_xml_error(failure.context, failure.message, failure.file, failure.line,
                           failure.column);
}

} // namespace detail

namespace
{

// The store as the Xerces-C library builds it.
class CStoreEvents final : public detail::CXmlTreeEvents
{
  public:
    explicit CStoreEvents(CXmlTreeStore& store) noexcept : m_store(store) {}

    void Clear() noexcept override { m_store.Clear(); }
    void StartDocument() override { m_store.StartDocument(); }
    bool MadeDocument() const noexcept override { return m_store.Document() != nullptr; }
    SXmlAttribute* NewAttributes(std::size_t count) override
    {
        return m_store.NewAttributes(count);
    }
    const char16_t* Copy(const char16_t* text, std::uint32_t length) override
    {
        return m_store.Copy(text, length);
    }
    void StartElement(const char16_t* name,
                      std::uint32_t nameLength,
                      const SXmlAttribute* attributes,
                      std::size_t attributeCount,
                      bool empty) override
    {
        m_store.StartElement(name, nameLength, attributes, attributeCount, empty);
    }
    void EndElement() override { m_store.EndElement(); }
    void Characters(const char16_t* text, std::size_t length) override
    {
        m_store.Characters(text, length);
    }
    void EndText() override { m_store.EndText(); }

  private:
    CXmlTreeStore& m_store;
};

// Core's Xerces-C library, loaded on the first call; throws dirgen_xml_error "Cannot create XML
// parser" when it cannot be loaded.
const detail::SXercesReaders& XercesReaders()
{
    static rovadel::win::OnDemandLibrary& library = rovadel::win::OnDemandLibrary::Of(
        detail::kXercesReadersFile, sizeof(detail::SXercesReaders));
    std::string why;
    // It lies beside the platform library.
    if (const void* readers = library.Load(nullptr, why))
        return *static_cast<const detail::SXercesReaders*>(readers);
    throw dirgen_xml_error(u"Cannot create XML parser",
                           u"Xerces-C cannot be loaded: " + rovadel::crt::Utf8ToUtf16(why));
}

// A file descriptor closed on every way out.
class CFileDescriptor
{
  public:
    explicit CFileDescriptor(int descriptor) noexcept : m_descriptor(descriptor) {}
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    ~CFileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    int Get() const noexcept { return m_descriptor; }

  private:
    int m_descriptor;
};

// Whether the file holds exactly size bytes from where it is, now read into bytes: fewer, or
// more (a file that grew since its size was taken), is false.
bool ReadWhole(int descriptor, char* bytes, std::size_t size) noexcept
{
    std::size_t read = 0;
    while (read < size)
    {
        const ::ssize_t got = ::read(descriptor, bytes + read, size - read);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        read += static_cast<std::size_t>(got);
    }
    char more = 0;
    for (;;)
    {
        const ::ssize_t got = ::read(descriptor, &more, 1);
        if (got < 0 && errno == EINTR)
            continue;
        return got == 0;
    }
}

} // namespace

const SXmlAttribute* CXmlElement::FindAttribute(const char16_t* name) const noexcept
{
    // Most names differ in their first unit.
    const char16_t first = name[0];
    for (std::uint32_t i = 0; i < m_attributeCount; ++i)
    {
        const char16_t* a = m_attributes[i].name;
        if (*a != first)
            continue;
        // Two units a step: the second is read only after the first is equal and not the end.
        const char16_t* b = name;
        for (;;)
        {
            if (a[0] == 0)
                return &m_attributes[i];
            if (a[1] != b[1])
                break;
            if (a[1] == 0)
                return &m_attributes[i];
            a += 2;
            b += 2;
            if (a[0] != b[0])
                break;
        }
    }
    return nullptr;
}

void CXmlTreeStore::Clear() noexcept
{
    m_documentMade = false;
    m_document = CXmlElement();
    m_document.m_name = u"#document";
    m_open.clear();
    m_textOwner = nullptr;
    m_text.clear();
    m_elements.Clear();
    m_attributes.Clear();
    m_texts.Clear();
}

void CXmlTreeStore::StartDocument()
{
    Clear();
    m_documentMade = true;
    m_open.push_back({&m_document, nullptr});
}

const char16_t* CXmlTreeStore::Copy(const char16_t* text, std::uint32_t length)
{
    char16_t* const copy = m_texts.Allocate(length + std::size_t{1});
    std::copy(text, text + length, copy);
    copy[length] = 0;
    return copy;
}

const char16_t* CXmlTreeStore::StartElement(const char16_t* name,
                                            std::uint32_t nameLength,
                                            const SXmlAttribute* attributes,
                                            std::size_t attributeCount,
                                            bool empty)
{
    return StartKeptElement(Copy(name, nameLength), attributes, attributeCount, empty);
}

const char16_t* CXmlTreeStore::StartKeptElement(const char16_t* keptName,
                                                const SXmlAttribute* attributes,
                                                std::size_t attributeCount,
                                                bool empty)
{
    EndText();
    CXmlElement* const element = ::new (m_elements.Allocate(1)) CXmlElement();
    element->m_name = keptName;
    element->m_attributes = attributes;
    element->m_attributeCount = static_cast<std::uint32_t>(attributeCount);
    SOpen& parent = m_open.back();
    if (parent.lastChild != nullptr)
        parent.lastChild->m_nextSibling = element;
    else
        parent.element->m_firstChild = element;
    parent.lastChild = element;
    if (!empty)
        m_open.push_back({element, nullptr});
    return element->m_name;
}

void CXmlTreeStore::EndElement()
{
    EndText();
    if (m_open.size() > 1)
        m_open.pop_back();
}

void CXmlTreeStore::Characters(const char16_t* text, std::size_t length)
{
    if (m_open.size() < 2)
        return;
    CXmlElement* const element = m_open.back().element;
    if (m_textOwner == element)
        m_text.append(text, length);
    else if (element->m_text == nullptr)
    {
        m_textOwner = element;
        m_text.assign(text, length);
    }
}

void CXmlTreeStore::KeepText(const char16_t* text, std::size_t length)
{
    CXmlElement* const element = m_open.back().element;
    element->m_textLength = static_cast<std::uint32_t>(length);
    element->m_text = Copy(text, element->m_textLength);
}

void CXmlTreeStore::EndText()
{
    if (m_textOwner == nullptr)
        return;
    CXmlElement* const owner = m_textOwner;
    m_textOwner = nullptr;
    owner->m_textLength = static_cast<std::uint32_t>(m_text.size());
    owner->m_text = Copy(m_text.data(), owner->m_textLength);
}

class CXmlTreeReader::CImpl
{
  public:
    CXmlElement* Read(const char16_t* path)
    {
        const std::u16string pathText = path != nullptr ? path : u"";
        m_readItself = ReadPlain(pathText);
        if (m_readItself)
            return m_store.Document();
        detail::SXercesFailure failure;
        if (!m_xerces)
        {
            m_xerces = XercesReaders().newTreeRead(m_events, failure);
            if (!m_xerces)
                detail::ThrowXercesFailure(failure);
        }
        m_xerces->Read(pathText, failure);
        if (failure.failed)
            detail::ThrowXercesFailure(failure);
        return m_store.Document();
    }

    bool ReadItself() const noexcept { return m_readItself; }
    bool ReadFromImage() const noexcept { return m_readItself && m_image.Data() != nullptr; }

    std::optional<std::size_t> ReadDigest() const noexcept
    {
        if (!m_readItself)
            return std::nullopt;
        if (!m_digest)
            m_digest = CXmlTreeImage::DigestOf(m_bytes.get(), m_size);
        return static_cast<std::size_t>(*m_digest);
    }

    // The note of that kind and text about the last file's bytes; empty when it has none.
    std::filesystem::path NotePath(std::string_view kind, std::string_view text) const
    {
        if (!m_readItself || m_size < kImagedFrom || !m_digest)
            return {};
        return CXmlTreeImage::NotePathOf(*m_digest, m_size, kind, text);
    }

    bool FindNote(std::string_view kind, std::string_view text) const noexcept
    {
        try
        {
            const std::filesystem::path path = NotePath(kind, text);
            return !path.empty() &&
                   CXmlTreeImage::HasNote(path, CXmlTreeImage::MakeNote(*m_digest, m_size, text));
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    void LeaveNote(std::string_view kind, std::string_view text) const noexcept
    {
        try
        {
            const std::filesystem::path path = NotePath(kind, text);
            if (!path.empty())
                CXmlTreeImage::Write(path, CXmlTreeImage::MakeNote(*m_digest, m_size, text));
        }
        catch (const std::exception&)
        {
            // (Only the next process's speed depends on it.)
        }
    }

    void ReleaseBytes() noexcept
    {
        // The digest is kept first: it is all that is asked of the bytes from now on.
        if (m_readItself && !m_digest)
            m_digest = CXmlTreeImage::DigestOf(m_bytes.get(), m_size);
        m_bytes.reset();
        m_capacity = 0;
    }

  private:
    // Whether the file is a regular file of the plain form, now read into the store.
    bool ReadPlain(const std::u16string& path)
    {
        m_store.Clear();
        m_image.Close();
        m_digest.reset();
        const std::string file = rovadel::crt::NativePath(path);
        // Anything but a regular file is left to the Xerces-C read, which refuses it; it is not
        // even opened here (a FIFO would wait for its writer).
        struct stat status{};
        if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return false;
        const CFileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (descriptor.Get() < 0 || ::fstat(descriptor.Get(), &status) != 0 ||
            !S_ISREG(status.st_mode))
            return false;
        // A file too large to hold at once is left to Xerces-C, which streams it.
        constexpr off_t kLargestHeld = off_t{64} << 20;
        if (status.st_size < 0 || status.st_size > kLargestHeld)
            return false;
        // Room for the bytes, not filled ahead.
        m_size = static_cast<std::size_t>(status.st_size);
        if (m_capacity < m_size)
        {
            m_bytes = std::make_unique_for_overwrite<char[]>(m_size);
            m_capacity = m_size;
        }
        // A file that changes size while it is read is left to Xerces-C.
        if (!ReadWhole(descriptor.Get(), m_bytes.get(), m_size))
            return false;
        // A file large enough is read from the image its first read left, when that is whole.
        std::filesystem::path imagePath;
        std::uint64_t digest = 0;
        if (m_size >= kImagedFrom)
        {
            digest = CXmlTreeImage::DigestOf(m_bytes.get(), m_size);
            m_digest = digest;
            imagePath = CXmlTreeImage::PathOf(digest, m_size);
            if (!imagePath.empty() && m_image.Open(imagePath))
            {
                if (CXmlTreeImage::Read(m_image.Data(), m_image.Size(), digest, m_size, m_store))
                    return true;
                m_image.Close();
            }
        }
        if (!ScanPlainXml(m_bytes.get(), m_size, m_store))
        {
            m_store.Clear();
            return false;
        }
        if (!imagePath.empty())
        {
            try
            {
                CXmlTreeImage::Write(imagePath,
                                     CXmlTreeImage::Make(*m_store.Document(), digest, m_size));
            }
            catch (const std::bad_alloc&)
            {
                // (The tree is read; only the next process's speed depends on the image.)
            }
        }
        return true;
    }

    // The image the tree lives on, when it was read from one; closed after the store is.
    CXmlTreeImageFile m_image;
    CXmlTreeStore m_store;
    CStoreEvents m_events{m_store};
    std::unique_ptr<detail::CXercesTreeRead> m_xerces;
    bool m_readItself = false;
    // The bytes of the last file read itself.
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    // Their digest, once known.
    mutable std::optional<std::uint64_t> m_digest;
};

CXmlTreeReader::CXmlTreeReader() : m_impl(std::make_unique<CImpl>()) {}

CXmlTreeReader::~CXmlTreeReader() = default;

CXmlElement* CXmlTreeReader::Parse(const char16_t* path) { return m_impl->Read(path); }

bool CXmlTreeReader::ReadItself() const noexcept { return m_impl->ReadItself(); }

bool CXmlTreeReader::ReadFromImage() const noexcept { return m_impl->ReadFromImage(); }

std::optional<std::size_t> CXmlTreeReader::ReadDigest() const noexcept
{
    return m_impl->ReadDigest();
}

bool CXmlTreeReader::FindNote(std::string_view kind, std::string_view text) const noexcept
{
    return m_impl->FindNote(kind, text);
}

void CXmlTreeReader::LeaveNote(std::string_view kind, std::string_view text) const noexcept
{
    m_impl->LeaveNote(kind, text);
}

void CXmlTreeReader::ReleaseBytes() noexcept { m_impl->ReleaseBytes(); }

std::uint64_t XmlBytesDigest(const char* bytes, std::size_t size) noexcept
{
    return CXmlTreeImage::DigestOf(bytes, size);
}

} // namespace QXML

std::unique_ptr<QXML::CXmlTreeReader> CreateXmlTreeReader()
{
    return std::make_unique<QXML::CXmlTreeReader>();
}

bool GetDomNodeText(const QXML::CXmlElement* node, CMyString& text)
{
    if (node == nullptr || node->GetText() == nullptr)
        return false;
    text.Empty();
    text.Assign(node->GetText(), node->GetTextLength());
    return true;
}

bool GetDomAttributeText(const QXML::CXmlElement* node, const char16_t* name, CMyString& text)
{
    if (node == nullptr || name == nullptr)
        return false;
    const QXML::SXmlAttribute* const attribute = node->FindAttribute(name);
    if (attribute == nullptr)
        return false;
    text.Empty();
    text.Assign(attribute->value, attribute->valueLength);
    return true;
}
