#pragma once

// Reader of the styles level of "directions.xml" and of the two sections that feed recognition:
// facts and recognizers. Each style's other sections go to their own readers.

#include "config/CDirConfigFactsI.h"
#include "config/CDirConfigI.h"
#include "parser/CDirConfigDOMParserIm.h"

#include <cstdint>

class CDirStylesReader
{
  public:
    explicit CDirStylesReader(CDirConfigDOMParserIm& parser) noexcept;

    // The styles under Settings. Its checks end the parse: a second default style, no style read,
    // no default style read.
    void ReadStyles(const QXML::CXmlElement* settings, CMyUnkPtr<CDirConfigStylesI>& out);
    // Item reader of one Style (does not reset the floating-point environment).
    std::uint32_t ReadStyle(const QXML::CXmlElement* element, CMyUnkPtr<CDirConfigStyleI>& out);
    // Collection readers; "No facts were found." / "No recognizers were found." drop the style.
    void ReadFacts(const QXML::CXmlElement* element, CMyUnkPtr<CDirConfigFactsI>& out);
    void ReadRecognition(const QXML::CXmlElement* element, CMyUnkPtr<CDirConfigRecognitionI>& out);
    // Item readers.
    std::uint32_t ReadFact(const QXML::CXmlElement* element, CMyUnkPtr<CDirConfigFactI>& out);
    std::uint32_t ReadRecognizer(const QXML::CXmlElement* element,
                                 CMyUnkPtr<CDirConfigRecognizerI>& out);

  private:
    CDirConfigDOMParserIm& m_parser;
};
