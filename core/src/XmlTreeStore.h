#pragma once

// The building of a read tree, shared by the scanners that feed it (the plain scanner and
// Xerces-C's): elements, attributes and texts in storage freed together, and the rule that keeps
// each element's first text as the DOM builder of XercesDOMParser makes it. Comments, entity
// references and ignorable white space make no node there and none here, so text around them stays
// one text; a child element, a CDATA section or a processing instruction ends the text before it;
// text outside the root element makes no node.

#include "core/XmlTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace QXML
{

class CXmlTreeStore
{
  public:
    // Empties the store; there is no document until StartDocument.
    void Clear() noexcept;
    void StartDocument();
    // The document; null before StartDocument.
    CXmlElement* Document() noexcept { return m_documentMade ? &m_document : nullptr; }

    // Room for count attributes of the next element, and a kept copy of a text.
    SXmlAttribute* NewAttributes(std::size_t count) { return m_attributes.Allocate(count); }
    // Room for count elements, not yet made, for a tree built other than by StartElement.
    CXmlElement* NewElements(std::size_t count) { return m_elements.Allocate(count); }
    const char16_t* Copy(const char16_t* text, std::uint32_t length);
    // Room for n units of kept text, filled by the caller; ReturnUnits gives the unused end of the
    // last room back.
    char16_t* NewUnits(std::size_t n) { return m_texts.Allocate(n); }
    void ReturnUnits(std::size_t n) noexcept { m_texts.GiveBack(n); }

    // An element starts (and ends at once when empty); its attributes come from NewAttributes.
    // Answers the element's kept name.
    const char16_t* StartElement(const char16_t* name,
                                 std::uint32_t nameLength,
                                 const SXmlAttribute* attributes,
                                 std::size_t attributeCount,
                                 bool empty);
    // The same for a name already kept by Copy.
    const char16_t* StartKeptElement(const char16_t* keptName,
                                     const SXmlAttribute* attributes,
                                     std::size_t attributeCount,
                                     bool empty);
    void EndElement();
    // Character data of the current element (or outside the root element, dropped).
    void Characters(const char16_t* text, std::size_t length);
    // Whether character data now would be kept: the current element's first text is still open
    // or not begun.
    bool TakesText() const noexcept
    {
        if (m_open.size() < 2)
            return false;
        const CXmlElement* const element = m_open.back().element;
        return m_textOwner == element || element->GetText() == nullptr;
    }
    // A CDATA section or a processing instruction: ends the text before it.
    void EndText();
    // The whole first text of the current element at once, while it takes text, for a scanner
    // that joins the text's pieces itself.
    void KeepText(const char16_t* text, std::size_t length);

  private:
    // Storage handed out in order and freed together, never destroyed; its objects are made in it
    // by their users (a block of elements is not constructed ahead).
    template <class T> class CBlockArena
    {
        static_assert(std::is_trivially_destructible_v<T> &&
                      alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

      public:
        // Room for n objects, not yet made.
        T* Allocate(std::size_t n);
        // Takes back the last n of the last allocation.
        void GiveBack(std::size_t n) noexcept
        {
            m_next -= n;
            m_left += n;
        }
        void Clear() noexcept
        {
            m_blocks.clear();
            m_next = nullptr;
            m_left = 0;
        }

      private:
        // Out of the way of the allocations it does not serve.
        [[gnu::noinline]] void AddBlock(std::size_t n);

        static constexpr std::size_t kBlock = 4096;
        std::vector<std::unique_ptr<std::byte[]>> m_blocks;
        T* m_next = nullptr;
        std::size_t m_left = 0;
    };

    struct SOpen
    {
        CXmlElement* element;
        CXmlElement* lastChild;
    };

    bool m_documentMade = false;
    CXmlElement m_document;
    std::vector<SOpen> m_open;
    CXmlElement* m_textOwner = nullptr;
    std::u16string m_text;
    CBlockArena<CXmlElement> m_elements;
    CBlockArena<SXmlAttribute> m_attributes;
    CBlockArena<char16_t> m_texts;
};

template <class T> void CXmlTreeStore::CBlockArena<T>::AddBlock(std::size_t n)
{
    const std::size_t size = n > kBlock ? n : kBlock;
    m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size * sizeof(T)));
    m_next = reinterpret_cast<T*>(m_blocks.back().get());
    m_left = size;
}

template <class T> inline T* CXmlTreeStore::CBlockArena<T>::Allocate(std::size_t n)
{
    if (n > m_left)
        AddBlock(n);
    T* const out = m_next;
    m_next += n;
    m_left -= n;
    return out;
}

// Reads bytes as a document of the plain form (UTF-8; elements, attributes, text, comments,
// character references and the predefined entities; no DOCTYPE, CDATA section or processing
// instruction; ASCII names without a colon) into store, as Xerces-C would read them; false, with
// the store in any state, for any document outside that form or not well-formed, which are left to
// Xerces-C.
bool ScanPlainXml(const char* bytes, std::size_t size, CXmlTreeStore& store);

} // namespace QXML
