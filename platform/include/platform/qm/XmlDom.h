#pragma once

// QmCreateXML and the write-only DOM document it gives: the faces of an XML DOM (document, node,
// element, attribute, text, processing instruction) under their standard ids, enough to build a
// document node by node and take its text or save it. Nothing is ever parsed, so nothing is
// resolved or loaded: the four parser settings are kept and answered, and every text node is kept
// as it was appended.
//
// The text (get_xml) is the nodes in order: elements as <name attributes>children</name>, or
// <name attributes/> without children; attribute values in double quotes; the document's
// children each followed by a line feed. An element created in a namespace gets an xmlns
// declaration only when no ancestor (or the element itself) declares its prefix with that URI.
//
// An attribute set by name (setAttribute) is kept in its element, name and value, with no node of
// its own; a node is made for it only when one is handed back (the replaced of setAttributeNode).
//
// A document's nodes and their texts share one block of memory, given back at once when the
// document and the last of its nodes are released; a node removed or dropped before keeps its
// memory until then. The blocks of documents gone are kept for the next ones (up to 32 MB in
// all, about what a document of 20 routes of 200 directions takes), so that building a document
// does not take fresh pages from the system each time; a larger document gives the rest back.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

// Node types.
enum DOMNodeType : std::int32_t
{
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_DOCUMENT = 9,
};

// The class of the DOM document (MSXML 6.0), the one class QmCreateXML makes.
inline constexpr CLSID CLSID_DOMDocument60 =
    rovadel::com::ParseGuid("88D96A05-F192-11D4-A65F-0040963251E5");

struct IXMLDOMNode : IUnknown
{
    ROVADEL_INTERFACE(IXMLDOMNode, "2933BF80-7B36-11D2-B20E-00C04F983E60");

    virtual HRESULT get_nodeType(std::int32_t* type) = 0;
    // The qualified name; "#text" for text, "#document" for the document.
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    // The node's own text (text, attribute value, processing-instruction data) or the
    // concatenated text of its descendants.
    virtual HRESULT get_text(BSTR* text) = 0;
    // S_OK and the parent, or S_FALSE and null.
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    // VARIANT_TRUE when the node has children.
    virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;
    // S_OK and the first / last child, or S_FALSE and null.
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_lastChild(IXMLDOMNode** child) = 0;
    // Appends child (taking it from its old parent first) and answers it in *appended (may be
    // null). E_INVALIDARG for an object that is no node of this DOM, an attribute or document, the
    // node itself or one of its ancestors; E_FAIL for a node that holds no children (a text).
    virtual HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** appended) = 0;
    // Takes child out and answers it in *removed (may be null). E_INVALIDARG when it is no child.
    virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) = 0;
    // The node and its descendants as XML text.
    virtual HRESULT get_xml(BSTR* xml) = 0;
};

struct IXMLDOMAttribute : IXMLDOMNode
{
    ROVADEL_INTERFACE(IXMLDOMAttribute, "2933BF85-7B36-11D2-B20E-00C04F983E60");

    // The value as a VT_BSTR.
    virtual HRESULT get_value(VARIANT* value) = 0;
    // Takes a VT_BSTR (a null BSTR is the empty value) or anything VariantChangeType turns into
    // text.
    virtual HRESULT put_value(VARIANT value) = 0;
};

struct IXMLDOMElement : IXMLDOMNode
{
    ROVADEL_INTERFACE(IXMLDOMElement, "2933BF86-7B36-11D2-B20E-00C04F983E60");

    // The value of the attribute name as VT_BSTR: S_OK, or S_FALSE and VT_NULL when absent.
    virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
    // Sets (or adds, after the others) the attribute name.
    virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
    // Adds attribute after the others, or puts it in the place of the one of the same name,
    // answered in *replaced (may be null; null when none). E_INVALIDARG for an attribute that
    // belongs to another element.
    virtual HRESULT setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) = 0;
};

struct IXMLDOMText : IXMLDOMNode
{
    ROVADEL_INTERFACE(IXMLDOMText, "2933BF87-7B36-11D2-B20E-00C04F983E60");
};

struct IXMLDOMProcessingInstruction : IXMLDOMNode
{
    ROVADEL_INTERFACE(IXMLDOMProcessingInstruction, "2933BF89-7B36-11D2-B20E-00C04F983E60");
};

struct IXMLDOMDocument : IXMLDOMNode
{
    ROVADEL_INTERFACE(IXMLDOMDocument, "2933BF81-7B36-11D2-B20E-00C04F983E60");

    // The parser settings: kept and answered; this document never parses.
    virtual HRESULT get_async(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_async(VARIANT_BOOL value) = 0;
    virtual HRESULT get_resolveExternals(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL value) = 0;
    virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL value) = 0;
    virtual HRESULT get_validateOnParse(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_validateOnParse(VARIANT_BOOL value) = 0;

    // New nodes of this document, not yet in it. Names must be XML names (E_FAIL otherwise).
    virtual HRESULT
    createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** node) = 0;
    // type: NODE_ELEMENT, NODE_ATTRIBUTE or NODE_TEXT as a number VARIANT (VT_I4 or convertible);
    // namespaceURI: the namespace of an element (may be null or empty). E_INVALIDARG for other
    // types.
    virtual HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;
    virtual HRESULT createElement(BSTR name, IXMLDOMElement** element) = 0;
    virtual HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT createTextNode(BSTR text, IXMLDOMText** node) = 0;
    // S_OK and the root element, or S_FALSE and null.
    virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
    // Writes the document's text as UTF-8 to the file path (a VT_BSTR), replacing it.
    // E_INVALIDARG for another destination, E_FAIL when the file cannot be written.
    virtual HRESULT save(VARIANT destination) = 0;
};

// This DOM's own face, offered by every node, for writers of many texts between elements (a
// document's layout): appends text (copied; null is the empty text) as a last child without a
// node of its own, as createTextNode and appendChild would. A node is made for it only when the
// child is asked for (get_firstChild, get_lastChild). E_FAIL for a node that holds no children.
struct IXMLDOMAppendText : IUnknown
{
    ROVADEL_INTERFACE(IXMLDOMAppendText, "DA0494DA-E77D-4179-A937-FE551304CE5F");

    virtual HRESULT appendText(BSTR text) = 0;
};

// Creates the DOM document: clsid must be CLSID_DOMDocument60 (CLASS_E_CLASSNOTAVAILABLE
// otherwise); iid any of its faces (IXMLDOMDocument, IXMLDOMNode, IUnknown).
HRESULT QmCreateXML(REFCLSID clsid, REFIID iid, void** document);
