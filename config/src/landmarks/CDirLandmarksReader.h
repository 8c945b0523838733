#pragma once

// Reader of a style's optional landmarks section: the landmark recognizers with their type,
// distance threshold and resource string.

#include "config/CDirConfigLandmarksRecognitionI.h"
#include "parser/CDirConfigDOMParserIm.h"

#include <cstdint>

class CDirLandmarksReader
{
  public:
    explicit CDirLandmarksReader(CDirConfigDOMParserIm& parser) noexcept;

    // The section; fails only by throwing ("No landmarks were found." when no recognizer was
    // read).
    void ReadLandmarks(const QXML::CXmlElement* landmarks,
                       CMyUnkPtr<CDirConfigLandmarksRecognitionI>& out);
    // Item reader: 1 and the recognizer when read, 0 when it was dropped.
    std::uint32_t ReadLandmarkRecognizer(const QXML::CXmlElement* element,
                                         CMyUnkPtr<CDirConfigLandmarkRecognizerI>& out);

  private:
    CDirConfigDOMParserIm& m_parser;
};
