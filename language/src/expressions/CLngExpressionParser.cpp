/*
 * Splits an expression text into lexemes and runs them through a state machine that builds a flat
 * list of nodes, which Parse then turns into a tree of token objects. ParseNodes opens a root
 * node, hands each lexeme from NextLexeme to CRun::Step and stops at the first failure. Nodes
 * refer to each other by index; the stack holds the indices of the open ones, and a node is linked
 * to its parent only when it is closed. State, stack and error details live in the parser, so CRun
 * only works on them.
 */
#include "language/CLngExpressionParser.h"

#include "core/CMyUnkWrap.h"
#include "core/Utf16Text.h"
#include "expressions/CLngExpressionTokenIm.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace
{

// What was read last, which decides what may follow. Whether the term is an argument, part of a
// group or at the top level is not in the state; it comes from the node below the top of the
// stack.
enum EState : std::uint32_t
{
    eStartTerm,
    eAfterTerm,
    eAfterHash,
    eAfterTokenName,
    eAfterDot,
    // Entered after the open bracket and after each comma between arguments, so another argument
    // must follow: #A(x,) fails at the bracket.
    eInParameters,
    eAfterParameter,
    eAfterAt,
    eAfterVariableName,
    eInLookupParameter,
    eAfterLookupParameter
};

constexpr const char16_t* kStartsUnexpected = u"Expression starts from unexpected symbol(s)";
constexpr const char16_t* kSpaceExpected = u"Space symbol is expected at";
constexpr const char16_t* kTokenIdExpected = u"Token identifier is expected at";
constexpr const char16_t* kSpaceOrBracketExpected = u"Space or open bracket symbols is expected at";
constexpr const char16_t* kLookupOneParameter = u"Lookup table supports only one parameter";
constexpr const char16_t* kOriginIdExpected = u"Origin identifier is expected";
constexpr const char16_t* kOriginAtTokensOnly = u"Origin supported at tokens only";
constexpr const char16_t* kUnexpectedInParameters = u"Unexpected expression in the parameters list";
constexpr const char16_t* kUnexpectedEnd = u"Unexpected end of expression";
constexpr const char16_t* kVariableIdExpected = u"Variable identifier is expected.";
constexpr const char16_t* kCommaUnexpected = u"Comma is unexpected at";
constexpr const char16_t* kUnexpectedCloseBracket = u"Unexpected close bracket at";
constexpr const char16_t* kUnknownSyntaxError = u"Unknown syntax error";

// Characters are classified by their code point, a valid surrogate pair decoded, so that the
// thread's code page never changes what an expression means.
UChar32 CodePointAt(const char16_t* position)
{
    return static_cast<UChar32>(Utf16CodePointAt(position));
}

bool IsWhiteSpace(UChar32 c) { return IsSeparatingWhiteSpace(static_cast<std::uint32_t>(c)); }

// Applies from the second character on. An identifier starts with a letter, so a1_ is one, while
// _a is unexpected.
bool IsIdentifierPart(UChar32 c) { return c == u'_' || u_isalnum(c) != 0; }

// The classes of the ASCII characters, taken once from the functions above: expressions are
// nearly all ASCII, which then needs no call per character.
enum EAsciiClass : std::uint8_t
{
    // One bit each, because a character can be in several classes: a is 4 + 8 = 12, 7 is 2 + 8 =
    // 10, the underscore is 8 alone.
    eACSpace = 1,
    eACDigit = 2,
    eACLetter = 4,
    eACIdentifierPart = 8
};

struct SAsciiClasses
{
    // Indexed by the code unit itself, so callers check that it is below 128 first.
    std::uint8_t of[128];
};

const SAsciiClasses& AsciiClasses()
{
    // A function-local static is filled once, on the first call, even when several threads arrive
    // together.
    static const SAsciiClasses classes = []
    {
        SAsciiClasses made{};
        for (UChar32 c = 0; c < 128; ++c)
            made.of[c] = static_cast<std::uint8_t>((IsWhiteSpace(c) ? eACSpace : 0) |
                                                   (u_isdigit(c) != 0 ? eACDigit : 0) |
                                                   (u_isalpha(c) != 0 ? eACLetter : 0) |
                                                   (IsIdentifierPart(c) ? eACIdentifierPart : 0));
        return made;
    }();
    return classes;
}

// The unit after the character at p: a surrogate pair is read as one.
const char16_t* NextChar(const char16_t* p)
{
    // Only a high surrogate, 0xD800 to 0xDBFF, can start a pair; any other unit is a step of one.
    return (*p & 0xFC00u) == 0xD800u ? Utf16NextChar(p) : p + 1;
}

// The opening brace has no case because NextLexeme handles it earlier; a closing brace without an
// opening one is unexpected.
std::uint32_t PunctuationKind(char16_t c)
{
    switch (c)
    {
    case u'(':
        return eLLOpenBracket;
    case u')':
        return eLLCloseBracket;
    case u',':
        return eLLComma;
    case u'@':
        return eLLAt;
    case u'#':
        return eLLHash;
    case u'.':
        return eLLDot;
    default:
        return eLLUnexpected;
    }
}

// The tree of node index and the nodes below it; a tree is at most kLngMaxNestingDepth deep.
CMyUnkPtr<CLngExpressionTokenI> MakeTree(const CLngParsedNodes& nodes, std::uint32_t index)
{
    // hasText is separate from the text's length: an empty argument has a text of length 0, while
    // a group has no text.
    const SLngParsedNode& node = nodes[index];
    CMyUnkPtr<CLngExpressionTokenIm> made =
        node.hasText ? MakeMyUnk<CLngExpressionTokenIm>(node.kind, node.text, node.mark)
                     : MakeMyUnk<CLngExpressionTokenIm>(node.kind, node.mark);
    if (node.hasOrigin)
        made->SetOrigin(node.origin);
    // Siblings come in the order they were closed, which is their order in the text.
    for (std::uint32_t child = node.firstChild; child != SLngParsedNode::kNone;
         child = nodes[child].nextSibling)
        made->AddChild(MakeTree(nodes, child));
    return CMyUnkPtr<CLngExpressionTokenI>(made);
}

} // namespace

// Reads one lexeme and moves the position behind it. For an unexpected character it answers true
// but leaves the position where it is, so reading on would give the same lexeme again. The loop in
// ParseNodes still ends, because no state accepts that kind.
bool CLngExpressionParser::NextLexeme(SLngLexer& lexer)
{
    const char16_t* const start = lexer.position;
    if (start == nullptr)
        return false;
    SLngLexeme& lexeme = lexer.lexeme;
    lexeme = SLngLexeme{eLLUnexpected, start, 0, 0};
    const char16_t c = *start;
    if (c == 0)
    {
        lexeme.kind = eLLEnd;
        lexer.position = nullptr; // past the NUL: the next call answers false
        return true;
    }
    if (c == u'{')
    {
        // A text runs to the first closing brace, with no nesting and no escape. If there is none,
        // the lexeme stays unexpected and points at the opening brace.
        const char16_t* p = start + 1;
        std::uint32_t length = 0;
        while (*p != 0 && *p != u'}')
        {
            p = NextChar(p);
            ++length;
        }
        if (*p == u'}')
        {
            // The length counts characters and the last field UTF-16 units, both without the
            // braces: {abc} gives 3 and 3, and a surrogate pair adds 1 to the first and 2 to the
            // second.
            lexeme =
                SLngLexeme{eLLText, start + 1, length, static_cast<std::uint32_t>(p - start - 1)};
            lexer.position = p + 1;
        }
        return true;
    }
    if (const std::uint32_t kind = PunctuationKind(c); kind != eLLUnexpected)
    {
        lexeme.kind = kind;
        lexer.position = start + 1;
        return true;
    }
    const SAsciiClasses& ascii = AsciiClasses();
    bool digit = false;
    if (c < 128)
    {
        const std::uint8_t classes = ascii.of[c];
        if ((classes & eACSpace) != 0)
        {
            lexeme.kind = eLLSpace;
            lexer.position = start + 1;
            return true;
        }
        digit = (classes & eACDigit) != 0;
        if (!digit && (classes & eACLetter) == 0)
            return true; // Unexpected; the position stays
    }
    else
    {
        const UChar32 code = CodePointAt(start);
        if (IsWhiteSpace(code))
        {
            lexeme.kind = eLLSpace;
            lexer.position = Utf16NextChar(start);
            return true;
        }
        digit = u_isdigit(code) != 0;
        if (!digit && u_isalpha(code) == 0)
            return true; // Unexpected; the position stays
    }
    // The first character fixes the kind: 12ab is the number 12 followed by the identifier ab,
    // while ab12 is a single identifier.
    const std::uint8_t wanted = digit ? eACDigit : eACIdentifierPart;
    const char16_t* p = NextChar(start);
    std::uint32_t length = 1;
    for (; *p != 0; p = NextChar(p), ++length)
    {
        if (*p < 128)
        {
            if ((ascii.of[*p] & wanted) == 0)
                break;
            continue;
        }
        const UChar32 next = CodePointAt(p);
        if (digit ? u_isdigit(next) == 0 : !IsIdentifierPart(next))
            break;
    }
    lexeme = SLngLexeme{digit ? eLLNumber : eLLIdentifier, start, length,
                        static_cast<std::uint32_t>(p - start)};
    lexer.position = p;
    return true;
}

// The state machine over one text. Each handler answers false after recording an error.
class CLngExpressionParser::CRun
{
  public:
    CRun(CLngExpressionParser& parser, CLngParsedNodes& nodes) : m_parser(parser), m_nodes(nodes) {}

    // For #A(x,y) the states after each lexeme are eAfterHash, eAfterTokenName, eInParameters,
    // eAfterParameter, eInParameters, eAfterParameter, eAfterTerm and, after the end, eStartTerm.
    bool Step(const SLngLexeme& lexeme)
    {
        switch (m_parser.m_state)
        {
        case eStartTerm:
            return StartTerm(lexeme);
        case eAfterTerm:
            return AfterTerm(lexeme);
        case eAfterHash:
            // The name must follow the hash directly; even a space fails here.
            if (lexeme.kind != eLLIdentifier)
                return Fail(kTokenIdExpected, lexeme);
            return PushText(eLENToken, lexeme) && Enter(eAfterTokenName);
        case eAfterTokenName:
            return AfterTokenName(lexeme);
        case eAfterDot:
            return AfterDot(lexeme);
        case eInParameters:
            return InParameters(lexeme);
        case eAfterParameter:
            return AfterParameter(lexeme, false);
        case eAfterAt:
            return AfterAt(lexeme);
        case eAfterVariableName:
            return AfterVariableName(lexeme);
        case eInLookupParameter:
            return InLookupParameter(lexeme);
        case eAfterLookupParameter:
            return AfterParameter(lexeme, true);
        default:
            return FailAt(kUnknownSyntaxError, nullptr);
        }
    }

  private:
    bool StartTerm(const SLngLexeme& lexeme)
    {
        switch (lexeme.kind)
        {
        case eLLSpace:
            return true;
        case eLLEnd:
            return EndExpression(lexeme) && Enter(eStartTerm);
        case eLLText:
            return PushText(eLENText, lexeme) && Enter(eAfterTerm);
        case eLLIdentifier:
            return PushText(eLENIdentifier, lexeme) && Enter(eAfterTerm);
        case eLLOpenBracket:
            return PushGroup(lexeme) && Enter(eStartTerm);
        // No term is being read here: a space has already closed it, as in (a ), or the group is
        // empty, as in (). The bracket therefore goes to the top node without a CloseNode.
        case eLLCloseBracket:
            return CompleteBracket(lexeme);
        case eLLAt:
            return Enter(eAfterAt);
        case eLLHash:
            return Enter(eAfterHash);
        default:
            return Fail(kStartsUnexpected, lexeme);
        }
    }

    bool AfterTerm(const SLngLexeme& lexeme)
    {
        // Neighbouring terms need a space between them, so a{b} fails at the text.
        if (bool ok = false; EndsTerm(lexeme, ok))
            return ok;
        return Fail(kSpaceExpected, lexeme);
    }

    // Space, End and a closing bracket end the term just read, after a term, a token name or a
    // variable name alike. Answers whether lexeme is one of them; ok is then the outcome.
    bool EndsTerm(const SLngLexeme& lexeme, bool& ok)
    {
        switch (lexeme.kind)
        {
        case eLLSpace:
            ok = CloseNode(lexeme) && Enter(eStartTerm);
            return true;
        case eLLEnd:
            // Closing the term first leaves just the root on the stack, which is what
            // EndExpression requires.
            ok = CloseNode(lexeme) && EndExpression(lexeme) && Enter(eStartTerm);
            return true;
        case eLLCloseBracket:
            // The term is linked first, so that the node owning the bracket is on top and its
            // child count is complete when CompleteBracket checks it.
            ok = CloseNode(lexeme) && CompleteBracket(lexeme);
            return true;
        default:
            return false;
        }
    }

    bool AfterTokenName(const SLngLexeme& lexeme)
    {
        if (bool ok = false; EndsTerm(lexeme, ok))
            return ok;
        switch (lexeme.kind)
        {
        // The token stays open on the stack, so the arguments that follow become its children.
        case eLLOpenBracket:
            return Enter(eInParameters);
        case eLLComma:
            // The comma ends a token that is itself an argument, like A in #B(#A,x). Below a
            // lookup it is refused, as a lookup takes one argument.
            if (BelowTopKind() == eLENVariable)
                return Fail(kLookupOneParameter, lexeme);
            return CloseNode(lexeme) && Enter(eInParameters);
        case eLLDot:
            return Enter(eAfterDot);
        default:
            return Fail(kSpaceOrBracketExpected, lexeme);
        }
    }

    // Reached only from eAfterTokenName, so the token is on top and the checks below guard that
    // rule. A repeated origin replaces the earlier one: #A.B.C keeps C.
    bool AfterDot(const SLngLexeme& lexeme)
    {
        if (lexeme.kind != eLLIdentifier)
            return Fail(kOriginIdExpected, lexeme);
        if (Stack().empty() || !Top().hasText)
            return Fail(kUnknownSyntaxError, lexeme);
        if (Top().kind != eLENToken)
            return Fail(kOriginAtTokensOnly, lexeme);
        // The token's name was just read: it has no arguments yet, and the origin is its own.
        SLngParsedNode& token = Top();
        token.mark = 0;
        token.hasOrigin = true;
        token.origin = SLngTextSpan{lexeme.text, lexeme.length};
        return Enter(eAfterTokenName);
    }

    // Numbers are accepted here and in no other state: #A(5) parses, while 5 as a term or as the
    // argument of a lookup fails.
    bool InParameters(const SLngLexeme& lexeme)
    {
        if (bool ok = false; StartsArgument(lexeme, eAfterParameter, ok))
            return ok;
        switch (lexeme.kind)
        {
        case eLLEnd:
            return Fail(kUnexpectedEnd, lexeme);
        case eLLNumber:
            return PushText(eLENNumber, lexeme) && Enter(eAfterParameter);
        // No argument was read before this comma, so #A(x,,y) gets three: x, an empty text and y.
        // The empty one is pushed and closed at once.
        case eLLComma:
            // An empty argument is an empty text.
            return Push(eLENText, SLngTextSpan{lexeme.text, 0}, 0, lexeme) && CloseNode(lexeme) &&
                   Enter(eInParameters);
        default:
            return Fail(kUnexpectedInParameters, lexeme);
        }
    }

    // AfterParameter and AfterLookupParameter differ only in what a comma means.
    bool AfterParameter(const SLngLexeme& lexeme, bool lookup)
    {
        switch (lexeme.kind)
        {
        // Spaces may trail an argument but do not separate arguments: #A(x y) fails at y.
        case eLLSpace:
            return true;
        case eLLCloseBracket:
            return CloseNode(lexeme) && CompleteBracket(lexeme);
        case eLLComma:
            if (lookup)
                return Fail(kLookupOneParameter, lexeme);
            return CloseNode(lexeme) && Enter(eInParameters);
        default:
            return Fail(kUnexpectedInParameters, lexeme);
        }
    }

    // @x gives a variable with mark 0, @@x one with mark 1. The second at sign pushes a
    // placeholder with mark 1 and an empty text and keeps this state; the name then fills it in.
    bool AfterAt(const SLngLexeme& lexeme)
    {
        switch (lexeme.kind)
        {
        case eLLIdentifier:
            // Only the placeholder of a second at sign takes the name; any other marked
            // variable on top (a marked lookup awaiting its argument) stays and gets a new child.
            if (!Stack().empty() && IsMarkPlaceholder(Top()))
            {
                // The placeholder was pushed by the at sign just read: it has no children.
                SLngParsedNode& variable = Top();
                variable.kind = eLENVariable;
                variable.mark = 1;
                variable.hasText = true;
                variable.text = SLngTextSpan{lexeme.text, lexeme.length};
                variable.textUnits = lexeme.units;
                return Enter(eAfterVariableName);
            }
            return PushText(eLENVariable, lexeme) && Enter(eAfterVariableName);
        case eLLAt:
            return Push(eLENVariable, SLngTextSpan{lexeme.text, 0}, 1, lexeme) && Enter(eAfterAt);
        default:
            return Fail(kVariableIdExpected, lexeme);
        }
    }

    bool AfterVariableName(const SLngLexeme& lexeme)
    {
        if (bool ok = false; EndsTerm(lexeme, ok))
            return ok;
        switch (lexeme.kind)
        {
        case eLLOpenBracket:
            // The variable stays open and becomes a lookup, with its argument as the child: @T(x).
            return Enter(eInLookupParameter);
        case eLLComma:
            // A comma may follow a variable only where it is a direct argument of a token, as in
            // #A(@x,y).
            if (BelowTopKind() == eLENToken)
                return CloseNode(lexeme) && Enter(eInParameters);
            return Fail(kCommaUnexpected, lexeme);
        default:
            return Fail(kSpaceOrBracketExpected, lexeme);
        }
    }

    // An argument is required: @T() fails at the closing bracket.
    bool InLookupParameter(const SLngLexeme& lexeme)
    {
        if (bool ok = false; StartsArgument(lexeme, eAfterLookupParameter, ok))
            return ok;
        return Fail(kUnexpectedInParameters, lexeme);
    }

    // What may start an argument of a token reference or a lookup alike; a text or an
    // identifier is followed by afterArgument. Answers whether lexeme is one of them; ok is then
    // the outcome.
    bool StartsArgument(const SLngLexeme& lexeme, std::uint32_t afterArgument, bool& ok)
    {
        switch (lexeme.kind)
        {
        case eLLSpace:
            ok = true;
            return true;
        case eLLText:
            ok = PushText(eLENText, lexeme) && Enter(afterArgument);
            return true;
        case eLLIdentifier:
            ok = PushText(eLENIdentifier, lexeme) && Enter(afterArgument);
            return true;
        case eLLOpenBracket:
            // The content of the group is read like a top-level expression; CompleteBracket later
            // returns to the state after an argument.
            ok = PushGroup(lexeme) && Enter(eStartTerm);
            return true;
        case eLLAt:
            // afterArgument is not needed for a variable or a token: the states after their names
            // handle the following comma or bracket themselves, judging by the node below.
            ok = Enter(eAfterAt);
            return true;
        case eLLHash:
            ok = Enter(eAfterHash);
            return true;
        default:
            return false;
        }
    }

    // --- Operations of the states ---

    bool CloseNode(const SLngLexeme& lexeme)
    {
        // Links the top node as the last child of the one below it and pops it. The root has no
        // parent, so fewer than two entries are refused.
        const std::size_t size = Stack().size();
        if (size < 2)
            return Fail(kUnknownSyntaxError, lexeme);
        const std::uint32_t child = Stack()[size - 1];
        SLngParsedNode& parent = m_nodes[Stack()[size - 2]];
        // lastChild is read only once a first child has been linked.
        if (parent.childCount == 0)
            parent.firstChild = child;
        else
            m_nodes[parent.lastChild].nextSibling = child;
        parent.lastChild = child;
        ++parent.childCount;
        Stack().pop_back();
        return true;
    }

    // Accepts the end only when nothing but the root is open. In (a the group is still open, so
    // the stack holds two entries and the end is unexpected. Removing the root leaves the empty
    // stack that ParseNodes checks for.
    bool EndExpression(const SLngLexeme& lexeme)
    {
        const bool single = Stack().size() == 1;
        if (!Stack().empty())
            Stack().erase(Stack().begin());
        if (!single)
            return Fail(kUnexpectedEnd, lexeme);
        return true;
    }

    // Checks the node that the bracket completes but leaves it open; the lexeme after the bracket
    // closes it, through the state chosen here.
    bool CompleteBracket(const SLngLexeme& lexeme)
    {
        if (Stack().empty())
            return FailAt(kUnknownSyntaxError, nullptr);
        const SLngParsedNode& top = Top();
        switch (top.kind)
        {
        case eLENGroup:
        case eLENVariable:
            break;
        case eLENToken:
            if (top.childCount == 0)
                return Fail(kUnexpectedInParameters, lexeme);
            break;
        // This is where a bracket that was never opened ends up: in a) the root is on top.
        default:
            return Fail(kUnexpectedCloseBracket, lexeme);
        }
        // The completed node is now a term of its parent. In #A((x y),z) the group lies below a
        // token, so a comma may follow it.
        switch (BelowTopKind())
        {
        case eLENToken:
            return Enter(eAfterParameter);
        case eLENVariable:
            return Enter(eAfterLookupParameter);
        default:
            return Enter(eAfterTerm);
        }
    }

    bool PushText(std::uint32_t kind, const SLngLexeme& lexeme)
    {
        return Push(kind, SLngTextSpan{lexeme.text, lexeme.length}, 0, lexeme, lexeme.units);
    }

    bool PushGroup(const SLngLexeme& lexeme)
    {
        if (!CheckDepth(lexeme))
            return false;
        SLngParsedNode node;
        node.kind = eLENGroup;
        Open(node);
        return true;
    }

    // The default of 0 units serves the callers that push an empty text: the empty argument and
    // the placeholder.
    bool Push(std::uint32_t kind,
              const SLngTextSpan& text,
              std::uint32_t mark,
              const SLngLexeme& lexeme,
              std::uint32_t units = 0)
    {
        if (!CheckDepth(lexeme))
            return false;
        SLngParsedNode node;
        node.kind = kind;
        node.mark = mark;
        node.hasText = true;
        node.text = text;
        node.textUnits = units;
        Open(node);
        return true;
    }

    void Open(const SLngParsedNode& node)
    {
        // Adding a node may move the others, so do not keep a reference from Top across this call;
        // indices stay valid.
        m_nodes.push_back(node);
        Stack().push_back(static_cast<std::uint32_t>(m_nodes.size() - 1));
    }

    // The stack is the chain of open nodes from the root to the term being read, so its size
    // bounds the depth of the finished tree.
    bool CheckDepth(const SLngLexeme& lexeme)
    {
        // Tested before the push and with the root counted. If the limit were 3, the root and
        // three open nodes would make a size of 4, and the next push would fail.
        if (Stack().size() > kLngMaxNestingDepth)
            return Fail(kLngNestingTooDeepMessage, lexeme);
        return true;
    }

    static bool IsMarkPlaceholder(const SLngParsedNode& node)
    {
        // An identifier has at least one character, so an empty text marks a variable still
        // waiting for its name.
        return node.kind == eLENVariable && node.mark == 1 && node.hasText && node.text.length == 0;
    }

    std::uint32_t BelowTopKind() const
    {
        const std::size_t size = m_parser.m_stack.size();
        return size >= 2 ? m_nodes[m_parser.m_stack[size - 2]].kind : 0;
    }

    bool Enter(std::uint32_t state)
    {
        m_parser.m_state = state;
        return true;
    }

    // Records message located at the failing lexeme (for End that is the empty rest).
    bool Fail(const char16_t* message, const SLngLexeme& lexeme)
    {
        // The location is the text from the lexeme onwards. A braced text starts behind its brace,
        // so the error in a{b} is located at b}.
        return FailAt(message, lexeme.text);
    }

    // Without a location the stored one is emptied, so that none remains from an earlier failure.
    bool FailAt(const char16_t* message, const char16_t* location)
    {
        m_parser.m_message = message;
        if (location != nullptr)
            m_parser.m_location = location;
        else
            m_parser.m_location.Empty();
        return false;
    }

    std::vector<std::uint32_t>& Stack() { return m_parser.m_stack; }
    SLngParsedNode& Top() { return m_nodes[Stack().back()]; }

    CLngExpressionParser& m_parser;
    CLngParsedNodes& m_nodes;
};

CLngExpressionParser::CLngExpressionParser() : m_state(eStartTerm) {}

CLngExpressionParser::~CLngExpressionParser() = default;

// root is released first, so a failed parse leaves it empty. The spans in the tree point into
// text, which must outlive the tree.
bool CLngExpressionParser::Parse(const char16_t* text, CMyUnkPtr<CLngExpressionTokenI>& root)
{
    root.Release();
    if (!ParseNodes(text, m_nodes))
        return false;
    root = MakeTree(m_nodes, 0);
    return true;
}

// After a failure, nodes holds only what was read so far. A success does not reset the message and
// location, so they count only after a false answer.
bool CLngExpressionParser::ParseNodes(const char16_t* text, CLngParsedNodes& nodes)
{
    // The stack holds numbers only: it is emptied on every way in, and its buffer stays for the
    // next text.
    m_stack.clear();
    nodes.clear();
    m_state = eStartTerm;

    SLngParsedNode root;
    root.kind = eLENRoot;
    // The root is node 0 and the bottom of the stack: top-level terms need it as their parent, and
    // MakeTree starts from it.
    nodes.push_back(root);
    m_stack.push_back(0);
    CRun run(*this, nodes);
    SLngLexer lexer;
    // A null position would make NextLexeme answer false without an end lexeme and leave the root
    // on the stack. Null is therefore read as an empty text, which gives a root without children.
    lexer.position = text != nullptr ? text : u"";
    while (NextLexeme(lexer))
        if (!run.Step(lexer.lexeme))
        {
            m_stack.clear();
            return false;
        }
    // An accepted end passes through EndExpression, which removes the root; this check catches a
    // state that would take the end in another way.
    if (!m_stack.empty())
    {
        m_stack.clear();
        m_message = kUnknownSyntaxError;
        m_location.Empty();
        return false;
    }
    return true;
}
