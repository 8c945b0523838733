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
        const char16_t pair[3] = {text[pos], text[pos + 1], 0};
        return Utf16CodePointAt(pair);
    }
    units = 1;
    return text[pos];
}

// The classes of the code-point functions, answered for ASCII without them: rules are nearly all
// ASCII, whose letters, digits and separating white space are these.
bool IsLetter(std::uint32_t c)
{
    return c < 128 ? (c | 0x20u) >= u'a' && (c | 0x20u) <= u'z' : IsLetterCodePoint(c);
}

bool IsLetterOrDigit(std::uint32_t c)
{
    return c < 128 ? (c >= u'0' && c <= u'9') || ((c | 0x20u) >= u'a' && (c | 0x20u) <= u'z')
                   : IsLetterOrDigitCodePoint(c);
}

bool IsSpace(std::uint32_t c)
{
    return c < 128 ? c == u' ' || (c >= u'\t' && c <= u'\r') : IsSeparatingWhiteSpace(c);
}

bool IsNamePart(std::uint32_t c) { return c == u'_' || IsLetterOrDigit(c); }

bool IsCallBodyChar(std::uint32_t c)
{
    return c == u' ' || c == u',' || c == u'_' || c == u'-' || IsLetterOrDigit(c);
}

bool IsParameterChar(std::uint32_t c)
{
    return c == u'_' || c == u'-' || c == u'.' || IsLetterOrDigit(c);
}

std::uint32_t SkipSpace(const char16_t* text, std::uint32_t length, std::uint32_t pos)
{
    while (pos < length)
    {
        std::uint32_t units = 0;
        if (!IsSpace(CodeAt(text, length, pos, units)))
            break;
        pos += units;
    }
    return pos;
}

bool StartsWith(const char16_t* text, std::uint32_t length, std::uint32_t pos, const char16_t* word)
{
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
        const std::uint32_t c = CodeAt(text, length, end, units);
        if (characters == 0 ? !IsLetter(c) : !IsNamePart(c))
            break;
        end += units;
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
        if (++characters > kMaxRuleOperandLength)
            Fail(pos, ERuleErrorReason::eCallTooLong);
    };
    std::uint32_t units = 0;
    if (end >= length || !IsLetter(CodeAt(text, length, end, units)))
        Fail(pos, ERuleErrorReason::eUnexpectedToken);
    take(units);
    while (end < length && IsNamePart(CodeAt(text, length, end, units)))
        take(units);
    if (end >= length || text[end] != u'(')
        Fail(end, ERuleErrorReason::eBadCall);
    take(1);
    for (;;)
    {
        if (end >= length)
            Fail(end, ERuleErrorReason::eBadCall);
        if (text[end] == u')')
        {
            take(1);
            return end - pos;
        }
        if (!IsCallBodyChar(CodeAt(text, length, end, units)))
            Fail(end, ERuleErrorReason::eBadCall);
        take(units);
    }
}

} // namespace

void LexRule(const char16_t* text, std::uint32_t length, CMyVector<SRuleToken>& tokens)
{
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
                token.start = pos + 1;
                token.length = LexFactName(text, length, pos + 1);
                operandExpected = false;
            }
            else if (StartsWith(text, length, pos, u"Not "))
            {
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
    if (tokens.IsEmpty())
        Fail(pos, ERuleErrorReason::eEmptyRule);
    if (operandExpected)
        Fail(pos, last == kRuleOpen ? ERuleErrorReason::eUnclosedOpen
                                    : ERuleErrorReason::eEndsInOperator);
    if (open != 0)
        Fail(pos, ERuleErrorReason::eUnclosedOpen);
}

CRuleCallLexer::CRuleCallLexer(const char16_t* call, std::uint32_t length, std::uint32_t column)
    : m_call(call), m_length(length), m_column(column)
{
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
    if (m_closed)
        throw CRuleParseError(m_column + m_length - 1, ERuleErrorReason::eMissingParameter);
    std::uint32_t pos = SkipWhiteSpace(m_pos);
    std::uint32_t end = pos;
    std::uint32_t characters = 0;
    while (end < m_length)
    {
        std::uint32_t units = 0;
        if (!IsParameterChar(CodeAt(m_call, m_length, end, units)))
            break;
        end += units;
        ++characters;
    }
    if (characters > kMaxRuleOperandLength)
        throw CRuleParseError(m_column + pos, ERuleErrorReason::eBadParameter);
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
    if (m_read && !m_commaAfter)
        throw CRuleParseError(m_column + pos, ERuleErrorReason::eMissingComma);
    parameter.Assign(m_call + pos, end - pos);
    m_parameterStart = pos;
    m_read = true;
    pos = SkipWhiteSpace(end);
    m_commaAfter = pos < m_length && m_call[pos] == u',';
    if (m_commaAfter)
        ++pos;
    m_pos = pos;
    return true;
}

void CRuleCallLexer::Require(CMyString& parameter)
{
    if (!Next(parameter))
        throw CRuleParseError(m_column + m_pos - 1, ERuleErrorReason::eMissingParameter);
}
