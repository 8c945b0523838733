#pragma once

// The XML serialisation interfaces objects implement and are driven through, the namespaces of the
// document versions (XmlNamespaceUtil), and the type registry from (namespace, type name) to class
// id that the XML reader creates objects with. The writer and the reader themselves are the
// host's (host/XmlSerialization.h); the interfaces live here, below every subsystem that persists.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"
#include "platform/qm/Stream.h"

#include <cstdint>
#include <string_view>

// ---- namespaces ---------------------------------------------------------------------------------
// The namespace of every type, and of documents of the current version (9).
inline constexpr char16_t c_xml_ns_tovu[] = u"http://www.rovadel.org/schemas/Kovala/10.5";
// The namespaces of document versions 2, 3 and 4.
inline constexpr char16_t c_xml_ns_tovu_92[] = u"http://www.rovadel.org/schemas/Kovala/9.2";
inline constexpr char16_t c_xml_ns_tovu_93[] = u"http://www.rovadel.org/schemas/Kovala/9.3";
inline constexpr char16_t c_xml_ns_tovu_10[] = u"http://www.rovadel.org/schemas/Kovala/10.0";
// Ours: the namespaces of document versions 5 to 8.
inline constexpr char16_t c_xml_ns_tovu_101[] = u"http://www.rovadel.org/schemas/Kovala/10.1";
inline constexpr char16_t c_xml_ns_tovu_102[] = u"http://www.rovadel.org/schemas/Kovala/10.2";
inline constexpr char16_t c_xml_ns_tovu_103[] = u"http://www.rovadel.org/schemas/Kovala/10.3";
inline constexpr char16_t c_xml_ns_tovu_104[] = u"http://www.rovadel.org/schemas/Kovala/10.4";
// The XML-schema namespace and its string type.
inline constexpr char16_t c_xml_ns_xsd[] = u"http://www.w3.org/2001/XMLSchema";
inline constexpr char16_t c_xml_type_xsd_string[] = u"string";
// The schema-instance namespace (xsi:type, xsi:nil).
inline constexpr char16_t c_xml_ns_xsi[] = u"http://www.w3.org/2001/XMLSchema-instance";

// ---- interfaces ---------------------------------------------------------------------------------
// The element of an XML document an object writes itself into or reads itself from. Writing adds
// child elements in call order; reading addresses the child elements by index (0 .. count - 1).
// Names are element names without prefix. Numbers are written locale-independently.
struct IXMLSerializeData : IUnknown
{
    ROVADEL_INTERFACE(IXMLSerializeData, "E3B6F1D2-7A4C-4F0B-9B61-2C8D5A7E4F13"); // ours

    // The type written as this element's xsi:type (an empty name writes none).
    virtual HRESULT put_TypeName(BSTR name) = 0;
    // The namespace of that type; the document's namespace when never set.
    virtual HRESULT put_TypeNamespaceURI(BSTR uri) = 0;
    // The namespace of the whole document (the root element's), which tells its version.
    virtual HRESULT get_DocumentNamespace(BSTR* uri) = 0;

    // Adds a child element under name. E_INVALIDARG for an empty name or one that is no XML name;
    // E_UNEXPECTED on data opened for reading.
    virtual HRESULT AddString(BSTR name, BSTR value) = 0;
    virtual HRESULT AddBoolean(BSTR name, VARIANT_BOOL value) = 0;
    virtual HRESULT AddInteger(BSTR name, std::int32_t value) = 0;
    virtual HRESULT AddDouble(BSTR name, double value) = 0;
    // A date (OLE automation date) as xs:dateTime, to the second.
    virtual HRESULT AddDate(BSTR name, DATE value) = 0;
    // The object (its IXMLSerialize) as a nested element with its xsi:type; null writes an
    // element with xsi:nil. E_NOINTERFACE for an object without IXMLSerialize.
    virtual HRESULT AddObject(BSTR name, IUnknown* value) = 0;

    // S_OK and the index of the first child element called name; S_FALSE and -1 when none.
    virtual HRESULT Find(BSTR name, std::int32_t* index) = 0;
    // The number of child elements.
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // The child at index read as a value. E_INVALIDARG for an index out of range,
    // DISP_E_TYPEMISMATCH for text that is no value of the type.
    virtual HRESULT GetString(std::int32_t index, BSTR* value) = 0;
    virtual HRESULT GetBoolean(std::int32_t index, VARIANT_BOOL* value) = 0;
    virtual HRESULT GetInteger(std::int32_t index, std::int32_t* value) = 0;
    virtual HRESULT GetDouble(std::int32_t index, double* value) = 0;
    virtual HRESULT GetDate(std::int32_t index, DATE* value) = 0;
    // The child at index read as an object: of the type its xsi:type records when that type is
    // registered (XmlTypeRegistry), else of the type asked for (namespace, typeName); S_OK and
    // null for an element with xsi:nil. CLASS_E_CLASSNOTAVAILABLE when neither type is known.
    virtual HRESULT GetObject(std::int32_t index, BSTR ns, BSTR typeName, IUnknown** value) = 0;
};

// An object that writes itself into and reads itself from an XML element.
struct IXMLSerialize : IUnknown
{
    ROVADEL_INTERFACE(IXMLSerialize, "C8545045-6615-48E3-AF27-52A0E5FC35E2");

    virtual HRESULT Serialize(IXMLSerializeData* data) = 0;
    virtual HRESULT Deserialize(IXMLSerializeData* data) = 0;
};

// Whether an object can be written to an older document version.
struct IDocumentVersionSupport : IUnknown
{
    ROVADEL_INTERFACE(IDocumentVersionSupport, "C9E7A782-3DDC-411F-8A66-908C579F123D");

    virtual HRESULT IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported) = 0;
    // An object of an older kind standing in for this one at version (may be null).
    virtual HRESULT ConvertToSupportedObject(std::int32_t version, IUnknown** converted) = 0;
};

// The oldest namespace an object can be written to.
struct IXMLVersionSupport : IUnknown
{
    ROVADEL_INTERFACE(IXMLVersionSupport, "72CA65B9-13DE-48B7-8443-717B69B72A99");

    virtual HRESULT GetMinNamespace(BSTR* uri) = 0;
};

// ---- document versions and their namespaces -----------------------------------------------------
// Versions 2 .. 9 have a namespace each (9 is c_xml_ns_tovu); versions 0 and 1 had no XML form and
// are written with the oldest namespace (9.2).
struct XmlNamespaceUtil
{
    // The namespace of the document data belongs to (a new BSTR). E_POINTER for null.
    static HRESULT GetDocumentNamespace(IXMLSerializeData* data, BSTR* uri);
    // The version of a namespace (compared ignoring case); an unknown namespace, and null, give
    // the current version.
    static tovuKovalaVersion MapNamespaceToVersion(const OLECHAR* uri);
    // The namespace of a version; versions below 2 give the 9.2 namespace, versions past the
    // current one the current namespace.
    static const char16_t* MapVersionToNamespace(std::int32_t version);
};

// ---- type registry ------------------------------------------------------------------------------
// (namespace, type name) -> class id, process-wide and locked inside; names compare exactly.
namespace qm
{
// Records that elements of type (ns, typeName) are read as objects of clsid (replacing an older
// entry). E_INVALIDARG for an empty type name.
HRESULT RegisterXmlType(std::u16string_view ns, std::u16string_view typeName, REFCLSID clsid);
// Removes the entry; S_FALSE when there was none.
HRESULT UnregisterXmlType(std::u16string_view ns, std::u16string_view typeName);
// The class of (ns, typeName): S_OK, or S_FALSE and GUID_NULL when none is recorded.
HRESULT FindXmlType(std::u16string_view ns, std::u16string_view typeName, CLSID* clsid);
} // namespace qm
