#pragma once

// The document-level entries of the configuration parser: the whole configuration (styles, then
// languages) and the styles file alone.

#include "config/CDirConfigI.h"
#include "parser/CDirConfigDOMParserIm.h"

class CDirConfigFileReader
{
  public:
    explicit CDirConfigFileReader(CDirConfigDOMParserIm& parser) noexcept;

    // Reads the styles of directionsPath, then lists the languages beside resourcesPath and
    // parses the default language, into a new configuration root. A default language file that
    // cannot be read or parsed ends the call with its error. out is set only on success.
    void Parse(const char16_t* directionsPath,
               const char16_t* resourcesPath,
               CMyUnkPtr<CDirConfigI>& out);
    // The styles of one "directions.xml"; the parser's error list then holds that file's errors.
    void ParseStylesFile(const char16_t* path, CMyUnkPtr<CDirConfigStylesI>& out);

  private:
    CDirConfigDOMParserIm& m_parser;
};
