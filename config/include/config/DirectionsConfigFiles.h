#pragma once

// Where the directions configuration lives and how it is loaded.
//
// The installation folder (qm::TOVUSxS) holds "Rovadel/Directions" with "directions.xml" (the
// styles) and "resources.xml" (the default language; every other language has a file of the same
// name in a subfolder beside it, named after the language).

#include "core/CMyUnkPtr.h"
#include "platform/com/HResult.h"
#include "platform/qm/String.h"

#include <string>
#include <vector>

class CDirConfigI;
class dirgen_xml_error;
class CDirConfigStylesI;
class CDirLanguagesI;

// A configuration file is missing (message 118 names it).
inline constexpr HRESULT DIRECTIONS_E_CONFIG_FILE_MISSING = MakeHResult(0x80045029u);

// One error recorded while reading a configuration file: the message and the place, "<file> :"
// followed by the element path. Dropped items and ignored entries leave one record each.
struct SDirConfigParseError
{
    std::u16string message;
    std::u16string context;
};

// Both file paths of the installed configuration. S_OK with both paths set;
// DIRECTIONS_E_CONFIG_FILE_MISSING when a file is missing ("directions.xml" is tested first),
// with message 118 naming its path formatted into message when one is passed; E_UNEXPECTED when
// there is no installation folder. The out paths change only on success.
HRESULT FindDirectionsConfigFiles(qm::String& directionsPath,
                                  qm::String& resourcesPath,
                                  qm::String* message = nullptr);

// Parses "directions.xml", lists the languages beside "resources.xml" and parses the default
// language, into a new configuration; the other languages are parsed on first use. Every failure
// throws: dirgen_xml_error for a file that cannot be read or used (an unreadable or unparsable
// default "resources.xml" included), std::bad_alloc for memory. The styles are read first; the
// languages only when the styles were read. config is set only on
// success. When errors is passed it receives the errors recorded while reading "directions.xml"
// (also when the call throws).
void LoadDirectionsConfig(const char16_t* directionsPath,
                          const char16_t* resourcesPath,
                          CMyUnkPtr<CDirConfigI>& config,
                          std::vector<SDirConfigParseError>* errors = nullptr);

// What a configuration error says, naming the file and the place in it: "<file>:<line>:<column>:
// <message>" for a document that is not well-formed (the XML parser's message), "<file>: <element
// path>: <message>" for a setting that cannot be used, "<file>: <message>" otherwise. For a person
// to read and for the error information of a call that loads the configuration.
std::u16string DescribeConfigError(const dirgen_xml_error& error);

// The styles of one "directions.xml" alone; throws as LoadDirectionsConfig.
void ParseStylesFile(const char16_t* path,
                     CMyUnkPtr<CDirConfigStylesI>& styles,
                     std::vector<SDirConfigParseError>* errors = nullptr);

// The languages of the installed configuration without reading "directions.xml" (which must
// exist all the same). Answers the locator's failure, E_FAIL when the default "resources.xml"
// cannot be read or parsed, E_OUTOFMEMORY when memory fails; languages is set only on S_OK.
HRESULT OpenDirectionsLanguages(CMyUnkPtr<CDirLanguagesI>& languages);
