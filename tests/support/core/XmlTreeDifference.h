#pragma once

// A file read by the DOM reader and by the tree reader, compared: the same tree through the
// navigation functions (names, attributes, first texts, child elements in order) or the same error
// (its texts, line and column). Header-only, for the core tests and the xml_tree fuzz target.

#include "core/CMyString.h"
#include "core/CRawDomXmlParserI.h"
#include "core/XmlDom.h"
#include "core/XmlTree.h"
#include "core/dirgen_xml_error.h"

#include <memory>
#include <optional>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

namespace rovadel::test
{

namespace detail
{

inline std::string Printable(const char16_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += *text >= 0x20 && *text < 0x7F ? static_cast<char>(*text) : '?';
    return out;
}

inline std::optional<std::u16string> TextOf(bool found, const CMyString& text)
{
    if (!found)
        return std::nullopt;
    return std::u16string(text.GetText() != nullptr ? text.GetText() : u"");
}

inline std::string Shown(const std::optional<std::u16string>& text)
{
    return text ? "\"" + Printable(text->c_str()) + "\"" : std::string("none");
}

} // namespace detail

// The first way the tree's element differs from the DOM's, with the element path; empty when
// they answer the same.
inline std::string XmlTreeDifference(const xercesc::DOMNode* dom, const QXML::CXmlElement* tree)
{
    const std::string where = "/" + detail::Printable(dom->getNodeName());
    if (tree == nullptr)
        return where + ": missing from the tree";
    if (!IsDomNodeName(dom, tree->GetName()) || !IsDomNodeName(tree, dom->getNodeName()))
        return where + ": named " + detail::Printable(tree->GetName()) + " in the tree";

    CMyString domText;
    CMyString treeText;
    const std::optional<std::u16string> domFirst =
        detail::TextOf(GetDomNodeText(dom, domText), domText);
    const std::optional<std::u16string> treeFirst =
        detail::TextOf(GetDomNodeText(tree, treeText), treeText);
    if (domFirst != treeFirst)
        return where + ": text " + detail::Shown(treeFirst) + " in the tree, " +
               detail::Shown(domFirst) + " in the DOM";

    const xercesc::DOMNamedNodeMap* const attributes = dom->getAttributes();
    const XMLSize_t count = attributes != nullptr ? attributes->getLength() : 0;
    if (tree->GetAttributeCount() != count)
        return where + ": " + std::to_string(tree->GetAttributeCount()) +
               " attributes in the tree, " + std::to_string(count) + " in the DOM";
    for (XMLSize_t i = 0; i < count; ++i)
    {
        const XMLCh* const name = attributes->item(i)->getNodeName();
        CMyString domValue;
        CMyString treeValue;
        const std::optional<std::u16string> domFound =
            detail::TextOf(GetDomAttributeText(dom, name, domValue), domValue);
        const std::optional<std::u16string> treeFound =
            detail::TextOf(GetDomAttributeText(tree, name, treeValue), treeValue);
        if (domFound != treeFound)
            return where + ": attribute " + detail::Printable(name) + " " +
                   detail::Shown(treeFound) + " in the tree, " + detail::Shown(domFound) +
                   " in the DOM";
    }

    xercesc::DOMElement* domChild = nullptr;
    QXML::CXmlElement* treeChild = nullptr;
    bool domMore = GetFirstChildElement(dom, domChild);
    bool treeMore = GetFirstChildElement(tree, treeChild);
    while (domMore && treeMore)
    {
        const std::string difference = XmlTreeDifference(domChild, treeChild);
        if (!difference.empty())
            return where + difference;
        domMore = GetNextSiblingElement(domChild, domChild);
        treeMore = GetNextSiblingElement(treeChild, treeChild);
    }
    if (domMore != treeMore)
        return where + ": " + (treeMore ? "more" : "fewer") + " child elements in the tree";
    return {};
}

namespace detail
{

template <class Read> std::optional<dirgen_xml_error> ErrorOf(Read&& read)
{
    try
    {
        read();
    }
    catch (const dirgen_xml_error& error)
    {
        return error;
    }
    return std::nullopt;
}

inline std::string ErrorText(const dirgen_xml_error& error)
{
    return std::string(error.what()) + " / " + Printable(error.message().c_str()) + " at " +
           std::to_string(error.line()) + ":" + std::to_string(error.column());
}

} // namespace detail

// How the tree reader's read of path differs from the DOM reader's; empty when it does not.
// readItself, when given, tells whether the tree reader read the file without Xerces-C, and
// readFromImage whether it read it from the image of its tree.
inline std::string XmlReadDifference(const std::u16string& path,
                                     bool* readItself = nullptr,
                                     bool* readFromImage = nullptr)
{
    const std::unique_ptr<QXML::CRawDomXmlParserI> dom = CreateRawDomXmlParser();
    const std::unique_ptr<QXML::CXmlTreeReader> tree = CreateXmlTreeReader();
    xercesc::DOMDocument* domDocument = nullptr;
    QXML::CXmlElement* treeDocument = nullptr;
    const std::optional<dirgen_xml_error> domError =
        detail::ErrorOf([&] { domDocument = dom->Parse(path.c_str()); });
    const std::optional<dirgen_xml_error> treeError =
        detail::ErrorOf([&] { treeDocument = tree->Parse(path.c_str()); });
    if (readItself != nullptr)
        *readItself = tree->ReadItself();
    if (readFromImage != nullptr)
        *readFromImage = tree->ReadFromImage();
    if (domError && treeError)
    {
        const std::string domText = detail::ErrorText(*domError);
        const std::string treeText = detail::ErrorText(*treeError);
        return domText == treeText && domError->message() == treeError->message()
                   ? std::string()
                   : "error " + treeText + " from the tree, " + domText + " from the DOM";
    }
    if (domError)
        return "read by the tree, refused by the DOM: " + detail::ErrorText(*domError);
    if (treeError)
        return "refused by the tree: " + detail::ErrorText(*treeError);
    return XmlTreeDifference(domDocument, treeDocument);
}

} // namespace rovadel::test
