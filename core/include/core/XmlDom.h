#pragma once

// XML access over Xerces-C: the platform start, text conversions and the DOM navigation the
// configuration readers use. Xerces-C's XMLCh is char16_t here, so wide text and XML text are the
// same units; the conversions only copy.

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <memory>
#include <type_traits>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
class DOMElement;
XERCES_CPP_NAMESPACE_END

class CMyString;

static_assert(std::is_same_v<XMLCh, char16_t>, "XMLCh must be char16_t");

// True once the Xerces-C platform is started: the first call starts it (once for the process;
// never ended). Call it before any parse.
bool IsXercesInitialized() noexcept;

// A NUL-terminated copy of text. Throws std::bad_alloc for null text or when memory fails.
std::unique_ptr<XMLCh[]> WideToXMLCh(const char16_t* text);
std::unique_ptr<char16_t[]> XMLChToWide(const XMLCh* text);
// A zeroed buffer of n UTF-16 units; std::bad_alloc when memory fails.
std::unique_ptr<char16_t[]> AllocZeroedWideBuffer(std::size_t n);

// Whether the node's name equals name exactly (letter case included). Null node or name: false.
bool IsDomNodeName(const xercesc::DOMNode* node, const char16_t* name);

// The first child element of node (in document order); false and null when there is none.
bool GetFirstChildElement(const xercesc::DOMNode* node, xercesc::DOMElement*& child);
// The next sibling element after node; false and null when there is none.
bool GetNextSiblingElement(const xercesc::DOMNode* node, xercesc::DOMElement*& sibling);

// The data of the node's first text child (CDATA sections and other nodes do not count); false
// when it has none. Adjacent text, including text around a comment or an entity reference, is one
// text child as the parser builds it. Throws std::bad_alloc when memory fails.
bool GetDomNodeText(const xercesc::DOMNode* node, CMyString& text);

// The value of the element's attribute name (exact name); false when the attribute is absent or
// node is not an element. An attribute written empty answers true and the empty text. Throws
// std::bad_alloc when memory fails.
bool GetDomAttributeText(const xercesc::DOMNode* node, const char16_t* name, CMyString& text);
