#pragma once

// The host's reading of XML documents through Xerces-C is a library of its own,
// librovadel_host_xerces, that the XML reader (ReadXmlDocument) loads on first use from the folder
// the host library lies in (platform/win/Module.h's OnDemandLibrary). A process that reads no XML
// document (every `rovadel` command) never loads Xerces-C nor the libraries beneath it.
//
// This is the whole interface between the two: the document as the reader keeps it, and one table
// of functions the library hands over as it loads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rovadel::host::detail
{
// What the reader keeps of an element: its local name, whether it is xsi:nil, the type its
// xsi:type records (the prefix resolved where the element stands), its text content (every
// character of the element and its descendants, in document order) and its child elements.
struct ParsedElement
{
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    std::uint32_t nameAt = 0;
    std::uint32_t nameLength = 0;
    // Characters [textBegin, textEnd) of the document's character data.
    std::uint32_t textBegin = 0;
    std::uint32_t textEnd = 0;
    std::uint32_t typeUriAt = 0;
    std::uint32_t typeUriLength = 0;
    std::uint32_t typeNameAt = 0;
    std::uint32_t typeNameLength = 0;
    std::uint32_t firstChild = kNone;
    std::uint32_t lastChild = kNone;
    std::uint32_t nextSibling = kNone;
    bool nil = false;
    bool typed = false;
};

// The parsed document, shared by every data object over its elements: the elements in document
// order (the root first), their names and recorded types in one text, and all character data in
// another.
struct Parsed
{
    std::vector<ParsedElement> elements;
    std::u16string names;
    std::u16string characters;
    std::u16string documentNamespace;

    std::u16string_view Name(const ParsedElement& e) const
    {
        return std::u16string_view(names).substr(e.nameAt, e.nameLength);
    }
    std::u16string_view TypeUri(const ParsedElement& e) const
    {
        return std::u16string_view(names).substr(e.typeUriAt, e.typeUriLength);
    }
    std::u16string_view TypeName(const ParsedElement& e) const
    {
        return std::u16string_view(names).substr(e.typeNameAt, e.typeNameLength);
    }
    std::u16string_view Text(const ParsedElement& e) const
    {
        return std::u16string_view(characters).substr(e.textBegin, e.textEnd - e.textBegin);
    }
};

// How a parse ended.
enum class DocumentParse
{
    // The parser ran to its end; errors counts its errors (0: well-formed).
    Done,
    // Xerces-C did not start.
    NotStarted,
    // The parser failed with an exception of its own (not memory).
    Failed,
};

struct XercesDocuments
{
    // sizeof(XercesDocuments) in the library's build: a library of another build is refused.
    std::size_t size;
    // Parses the bytes (UTF-16LE when utf16, else as their declaration names) with namespaces,
    // without validation, DTD or entity resolution, into parsed; a document type declaration is
    // an error. std::bad_alloc when memory fails (Xerces-C's own failure included).
    DocumentParse (*parse)(
        const void* bytes, std::size_t size, bool utf16, Parsed& parsed, int& errors);
};
} // namespace rovadel::host::detail
