#pragma once

// The two lexers of the rule language: the expression lexer that splits a rule text into
// operators and operands, and the call lexer that reads a function call's parameters one at a
// time as the function asks for them. Characters are classified by their code point.

#include "core/CMyString.h"
#include "core/CMyVector.h"

#include <cstdint>

// Token kinds; their numbers order the operators' precedence.
inline constexpr std::uint32_t kRuleOpen = 1;
inline constexpr std::uint32_t kRuleClose = 2;
inline constexpr std::uint32_t kRuleOr = 3;
inline constexpr std::uint32_t kRuleAnd = 4;
inline constexpr std::uint32_t kRuleNot = 5;
inline constexpr std::uint32_t kRuleCall = 6;
inline constexpr std::uint32_t kRuleFact = 9;

// The longest call text and the longest fact name, in characters.
inline constexpr std::uint32_t kMaxRuleOperandLength = 126;

struct SRuleToken
{
    std::uint32_t kind = 0;
    // Units into the rule text: a call from its name's first letter to its ")", a fact its name
    // without "@".
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};

// Splits text (length units; it may hold any unit, a NUL included) into tokens; throws
// CRuleParseError at the first syntax error.
void LexRule(const char16_t* text, std::uint32_t length, CMyVector<SRuleToken>& tokens);

class CRuleCallLexer
{
  public:
    // call: a call text as the expression lexer gives it (name, "(", body, ")"); column: where
    // it starts in the rule (1 for the rule's first unit).
    CRuleCallLexer(const char16_t* call, std::uint32_t length, std::uint32_t column);

    // The function name.
    const CMyString& GetName() const noexcept { return m_name; }
    // The next parameter's text: false when the list closes here. Throws CRuleParseError for
    // an empty parameter, a trailing comma, two values with no comma between, or a request
    // after the list closed.
    bool Next(CMyString& parameter);
    // The next parameter, which must exist.
    void Require(CMyString& parameter);
    // The column of the parameter read last (of the call before the first).
    std::uint32_t GetColumn() const noexcept { return m_column + m_parameterStart; }

  private:
    std::uint32_t SkipWhiteSpace(std::uint32_t pos) const;

    const char16_t* m_call;
    std::uint32_t m_length;
    std::uint32_t m_column;
    CMyString m_name;
    std::uint32_t m_pos = 0;
    std::uint32_t m_parameterStart = 0;
    bool m_read = false;       // a parameter was read
    bool m_commaAfter = false; // the last parameter was followed by a comma
    bool m_closed = false;
};
