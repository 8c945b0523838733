/*
 * Checks and splits rule text in two stages. LexRule cuts a rule into operators, parentheses, fact
 * names and whole calls, tracking whether an operand or an operator must come next, so its callers
 * get a well-formed sequence or an exception. CRuleCallLexer then reads one such call, handing out
 * its parameters one at a time. Both work on UTF-16 units but classify by character, through a
 * table for ASCII and code-point functions beyond it. Positions count from 0, reported columns
 * from 1.
 */
#include "model/rules/RuleLexer.h"

#include "core/Utf16Text.h"
#include "generator/RuleParseError.h"

namespace
{

bool IsHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at pos and its units, never reading at or past length.
std::uint32_t
CodeAt(const char16_t* text, std::uint32_t length, std::uint32_t pos, std::uint32_t& units)
{
    if (pos + 1 < length && IsHighSurrogate(text[pos]) && IsLowSurrogate(text[pos + 1]))
    {
        units = 2;
        // A terminated copy, so that the decoder sees the pair and nothing of the text after it. A
        // surrogate without its partner falls through and is classified as a single unit.
        const char16_t pair[3] = {text[pos], text[pos + 1], 0};
        return Utf16CodePointAt(pair);
    }
    units = 1;
    return text[pos];
}

// The classes of the code-point functions, answered for ASCII without them: rules are nearly all
// ASCII, whose letters, digits and separating white space are these.
constexpr bool IsLetter(std::uint32_t c)
{
    // Setting bit 0x20 folds capitals onto small letters: "A" (0x41) becomes 0x61. The neighbours
    // stay outside the range, "@" giving 0x60 and "[" giving 0x7B.
    return c < 128 ? (c | 0x20u) >= u'a' && (c | 0x20u) <= u'z' : IsLetterCodePoint(c);
}

constexpr bool IsLetterOrDigit(std::uint32_t c)
{
    return c < 128 ? (c >= u'0' && c <= u'9') || ((c | 0x20u) >= u'a' && (c | 0x20u) <= u'z')
                   : IsLetterOrDigitCodePoint(c);
}

constexpr bool IsSpace(std::uint32_t c)
{
    return c < 128 ? c == u' ' || (c >= u'\t' && c <= u'\r') : IsSeparatingWhiteSpace(c);
}

constexpr bool IsNamePart(std::uint32_t c) { return c == u'_' || IsLetterOrDigit(c); }

constexpr bool IsCallBodyChar(std::uint32_t c)
{
    // Neither parenthesis is in the class, so calls cannot nest, and of the white space just the
    // plain space is allowed.
    return c == u' ' || c == u',' || c == u'_' || c == u'-' || IsLetterOrDigit(c);
}

constexpr bool IsParameterChar(std::uint32_t c)
{
    return c == u'_' || c == u'-' || c == u'.' || IsLetterOrDigit(c);
}

// The classes above of each ASCII character, taken from them once: rules are nearly all ASCII,
// which then needs neither a code point nor a call per character.
enum EAsciiClass : std::uint8_t
{
    // One bit per class, since a character can be in several: "a" has 2, 4, 8 and 16, making 30,
    // while a space has 1 and 8, making 9.
    eACSpace = 1,
    eACLetter = 2,
    eACNamePart = 4,
    eACCallBody = 8,
    eACParameter = 16
};

struct SAsciiClasses
{
    std::uint8_t of[128];
};

constexpr SAsciiClasses kAscii = []
{
    SAsciiClasses made{};
    // The predicates answer below 128 without calling the code-point functions, which lets the
    // table be built at compile time.
    for (std::uint32_t c = 0; c < 128; ++c)
        made.of[c] = static_cast<std::uint8_t>(
            (IsSpace(c) ? eACSpace : 0) | (IsLetter(c) ? eACLetter : 0) |
            (IsNamePart(c) ? eACNamePart : 0) | (IsCallBodyChar(c) ? eACCallBody : 0) |
            (IsParameterChar(c) ? eACParameter : 0));
    return made;
}();

// Whether the character at pos (before length) is of the ASCII class wanted or, beyond ASCII,
// passes test; units is its length.
template <class Test>
bool CharIs(const char16_t* text,
            std::uint32_t length,
            std::uint32_t pos,
            std::uint8_t wanted,
            Test test,
            std::uint32_t& units)
{
    // The caller must pass a wanted bit and a test of the same class, or ASCII and other
    // characters would be judged by different rules.
    const char16_t c = text[pos];
    if (c < 128)
    {
        units = 1;
        return (kAscii.of[c] & wanted) != 0;
    }
    return test(CodeAt(text, length, pos, units));
}

std::uint32_t SkipSpace(const char16_t* text, std::uint32_t length, std::uint32_t pos)
{
    while (pos < length)
    {
        std::uint32_t units = 0;
        if (!CharIs(text, length, pos, eACSpace, IsSpace, units))
            break;
        pos += units;
    }
    return pos;
}

bool StartsWith(const char16_t* text, std::uint32_t length, std::uint32_t pos, const char16_t* word)
{
    // Exact letters, and the length is checked before each read, so a word cut off by the end of
    // the text does not match.
    for (; *word != 0; ++word, ++pos)
        if (pos >= length || text[pos] != *word)
            return false;
    return true;
}

[[noreturn]] void Fail(std::uint32_t pos, ERuleErrorReason reason)
{
    throw CRuleParseError(pos + 1, reason);
}

// A fact name after "@" at pos; answers its length in units.
std::uint32_t LexFactName(const char16_t* text, std::uint32_t length, std::uint32_t pos)
{
    std::uint32_t end = pos;
    std::uint32_t characters = 0;
    while (end < length)
    {
        std::uint32_t units = 0;
        // The first character must be a letter; digits and underscores may follow it.
        if (characters == 0 ? !CharIs(text, length, end, eACLetter, IsLetter, units)
                            : !CharIs(text, length, end, eACNamePart, IsNamePart, units))
            break;
        end += units;
        // The limit counts characters, while end counts units: a surrogate pair adds one to the
        // former and two to the latter.
        if (++characters > kMaxRuleOperandLength)
            Fail(pos, ERuleErrorReason::eBadFactName);
    }
    if (characters == 0)
        Fail(pos, ERuleErrorReason::eBadFactName);
    return end - pos;
}

// A whole call at pos; answers its length in units.
std::uint32_t LexCall(const char16_t* text, std::uint32_t length, std::uint32_t pos)
{
    std::uint32_t end = pos;
    std::uint32_t characters = 0;
    const auto take = [&](std::uint32_t units)
    {
        end += units;
        // The parentheses and parameters count towards the limit as well as the name. The error
        // points at the start of the call, not at the character that exceeded it.
        if (++characters > kMaxRuleOperandLength)
            Fail(pos, ERuleErrorReason::eCallTooLong);
    };
    std::uint32_t units = 0;
    if (end >= length || !CharIs(text, length, end, eACLetter, IsLetter, units))
        Fail(pos, ERuleErrorReason::eUnexpectedToken);
    take(units);
    while (end < length && CharIs(text, length, end, eACNamePart, IsNamePart, units))
        take(units);
    // The "(" must follow the name directly; a space between them is an error.
    if (end >= length || text[end] != u'(')
        Fail(end, ERuleErrorReason::eBadCall);
    take(1);
    for (;;)
    {
        if (end >= length)
            Fail(end, ERuleErrorReason::eBadCall);
        if (text[end] == u')')
        {
            // The length includes the closing parenthesis: "checkKey(keyLastRoad)" gives 8 + 1 +
            // 11 + 1 = 21.
            take(1);
            return end - pos;
        }
        if (!CharIs(text, length, end, eACCallBody, IsCallBodyChar, units))
            Fail(end, ERuleErrorReason::eBadCall);
        take(units);
    }
}

} // namespace

void LexRule(const char16_t* text, std::uint32_t length, CMyVector<SRuleToken>& tokens)
{
    // True at the start and after "(", "Not", "And" and "Or"; false after an operand or ")". This
    // alternation is what the factory's stacks rely on, and it also refuses "()", whose ")" stands
    // where an operand is due.
    bool operandExpected = true;
    std::uint32_t open = 0;
    std::uint32_t last = 0;
    std::uint32_t pos = 0;
    for (;;)
    {
        pos = SkipSpace(text, length, pos);
        if (pos >= length)
            break;
        SRuleToken token;
        token.start = pos;
        if (operandExpected)
        {
            if (text[pos] == u'(')
            {
                token.kind = kRuleOpen;
                token.length = 1;
                ++open;
            }
            else if (text[pos] == u'@')
            {
                token.kind = kRuleFact;
                // The token leaves out the "@", so its start is the name's first unit; start plus
                // length still ends where the next token may begin.
                token.start = pos + 1;
                token.length = LexFactName(text, length, pos + 1);
                operandExpected = false;
            }
            else if (StartsWith(text, length, pos, u"Not "))
            {
                // Just a directly repeated "Not" is refused; "Not (Not @a)" passes because "("
                // comes between. In the factory a second "Not" would move the first to the output
                // before its operand.
                if (last == kRuleNot)
                    Fail(pos, ERuleErrorReason::eNotAfterNot);
                token.kind = kRuleNot;
                token.length = 4;
            }
            else
            {
                token.kind = kRuleCall;
                token.length = LexCall(text, length, pos);
                operandExpected = false;
            }
        }
        else if (StartsWith(text, length, pos, u"Or "))
        {
            token.kind = kRuleOr;
            token.length = 3;
            operandExpected = true;
        }
        else if (StartsWith(text, length, pos, u"And "))
        {
            token.kind = kRuleAnd;
            token.length = 4;
            operandExpected = true;
        }
        else if (text[pos] == u')')
        {
            // Tested before the decrement, which would otherwise wrap the unsigned count.
            if (open == 0)
                Fail(pos, ERuleErrorReason::eUnmatchedClose);
            --open;
            token.kind = kRuleClose;
            token.length = 1;
        }
        else
            Fail(pos, ERuleErrorReason::eUnexpectedToken);
        tokens.Add(token);
        last = token.kind;
        pos = token.start + token.length;
    }
    // Comes first because a blank rule also still expects an operand and would be reported as
    // ending in an operator.
    if (tokens.IsEmpty())
        Fail(pos, ERuleErrorReason::eEmptyRule);
    // "@a And " with its trailing space ends here as an unfinished operator. Without that space,
    // "And" is no operator and has already failed as an unexpected token.
    if (operandExpected)
        Fail(pos, last == kRuleOpen ? ERuleErrorReason::eUnclosedOpen
                                    : ERuleErrorReason::eEndsInOperator);
    if (open != 0)
        Fail(pos, ERuleErrorReason::eUnclosedOpen);
}

CRuleCallLexer::CRuleCallLexer(const char16_t* call, std::uint32_t length, std::uint32_t column)
    : m_call(call), m_length(length), m_column(column)
{
    // Leaves m_pos just after the "(", where the first parameter is looked for. The text is read
    // in place by later calls, so it must outlive the lexer.
    while (m_pos < m_length && m_call[m_pos] != u'(')
        ++m_pos;
    m_name.Assign(m_call, m_pos);
    if (m_pos < m_length)
        ++m_pos;
}

std::uint32_t CRuleCallLexer::SkipWhiteSpace(std::uint32_t pos) const
{
    return SkipSpace(m_call, m_length, pos);
}

bool CRuleCallLexer::Next(CMyString& parameter)
{
    // Next may answer false once; asking again is an error, reported at the call's last character.
    if (m_closed)
        throw CRuleParseError(m_column + m_length - 1, ERuleErrorReason::eMissingParameter);
    std::uint32_t pos = SkipWhiteSpace(m_pos);
    std::uint32_t end = pos;
    std::uint32_t characters = 0;
    while (end < m_length)
    {
        std::uint32_t units = 0;
        if (!CharIs(m_call, m_length, end, eACParameter, IsParameterChar, units))
            break;
        end += units;
        ++characters;
    }
    if (characters > kMaxRuleOperandLength)
        throw CRuleParseError(m_column + pos, ERuleErrorReason::eBadParameter);
    // No parameter characters is fine just at the closing parenthesis and not after a comma: "f()"
    // ends the list, while "f(,a)" and "f(a,)" are refused. On false, parameter is left unchanged.
    if (characters == 0)
    {
        if (pos >= m_length || m_call[pos] != u')')
            throw CRuleParseError(m_column + pos, ERuleErrorReason::eEmptyParameter);
        if (m_commaAfter)
            throw CRuleParseError(m_column + pos, ERuleErrorReason::eEmptyParameter);
        m_closed = true;
        m_pos = pos + 1;
        return false;
    }
    // In "f(a b)" the first read stops at the space and finds no comma, so the second fails at
    // "b".
    if (m_read && !m_commaAfter)
        throw CRuleParseError(m_column + pos, ERuleErrorReason::eMissingComma);
    parameter.Assign(m_call + pos, end - pos);
    m_parameterStart = pos;
    m_read = true;
    pos = SkipWhiteSpace(end);
    // The comma is consumed with the parameter before it and remembered for the next read. In
    // "f(a, b)" reading "a" moves m_pos from 2 to 4, and the next read skips the space to "b" at
    // 5.
    m_commaAfter = pos < m_length && m_call[pos] == u',';
    if (m_commaAfter)
        ++pos;
    m_pos = pos;
    return true;
}

void CRuleCallLexer::Require(CMyString& parameter)
{
    // Next has moved m_pos one past the ")", so the error falls on the ")" itself: for "f()" at
    // column 1, m_pos is 3 and the column 3.
    if (!Next(parameter))
        throw CRuleParseError(m_column + m_pos - 1, ERuleErrorReason::eMissingParameter);
}
