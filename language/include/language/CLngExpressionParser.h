#pragma once

// CLngExpressionParser: the lexer and parser of the system's language expressions.
//
// Made as MakeMyUnk<CLngExpressionParser>(). Parse turns a text into a tree of
// CLngExpressionTokenI nodes, or answers false with the first error's message and location.
// One parser serves one thread; each Parse starts afresh.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngExpressionTokenI.h"

#include <cstdint>
#include <vector>

class CMyUnknownI;

// Lexeme kinds.
enum ELngLexemeKind : std::uint32_t
{
    eLLUnexpected = 0,   // a character that starts no lexeme, or an unterminated braced text
    eLLSpace = 1,        // one white-space character
    eLLEnd = 2,          // the terminating NUL
    eLLText = 3,         // a braced text: the characters between the braces
    eLLIdentifier = 4,   // a letter, then letters, digits and underscores
    eLLOpenBracket = 5,  // (
    eLLCloseBracket = 6, // )
    eLLComma = 7,        // ,
    eLLAt = 8,           // @
    eLLHash = 9,         // #
    eLLNumber = 10,      // a run of decimal digits
    eLLDot = 11          // .
};

// One lexeme: its text points into the expression; length counts characters. Single-character
// lexemes and End have length 0 and point at the character itself (End at the NUL).
struct SLngLexeme
{
    std::uint32_t kind = eLLUnexpected;
    const char16_t* text = nullptr;
    std::uint32_t length = 0;
    // The UTF-16 units of the length characters (a surrogate pair is two).
    std::uint32_t units = 0;
};

// The lexer's record: the position of the next lexeme (null once End was delivered) and the
// lexeme last read.
struct SLngLexer
{
    const char16_t* position = nullptr;
    SLngLexeme lexeme;
};

// Groups, argument lists and marks nest at most this deep; deeper input is refused with
// kLngNestingTooDeepMessage, so that building, generating and releasing a tree stay shallow.
inline constexpr std::uint32_t kLngMaxNestingDepth = 256;
inline constexpr const char16_t* kLngNestingTooDeepMessage = u"Expression is nested too deeply at";

// A node of the flat form of a parsed expression (ParseNodes): nodes are numbered in the order
// they were opened, the root is node 0, and each node's children follow one another from its
// first child in source order. The texts point into the parsed text, as a tree's do.
struct SLngParsedNode
{
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    std::uint32_t kind = 0;
    std::uint32_t mark = 0; // 1 for @@
    bool hasText = false;
    bool hasOrigin = false;
    SLngTextSpan text;
    SLngTextSpan origin;
    // The UTF-16 units of text's characters.
    std::uint32_t textUnits = 0;
    std::uint32_t childCount = 0;
    std::uint32_t firstChild = kNone;
    std::uint32_t lastChild = kNone;
    std::uint32_t nextSibling = kNone;
};

using CLngParsedNodes = std::vector<SLngParsedNode>;

class CLngExpressionParser
{
  public:
    CLngExpressionParser();
    CLngExpressionParser(const CLngExpressionParser&) = delete;
    CLngExpressionParser& operator=(const CLngExpressionParser&) = delete;
    virtual ~CLngExpressionParser();

    // Parses text (null reads as the empty text). True: root is the root node (kind 6) of the
    // whole text. False: root is emptied; GetMessage and GetLocation give the first error. A
    // successful parse leaves the message and location of an earlier failure in place.
    // Throws std::bad_alloc when memory runs out.
    bool Parse(const char16_t* text, CMyUnkPtr<CLngExpressionTokenI>& root);
    // Parses text as Parse does into its flat form: true, nodes holding the root and every node
    // below it (whatever they held is replaced); false, nodes in no defined state, with the
    // same message and location as Parse. Throws std::bad_alloc when memory runs out.
    bool ParseNodes(const char16_t* text, CLngParsedNodes& nodes);

    // Reads the lexeme at lexer.position into lexer.lexeme and moves the position past it (an
    // Unexpected lexeme leaves it in place). Answers false, reading nothing, once End was
    // delivered.
    static bool NextLexeme(SLngLexer& lexer);

    // The message of the last failed parse ("" before any).
    const char16_t* GetMessage() const noexcept { return m_message.GetText(); }
    // The rest of the text from where the last failed parse stopped (often "").
    const char16_t* GetLocation() const noexcept { return m_location.GetText(); }

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    class CRun; // one run of the state machine over one text

    // The open nodes from the root to the term being read, as numbers of the run's nodes.
    std::vector<std::uint32_t> m_stack;
    CLngParsedNodes m_nodes; // Parse's flat form, kept for its buffer
    std::uint32_t m_state;
    CMyString m_message;
    CMyString m_location;
};
