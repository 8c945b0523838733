#pragma once

// Reader of a style's formatting section: unit switches with their ranges, unit words with their
// ratios, and the resource strings of the summary, maneuver and stop groups.

#include "config/CDirConfigFormattingI.h"
#include "parser/CDirConfigDOMParserIm.h"

#include <cstdint>

class CDirConfigFormattingIm;

class CDirFormattingReader
{
  public:
    explicit CDirFormattingReader(CDirConfigDOMParserIm& parser) noexcept;

    // The section; fails only by throwing (a missing Units or Groups, a repeated section).
    void ReadFormatting(const QXML::CXmlElement* formatting, CMyUnkPtr<CDirConfigFormattingI>& out);
    // Collection readers filling the formatting object's maps.
    void ReadUnitSwitches(const QXML::CXmlElement* element, CDirConfigFormattingIm& formatting);
    void ReadUnits(const QXML::CXmlElement* element, CDirConfigFormattingIm& formatting);
    void ReadGroups(const QXML::CXmlElement* element, CDirConfigFormattingIm& formatting);
    // Item readers: 1 and the item when read, 0 when it was dropped; out of memory passes on.
    std::uint32_t ReadUnitSwitch(const QXML::CXmlElement* element,
                                 CMyUnkPtr<CDirConfigUnitSwitchI>& out);
    std::uint32_t ReadUnit(const QXML::CXmlElement* element, CMyUnkPtr<CDirConfigUnitI>& out);
    std::uint32_t ReadGroup(const QXML::CXmlElement* element, CMyUnkPtr<CDirConfigGroupI>& out);
    // 0 for an element that is not a Range; 1 after reading one. Fails by throwing.
    std::uint32_t ReadRange(const QXML::CXmlElement* element, CMyUnkPtr<CDirConfigRangeI>& out);

  private:
    CDirConfigDOMParserIm& m_parser;
};
