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
    void ReadStyles(const xercesc::DOMElement* settings, CMyUnkPtr<CDirConfigStylesI>& out);
    // Item reader of one Style (does not reset the floating-point environment).
    std::uint32_t ReadStyle(const xercesc::DOMElement* element, CMyUnkPtr<CDirConfigStyleI>& out);
    // Collection readers; "No facts were found." / "No recognizers were found." drop the style.
    void ReadFacts(const xercesc::DOMElement* element, CMyUnkPtr<CDirConfigFactsI>& out);
    void ReadRecognition(const xercesc::DOMElement* element,
                         CMyUnkPtr<CDirConfigRecognitionI>& out);
    // Item readers.
    std::uint32_t ReadFact(const xercesc::DOMElement* element, CMyUnkPtr<CDirConfigFactI>& out);
    std::uint32_t ReadRecognizer(const xercesc::DOMElement* element,
                                 CMyUnkPtr<CDirConfigRecognizerI>& out);

  private:
    CDirConfigDOMParserIm& m_parser;
};
