#pragma once

// The Xerces-C DOM reader behind QXML::CRawDomXmlParserI.

#include "core/CRawDomXmlParserI.h"

#include "CDOMErrorReporter.h"

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <memory>

namespace QXML
{

class CConfigDomParser;

class CRawDomXmlParserImpl final : public CRawDomXmlParserI
{
  public:
    // Sets the parser up; Xerces-C exceptions pass on to the factory.
    CRawDomXmlParserImpl();
    ~CRawDomXmlParserImpl() override;

    xercesc::DOMDocument* Parse(const char16_t* path) override;

  private:
    // The parser refers to both; it is declared last so that it goes first.
    CDOMErrorReporter m_reporter;
    xercesc::SecurityManager m_security;
    std::unique_ptr<CConfigDomParser> m_parser;
};

} // namespace QXML
