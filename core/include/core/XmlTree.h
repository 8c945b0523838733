#pragma once

// The configuration files read into a light tree: only what the configuration readers walk,
// elements with their names, attributes and first text, linked in document order. The files as
// they are written are scanned by the reader itself; any other file by Xerces-C, with the options,
// checks and errors of the DOM reader (CRawDomXmlParserI). Either way the navigation functions
// answer over the tree what their DOM forms in core/XmlDom.h answer over the DOM of the same file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class CMyString;

namespace QXML
{

// An attribute of a read element: its name and its value as the parser normalised it.
struct SXmlAttribute
{
    const char16_t* name;
    const char16_t* value;
    std::uint32_t valueLength;
};

// An element of a read tree, or the document itself (named "#document", whose element child is the
// root element). It lives as long as the tree it belongs to.
class CXmlElement
{
  public:
    CXmlElement() noexcept = default;
    const char16_t* GetName() const noexcept { return m_name; }
    // The first child element and the next sibling element (the tree keeps no other nodes); null
    // when there is none.
    CXmlElement* GetFirstChild() const noexcept { return m_firstChild; }
    CXmlElement* GetNextSibling() const noexcept { return m_nextSibling; }
    // The data of the element's first text child as the DOM builds it (adjacent text, including
    // text around a comment or an entity reference, is one child; a CDATA section, a processing
    // instruction or a child element ends it); null when it has none.
    const char16_t* GetText() const noexcept { return m_text; }
    std::uint32_t GetTextLength() const noexcept { return m_textLength; }
    std::uint32_t GetAttributeCount() const noexcept { return m_attributeCount; }
    // The attribute named exactly name; null when absent.
    const SXmlAttribute* FindAttribute(const char16_t* name) const noexcept;

  private:
    friend class CXmlTreeStore;
    friend class CXmlTreeImage;

    // Every field at once, for a reader that knows them all.
    CXmlElement(const char16_t* name,
                CXmlElement* firstChild,
                CXmlElement* nextSibling,
                const char16_t* text,
                std::uint32_t textLength,
                const SXmlAttribute* attributes,
                std::uint32_t attributeCount) noexcept
        : m_name(name), m_firstChild(firstChild), m_nextSibling(nextSibling), m_text(text),
          m_textLength(textLength), m_attributeCount(attributeCount), m_attributes(attributes)
    {
    }

    const char16_t* m_name = u"";
    CXmlElement* m_firstChild = nullptr;
    CXmlElement* m_nextSibling = nullptr;
    const char16_t* m_text = nullptr;
    std::uint32_t m_textLength = 0;
    std::uint32_t m_attributeCount = 0;
    const SXmlAttribute* m_attributes = nullptr;
};

// Reads one file at a time into a tree.
class CXmlTreeReader
{
  public:
    CXmlTreeReader();
    CXmlTreeReader(const CXmlTreeReader&) = delete;
    CXmlTreeReader& operator=(const CXmlTreeReader&) = delete;
    ~CXmlTreeReader();

    // Reads the file at path (a local file path, never a URL) and answers its document. The tree
    // belongs to the reader: it lives until the next Parse or the reader's end. Throws what
    // CRawDomXmlParserI::Parse throws for the same file.
    CXmlElement* Parse(const char16_t* path);
    // Whether the last file was read by the reader's own scanner, without Xerces-C: a file in
    // UTF-8 of elements, attributes, text, comments, character references and the predefined
    // entities (no DOCTYPE, CDATA section or processing instruction, ASCII names without a
    // colon), well-formed. Any other file is read by Xerces-C, started on first need.
    bool ReadItself() const noexcept;
    // Whether the last file was read itself from the image of its tree (see below).
    bool ReadFromImage() const noexcept;
    // A file of the plain form of at least 16 KiB is read from the image of its tree that the
    // first read of the same bytes left in the user's cache folder ($XDG_CACHE_HOME/rovadel, else
    // $HOME/.cache/rovadel), when there is one for its size and digest and it is whole; else it is
    // scanned, and its image is left there (if the folder can be written) for the next process.
    // ROVADEL_CACHE=off leaves the cache folder alone: every file is scanned.
    // When the last file was read itself, the digest (XmlBytesDigest) of the bytes its tree was
    // read from; none otherwise.
    std::optional<std::size_t> ReadDigest() const noexcept;
    // A note that a reader of the tree leaves about the bytes of the last file, when that file was
    // read itself and is of the size that has an image: kept beside the image in the cache folder,
    // under the bytes' size and digest, kind (a short name of letters, digits and '-') and text.
    // FindNote answers whether a note of that kind saying exactly text was left for these very
    // bytes. LeaveNote leaves one, whole or not at all; it does nothing when there is no cache
    // folder to write (or ROVADEL_CACHE=off), and fails nothing.
    bool FindNote(std::string_view kind, std::string_view text) const noexcept;
    void LeaveNote(std::string_view kind, std::string_view text) const noexcept;
    // Frees the bytes of the last file, which a tree kept for long needs no more; the tree and
    // ReadDigest stay as they were.
    void ReleaseBytes() noexcept;

  private:
    class CImpl;
    std::unique_ptr<CImpl> m_impl;
};

// A digest of bytes in which every byte counts in its place (not a cryptographic one).
std::uint64_t XmlBytesDigest(const char* bytes, std::size_t size) noexcept;

} // namespace QXML

// A new tree reader. Xerces-C is loaded and started with its first file that needs it; when it
// cannot start, that Parse throws dirgen_xml_error "Cannot create XML parser" (empty message), and
// when core's Xerces-C library cannot be loaded, the same with the message "Xerces-C cannot be
// loaded: <the loader's reason>".
std::unique_ptr<QXML::CXmlTreeReader> CreateXmlTreeReader();

// The navigation functions of core/XmlDom.h over a read tree, with the same answers.
inline bool IsDomNodeName(const QXML::CXmlElement* node, const char16_t* name) noexcept
{
    if (node == nullptr || name == nullptr)
        return false;
    const char16_t* a = node->GetName();
    while (*a != 0 && *a == *name)
    {
        ++a;
        ++name;
    }
    return *a == *name;
}

inline bool GetFirstChildElement(const QXML::CXmlElement* node, QXML::CXmlElement*& child) noexcept
{
    child = node != nullptr ? node->GetFirstChild() : nullptr;
    return child != nullptr;
}

inline bool GetNextSiblingElement(const QXML::CXmlElement* node,
                                  QXML::CXmlElement*& sibling) noexcept
{
    sibling = node != nullptr ? node->GetNextSibling() : nullptr;
    return sibling != nullptr;
}

// Throws std::bad_alloc when memory fails.
bool GetDomNodeText(const QXML::CXmlElement* node, CMyString& text);
bool GetDomAttributeText(const QXML::CXmlElement* node, const char16_t* name, CMyString& text);

// The value GetDomAttributeText copies, as the tree keeps it: terminated, alive as long as the
// tree; null when GetDomAttributeText would answer false.
inline const char16_t* GetDomAttributeValue(const QXML::CXmlElement* node,
                                            const char16_t* name) noexcept
{
    if (node == nullptr || name == nullptr)
        return nullptr;
    const QXML::SXmlAttribute* const attribute = node->FindAttribute(name);
    return attribute != nullptr ? attribute->value : nullptr;
}
