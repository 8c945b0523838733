#pragma once

// Reader of a style's conflict resolution and instructions sections: the rules for pairs of
// recognizers, and the evaluators with their instructions.

#include "config/CDirConfigInstructionsI.h"
#include "parser/CDirConfigDOMParserIm.h"

#include <cstdint>

class CDirInstructionsReader
{
  public:
    explicit CDirInstructionsReader(CDirConfigDOMParserIm& parser) noexcept;

    // Collection readers; "No conflict resolvers were found." and "No evaluators were found."
    // when nothing could be read.
    void ReadConflictResolver(const QXML::CXmlElement* element,
                              CMyUnkPtr<CDirConfigConflictResolverI>& out);
    void ReadInstructions(const QXML::CXmlElement* element,
                          CMyUnkPtr<CDirConfigInstructionsI>& out);
    // Item readers: 1 and the item when read, 0 when it was dropped.
    std::uint32_t ReadConflict(const QXML::CXmlElement* element,
                               CMyUnkPtr<CDirConfigConflictI>& out);
    std::uint32_t ReadEvaluator(const QXML::CXmlElement* element,
                                CMyUnkPtr<CDirConfigEvaluatorI>& out);
    std::uint32_t ReadInstruction(const QXML::CXmlElement* element,
                                  CMyUnkPtr<CDirConfigInstructionI>& out);

  private:
    CDirConfigDOMParserIm& m_parser;
};
