#pragma once

// Reader of a style's tokens section: sector, select, system and position tokens with their
// sectors, cases, resources and parameters.

#include "config/CDirConfigTokenI.h"
#include "parser/CDirConfigDOMParserIm.h"

#include <cstdint>

class CDirConfigStyleIm;

class CDirTokensReader
{
  public:
    explicit CDirTokensReader(CDirConfigDOMParserIm& parser) noexcept;

    // Reads every Token child and enters each token read into the style under its id (a later
    // token with the same id replaces the earlier). The section itself never fails.
    void ReadTokens(const QXML::CXmlElement* tokens, CDirConfigStyleIm& style);
    // Item reader: 1 and the token when read, 0 when the token was dropped.
    std::uint32_t ReadToken(const QXML::CXmlElement* element, CMyUnkPtr<CDirConfigTokenI>& token);
    // The sectors of a sector token; fails only by throwing.
    void ReadSectors(const QXML::CXmlElement* token, CMyUnkPtr<CDirConfigSectorsI>& sectors);
    // Item reader of one Sector.
    std::uint32_t ReadSector(const QXML::CXmlElement* element,
                             CMyUnkPtr<CDirConfigSectorI>& sector);
    // The cases of a select token; fails only by throwing.
    void ReadSwitch(const QXML::CXmlElement* token,
                    std::uint32_t feedType,
                    CMyUnkPtr<CDirConfigSwitchI>& cases);
    // Item reader of one Case.
    std::uint32_t ReadCase(const QXML::CXmlElement* element,
                           std::uint32_t feedType,
                           CMyUnkPtr<CDirConfigCaseI>& item);
    // The case value named by text in the table of the feed type; raises when there is none.
    void ConvertCaseValue(const char16_t* text, std::uint32_t feedType, std::int32_t& value);

  private:
    CDirConfigDOMParserIm& m_parser;
};
