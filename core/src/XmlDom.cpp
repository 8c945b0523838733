/*
 * Copies UTF-16 text into owned buffers and reads names, child elements, text and attributes from
 * a Xerces-C DOM tree. Both conversions share one copy routine, and both element walks share one
 * sibling search. The lookups answer a null node with false, and the elements they hand out still
 * belong to the tree.
 */
#include "core/XmlDom.h"

#include "core/CMyString.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/util/XMLString.hpp>

#include <new>

namespace
{

std::unique_ptr<char16_t[]> CopyText(const char16_t* text)
{
    // Null input raises the same exception as failed memory, so callers never get a null buffer.
    if (text == nullptr)
        throw std::bad_alloc();
    const std::size_t length = xercesc::XMLString::stringLen(text);
    // The extra unit holds the terminator: "abc" needs four units.
    std::unique_ptr<char16_t[]> copy = AllocZeroedWideBuffer(length + 1);
    xercesc::XMLString::copyNString(copy.get(), text, length);
    return copy;
}

// The search starts at the node itself, so callers pass a first child or next sibling.
xercesc::DOMElement* FirstElementFrom(xercesc::DOMNode* node)
{
    for (; node != nullptr; node = node->getNextSibling())
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            return static_cast<xercesc::DOMElement*>(node);
    return nullptr;
}

} // namespace

std::unique_ptr<XMLCh[]> WideToXMLCh(const char16_t* text)
{
    return CopyText(text);
}

std::unique_ptr<char16_t[]> XMLChToWide(const XMLCh* text)
{
    return CopyText(text);
}

std::unique_ptr<char16_t[]> AllocZeroedWideBuffer(std::size_t n)
{
    // Value-initialised: every unit is zero. new[] throws std::bad_alloc when memory fails.
    return std::unique_ptr<char16_t[]>(new char16_t[n]());
}

bool IsDomNodeName(const xercesc::DOMNode* node, const char16_t* name)
{
    if (node == nullptr || name == nullptr)
        return false;
    // The comparison is exact, case and any prefix included: "a:b" does not match "b".
    return xercesc::XMLString::compareString(node->getNodeName(), name) == 0;
}

bool GetFirstChildElement(const xercesc::DOMNode* node, xercesc::DOMElement*& child)
{
    child = node != nullptr ? FirstElementFrom(node->getFirstChild()) : nullptr;
    return child != nullptr;
}

bool GetNextSiblingElement(const xercesc::DOMNode* node, xercesc::DOMElement*& sibling)
{
    sibling = node != nullptr ? FirstElementFrom(node->getNextSibling()) : nullptr;
    return sibling != nullptr;
}

// Takes only the first direct text node: "ab<!--x-->cd" gives "ab". Without one, the caller's text
// stays unchanged.
bool GetDomNodeText(const xercesc::DOMNode* node, CMyString& text)
{
    if (node == nullptr)
        return false;
    for (const xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling())
    {
        if (child->getNodeType() != xercesc::DOMNode::TEXT_NODE)
            continue;
        text.Empty();
        text = static_cast<const xercesc::DOMText*>(child)->getData();
        return true;
    }
    return false;
}

bool GetDomAttributeText(const xercesc::DOMNode* node, const char16_t* name, CMyString& text)
{
    if (node == nullptr || name == nullptr || node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
        return false;
    const auto* const element = static_cast<const xercesc::DOMElement*>(node);
    const xercesc::DOMAttr* const attribute = element->getAttributeNode(name);
    // A missing attribute leaves text untouched, while a present but empty one answers true.
    if (attribute == nullptr)
        return false;
    text.Empty();
    text = attribute->getValue();
    return true;
}
