#pragma once

// The DOM reader of the configuration files: one Xerces-C parser that reads one file at a time.

#include <xercesc/util/XercesDefs.hpp>

#include <memory>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace QXML
{

class CRawDomXmlParserI
{
  public:
    virtual ~CRawDomXmlParserI() = default;

    // Reads the file at path (a local file path, never a URL) into a DOM and answers its document.
    // The document belongs to the reader: it lives until the next Parse or the reader's end.
    // Throws dirgen_xml_error:
    // - "File not found" (what()) with the path as message when the file cannot be read;
    // - the location "<path>:<line>:<column>" (what()) with the XML parser's message, line() and
    //   column() set, when the document is not well-formed (the first fatal error is reported);
    // - the path (what()) with the parser's message for any other failure of the XML parser.
    virtual xercesc::DOMDocument* Parse(const char16_t* path) = 0;

  protected:
    CRawDomXmlParserI() = default;
    CRawDomXmlParserI(const CRawDomXmlParserI&) = delete;
    CRawDomXmlParserI& operator=(const CRawDomXmlParserI&) = delete;
};

} // namespace QXML

// A new DOM reader: no validation, no namespaces, no comment or entity-reference nodes, no
// ignorable white space, no external DTD or external entity loading, no entity declarations (a
// document that declares an entity fails at the declaration with "Entity declarations are not
// allowed", located), a bounded number of entity expansions. Throws dirgen_xml_error "Cannot create XML parser" (empty message) when the XML
// platform did not start or the parser cannot be made.
std::unique_ptr<QXML::CRawDomXmlParserI> CreateRawDomXmlParser();
