#pragma once

// The host's XML writer and reader: they drive an object's IXMLSerialize over an XML document
// (platform/qm/XmlSerialize.h has the interfaces and the type registry; docs/persistence.md the
// form).
//
// Reading takes outside text: no DTD is read or loaded, no external entity is resolved (a
// document with a document type declaration is refused), entity expansion is bounded, and objects
// are only ever created from the type registry's class ids through the class registry.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <string>
#include <string_view>

namespace rovadel::host
{
// Writes object (its IXMLSerialize) as the root element rootName of a new document in namespace
// documentNamespace (which tells its version: XmlNamespaceUtil), into *xml (UTF-16 text with an
// XML declaration for UTF-8, as the text is stored). E_INVALIDARG for a root name that is no XML
// name, E_NOINTERFACE for an object without IXMLSerialize, otherwise the object's failure.
HRESULT WriteXmlDocument(IUnknown* object,
                         std::u16string_view rootName,
                         std::u16string_view documentNamespace,
                         std::u16string* xml);

// Reads the root element of xml as an object: of the type its xsi:type records when the type
// registry knows it, else of (ns, typeName); answered as iid in *object (null and S_OK for a root
// with xsi:nil). E_INVALIDARG for text that is no well-formed XML or holds a document type
// declaration; CLASS_E_CLASSNOTAVAILABLE when no type is known.
HRESULT ReadXmlDocument(std::u16string_view xml,
                        std::u16string_view ns,
                        std::u16string_view typeName,
                        REFIID iid,
                        void** object);

// Registers the host's persistence classes and XML types: the string and integer arrays, the
// spatial reference class loaders recreate, "Point", "Envelope", "SpatialReference",
// "ArrayOfString" and "ArrayOfInt" in c_xml_ns_tovu, the property set, the JSON writer, reader and
// converter. The library's load hook does it; an explicit call adds what is missing. S_OK or the
// first failure.
HRESULT RegisterSerializationClasses();
void UnregisterSerializationClasses();
} // namespace rovadel::host
