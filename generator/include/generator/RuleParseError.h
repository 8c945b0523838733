#pragma once

// The failure of parsing or binding a rule text: what() is the framework's "Not implemented", so
// every caller that catches that text keeps working; the column and the reason tell a style's
// author where the rule is wrong and why.

#include <cstdint>
#include <stdexcept>

enum class ERuleErrorReason : std::uint32_t
{
    eEmptyRule = 1,    // no token at all
    eUnexpectedToken,  // a token that does not fit (an operator expected or an operand)
    eNotAfterNot,      // "Not " directly after "Not "
    eUnmatchedClose,   // ")" with no "(" open
    eUnclosedOpen,     // the text ends with a "(" still open
    eEndsInOperator,   // the text ends after "Or ", "And " or "Not "
    eBadCall,          // a call name not followed by "(", or a character a call may not hold
    eCallTooLong,      // a call longer than 126 characters
    eBadFactName,      // a fact name that is empty, longer than 126 or not a letter first
    eUnknownFunction,  // a call name that is not a rule function
    eUnknownFact,      // a fact name the facts access does not know
    eNoFacts,          // a fact read in a rule parsed without facts
    eMissingParameter, // a function asked for a parameter the call does not have
    eEmptyParameter,   // a comma or the end where a parameter value must be
    eMissingComma,     // two parameter values with no comma between
    eBadParameter,     // a parameter outside the function's table or range
    eMissingAttribute, // an attribute the network does not have, or of the wrong type
    eTooDeep,          // a tree nested deeper than kMaxRuleDepth
};

// The deepest tree a rule may build (operators above an operand, counting the operand): deeper
// rules are refused, so evaluating and releasing a tree never recurse without limit.
inline constexpr std::uint32_t kMaxRuleDepth = 200;

class CRuleParseError : public std::runtime_error
{
  public:
    // column: 1 for the first UTF-16 unit of the rule text.
    CRuleParseError(std::uint32_t column, ERuleErrorReason reason)
        : std::runtime_error("Not implemented"), m_column(column), m_reason(reason)
    {
    }
    std::uint32_t GetColumn() const noexcept { return m_column; }
    ERuleErrorReason GetReason() const noexcept { return m_reason; }

  private:
    std::uint32_t m_column;
    ERuleErrorReason m_reason;
};
