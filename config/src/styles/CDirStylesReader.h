#pragma once

// Reader of the styles level of "directions.xml" and of the two sections that feed recognition:
// facts and recognizers. Each style's other sections go to their own readers.

#include "config/CDirConfigFactsI.h"
#include "config/CDirConfigI.h"
#include "model/CDirConfigStyleIm.h"
#include "parser/CDirConfigDOMParserIm.h"

#include <array>
#include <cstdint>
#include <memory>

class CDirStylesReader
{
  public:
    explicit CDirStylesReader(CDirConfigDOMParserIm& parser) noexcept;

    // The styles under Settings. Its checks end the parse: a second default style, no style read,
    // no default style read.
    // With later, each style's id and default flag are read now and its sections when they are
    // first asked for, from later's tree: only for styles whose reading at load is known to go
    // without an error (a self-contained read of the same tree by the same code went so).
    void ReadStyles(const QXML::CXmlElement* settings,
                    CMyUnkPtr<CDirConfigStylesI>& out,
                    const std::shared_ptr<CDirConfigStyleSource>& later = {});
    // Item reader of one Style (does not reset the floating-point environment).
    std::uint32_t ReadStyle(const QXML::CXmlElement* element,
                            CMyUnkPtr<CDirConfigStyleI>& out,
                            const std::shared_ptr<CDirConfigStyleSource>& later = {});
    // The sections among a Style's children; a required one absent, or one found twice, raises.
    std::array<SDirConfigSection, eDSSCount> FindStyleSections(const QXML::CXmlElement* element);
    // Reads one of the sections found into style.
    void ReadStyleSection(const std::array<SDirConfigSection, eDSSCount>& sections,
                          EDirStyleSection section,
                          CDirConfigStyleIm& style);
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
