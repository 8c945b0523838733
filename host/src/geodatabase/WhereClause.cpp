/*
 * Turns the text of a where clause into a tree of conditions that rows are tested against, and the
 * text of an ORDER BY clause into sort keys. Tokenize cuts the text into tokens and Parser builds
 * the tree from them, resolving field names to positions as it goes, so an unknown name is refused
 * before a row is looked at. Evaluate then walks the tree for one row with true, false and
 * unknown, and Matches keeps the row on true alone. The same tree tells a search which fields it
 * reads and which key values could match; those candidates only narrow the search and do not
 * replace Matches.
 */
#include "WhereClause.h"

#include "GdbSupport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace rovadel::host::gdb
{
namespace
{
// End closes every token list, so the parser can look at the current token without checking for
// the end of the list.
enum class Tok
{
    End,
    Name,
    Number,
    Text,
    LParen,
    RParen,
    Comma,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Minus,
    Plus
};

// The text is a copy, so tokens outlive the clause they were cut from. It stays empty for symbols
// and for End.
struct Token
{
    Tok kind = Tok::End;
    std::string text;    // names (unquoted), texts (unescaped), numbers (as written)
    bool quoted = false; // a name in double quotes (never a keyword)
    std::size_t at = 0;  // byte offset in the clause
};

// The symbols of the clauses as written, each two-character one before its first character; a
// message shows a kind by its first spelling.
struct Symbol
{
    std::string_view text;
    Tok kind;
};
constexpr Symbol kSymbols[] = {
    {"<>", Tok::Ne},    {"!=", Tok::Ne},    {"<=", Tok::Le},   {">=", Tok::Ge},
    {"(", Tok::LParen}, {")", Tok::RParen}, {",", Tok::Comma}, {"=", Tok::Eq},
    {"<", Tok::Lt},     {">", Tok::Gt},     {"-", Tok::Minus}, {"+", Tok::Plus},
};

// Does not return, so callers go on as if the condition they tested no longer holds. Offsets count
// from 0 and messages from 1: in "a = #" the bad character is at offset 4 and reported at position
// 5. Both count bytes, so a letter of several bytes moves the position by more than one.
[[noreturn]] void Refuse(const std::string& what, std::size_t at)
{
    Fail(GDB_E_INVALID_WHERE,
         "where clause refused: " + what + " at position " + std::to_string(at + 1));
}

// Bytes from 0x80 up count as letters, which lets a UTF-8 name with non-ASCII letters stand
// unquoted in one token.
bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Reads one token per round, chosen by its first character, and ends with a single End token even
// for an empty clause. A list of size 1 therefore means that the clause held nothing but blanks;
// Parse and ParsePostfix rely on it.
std::vector<Token> Tokenize(std::string_view s)
{
    std::vector<Token> out;
    std::size_t i = 0;
    while (true)
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
        Token t;
        t.at = i;
        if (i >= s.size())
        {
            out.push_back(t);
            return out;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (IsNameStart(c))
        {
            std::size_t j = i;
            while (j < s.size() && IsNameChar(static_cast<unsigned char>(s[j])))
                ++j;
            t.kind = Tok::Name;
            t.text = std::string(s.substr(i, j - i));
            i = j;
        }
        else if (c == '"' || c == '\'')
        {
            const char q = static_cast<char>(c);
            std::size_t j = i + 1;
            std::string value;
            bool closed = false;
            while (j < s.size())
            {
                if (s[j] == q)
                {
                    // A doubled quote stands for the quote itself: 'it''s' gives the text it's.
                    // The next character has to be tested before the quote is taken as the closing
                    // one.
                    if (j + 1 < s.size() && s[j + 1] == q)
                    {
                        value += q;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += s[j++];
            }
            if (!closed)
                Refuse(q == '"' ? "unterminated quoted name" : "unterminated text", i);
            // Only a name must not be empty; '' is a valid empty text.
            if (q == '"' && value.empty())
                Refuse("empty quoted name", i);
            t.kind = q == '"' ? Tok::Name : Tok::Text;
            t.quoted = q == '"';
            t.text = std::move(value);
            i = j;
        }
        else if ((c >= '0' && c <= '9') ||
                 (c == '.' && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9'))
        {
            // The end of the digits from k on.
            const auto digits = [&](std::size_t k)
            {
                while (k < s.size() && s[k] >= '0' && s[k] <= '9')
                    ++k;
                return k;
            };
            // Takes digits, an optional point with optional digits, and an optional exponent: 12,
            // 12., .5 and 1.5e-3 are each one token. A sign in front is a token of its own, joined
            // to the number in ParseLiteral.
            std::size_t j = digits(i);
            if (j < s.size() && s[j] == '.')
                j = digits(j + 1);
            if (j < s.size() && (s[j] == 'e' || s[j] == 'E'))
            {
                std::size_t k = j + 1;
                if (k < s.size() && (s[k] == '+' || s[k] == '-'))
                    ++k;
                // The exponent is taken only when it has a digit. In "1e+" j stays on the e, which
                // the next check then refuses as a name character stuck to a number.
                if (digits(k) > k)
                    j = digits(k);
            }
            if (j < s.size() && IsNameChar(static_cast<unsigned char>(s[j])))
                Refuse("malformed number", i);
            t.kind = Tok::Number;
            t.text = std::string(s.substr(i, j - i));
            i = j;
        }
        else
        {
            const auto symbol =
                std::find_if(std::begin(kSymbols), std::end(kSymbols),
                             [&](const Symbol& k) { return s.substr(i, k.text.size()) == k.text; });
            if (symbol == std::end(kSymbols))
                Refuse(std::string("unexpected character '") + static_cast<char>(c) + "'", i);
            t.kind = symbol->kind;
            i += symbol->text.size();
        }
        out.push_back(std::move(t));
    }
}

// Whether t is the keyword word: unquoted, its ASCII letters in either case.
bool IsKeyword(const Token& t, std::string_view word)
{
    return t.kind == Tok::Name && !t.quoted && t.text.size() == word.size() &&
           FoldName(t.text) == FoldName(word);
}

// Words that cannot be an unquoted field name. IS, LIKE and BETWEEN are among them although the
// parser has no rule for them, so a clause using them is refused. A field with such a name can
// still be reached in double quotes.
bool IsReserved(const Token& t)
{
    for (const char* w : {"AND", "OR", "NOT", "IN", "IS", "NULL", "LIKE", "BETWEEN", "SELECT",
                          "ORDER", "BY", "ASC", "DESC"})
        if (IsKeyword(t, w))
            return true;
    return false;
}

// from_chars ignores the locale, so the decimal separator is a point everywhere. A number too
// large for a double, such as 1e400, is refused here, while the same digits in quotes get past
// CheckLiteralAgainst as NaN.
double ParseNumber(const std::string& text, std::size_t at)
{
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        Refuse("malformed number \"" + text + "\"", at);
    return v;
}

// The outcome of a condition; Unknown comes from a null value.
enum class Tri
{
    False,
    True,
    Unknown
};

// Unknown stays unknown, so a row with a null in a is selected neither by "a = 5" nor by "NOT a =
// 5".
Tri Not(Tri t)
{
    return t == Tri::Unknown ? Tri::Unknown : (t == Tri::True ? Tri::False : Tri::True);
}
} // namespace

// One side of a condition: a field when field is 0 or more, else the literal. fieldIsText has a
// meaning only for a field.
struct Operand
{
    int field = -1; // host position, or -1 for a literal
    bool fieldIsText = false;
    FilterValue literal; // for literals
};

// The kind decides which members count: And and Or have two or more children, Not exactly one;
// Compare uses op, left and right; In uses left, list and negated. Compare and In are the leaves.
struct WhereFilter::Node
{
    enum class Kind
    {
        And,
        Or,
        Not,
        Compare,
        In
    };
    Kind kind = Kind::And;
    std::vector<std::unique_ptr<Node>> children;
    Tok op = Tok::Eq;
    Operand left;
    Operand right;
    std::vector<FilterValue> list;
    bool negated = false;
};

namespace
{
using Node = WhereFilter::Node;

// Recursive descent over the tokens, one method per level of precedence. It keeps a reference to
// the field lookup, which must outlive it, and owns the tokens, so the references handed out by
// Peek and Take stay valid while it lives.
class Parser
{
  public:
    Parser(std::vector<Token> tokens, const FieldLookup& fields)
        : m_tokens(std::move(tokens)), m_fields(fields)
    {
    }

    // What is left after a complete condition is an error: in "a = 1 b = 2" the b is refused
    // instead of the rest being dropped.
    std::unique_ptr<Node> ParseClause()
    {
        auto node = ParseOr();
        if (Peek().kind != Tok::End)
            Refuse("unexpected \"" + Describe(Peek()) + "\"", Peek().at);
        return node;
    }

    const Token& Peek() const { return m_tokens[m_pos]; }
    // Never moves past End, which keeps m_pos within the list however often it is called.
    const Token& Take()
    {
        const Token& t = m_tokens[m_pos];
        if (t.kind != Tok::End)
            ++m_pos;
        return t;
    }

    // A kind with two spellings shows the first one in kSymbols, so != appears in a message as <>.
    static std::string Describe(const Token& t)
    {
        if (t.kind == Tok::End)
            return "end of clause";
        if (t.kind == Tok::Name || t.kind == Tok::Number)
            return t.text;
        if (t.kind == Tok::Text)
            return "'" + t.text + "'";
        for (const Symbol& symbol : kSymbols)
            if (symbol.kind == t.kind)
                return std::string(symbol.text);
        return "?";
    }

    int ResolveField(const Token& t)
    {
        const int p = m_fields.position(t.text);
        if (p < 0)
            Refuse("unknown field \"" + t.text + "\"", t.at);
        return p;
    }

  private:
    // OR is read above AND and so binds more loosely: "a = 1 OR b = 2 AND c = 3" becomes Or(a,
    // And(b, c)).
    std::unique_ptr<Node> ParseOr() { return ParseJoined("OR", Node::Kind::Or, &Parser::ParseAnd); }
    std::unique_ptr<Node> ParseAnd()
    {
        return ParseJoined("AND", Node::Kind::And, &Parser::ParseUnary);
    }

    // Operands (each read by operand) joined by keyword into one node of that kind; a lone
    // operand stands as it is.
    std::unique_ptr<Node>
    ParseJoined(const char* keyword, Node::Kind kind, std::unique_ptr<Node> (Parser::*operand)())
    {
        auto left = (this->*operand)();
        if (!IsKeyword(Peek(), keyword))
            return left;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->children.push_back(std::move(left));
        while (IsKeyword(Peek(), keyword))
        {
            Take();
            node->children.push_back((this->*operand)());
        }
        return node;
    }

    // NOT takes the next unary condition only: "NOT a = 1 AND b = 2" is And(Not(a), b).
    // Parentheses add no node; they just start again at ParseOr.
    std::unique_ptr<Node> ParseUnary()
    {
        // Bounds the recursion here and, through the depth of the tree, in Evaluate, Keys and
        // CollectFields. Each NOT, each parenthesis and the predicate itself count one, so 199
        // parentheses around a predicate pass and 200 are refused. Conditions joined side by side
        // do not add up, since the count is taken back below.
        if (++m_depth > 200)
            Refuse("clause nested too deeply", Peek().at);
        std::unique_ptr<Node> result;
        if (IsKeyword(Peek(), "NOT"))
        {
            Take();
            result = std::make_unique<Node>();
            result->kind = Node::Kind::Not;
            result->children.push_back(ParseUnary());
        }
        else if (Peek().kind == Tok::LParen)
        {
            Take();
            result = ParseOr();
            if (Peek().kind != Tok::RParen)
                Refuse("expected \")\" instead of \"" + Describe(Peek()) + "\"", Peek().at);
            Take();
        }
        else
            result = ParsePredicate();
        --m_depth;
        return result;
    }

    // A quoted text, or a number with at most one sign in front. Field names are not accepted, so
    // an IN list holds literals only.
    FilterValue ParseLiteral()
    {
        const Token& t = Take();
        if (t.kind == Tok::Text)
            return FilterValue::Of(t.text);
        double sign = 1.0;
        std::string prefix;
        const Token* number = &t;
        if (t.kind == Tok::Minus || t.kind == Tok::Plus)
        {
            sign = t.kind == Tok::Minus ? -1.0 : 1.0;
            prefix = t.kind == Tok::Minus ? "-" : "";
            number = &Take();
        }
        if (number->kind != Tok::Number)
            Refuse("expected a number or a quoted text instead of \"" + Describe(*number) + "\"",
                   number->at);
        FilterValue v = FilterValue::Of(sign * ParseNumber(number->text, number->at));
        // Keeps the number as written next to its value, for comparison with a text field: -007
        // has the number -7 and the text "-007". A plus sign is left out of the text.
        v.text = prefix + number->text;
        return v;
    }

    Operand ParseOperand()
    {
        const Token& t = Peek();
        Operand o;
        if (t.kind == Tok::Name)
        {
            // Tested before the lookup, so a keyword in the wrong place is reported as such and
            // not as an unknown field.
            if (!t.quoted && IsReserved(t))
                Refuse("unexpected keyword \"" + t.text + "\"", t.at);
            o.field = ResolveField(t);
            o.fieldIsText = m_fields.isText(o.field);
            Take();
            return o;
        }
        o.literal = ParseLiteral();
        return o;
    }

    // Turns a quoted number into a number when the field holds numbers: '12' becomes 12. The whole
    // text must be a number as from_chars reads it, so '', ' 12' and '+5' are refused. Literals
    // for a text field are left alone.
    static void CheckLiteralAgainst(const Operand& field, FilterValue& literal, std::size_t at)
    {
        // A text compared with a number field must itself be a number. One that is not a finite
        // number ('nan', 'inf', '1e400') is kept as NaN, which never equals a number.
        if (!field.fieldIsText && literal.kind == FilterValue::Kind::Text)
        {
            double v = 0.0;
            const auto r =
                std::from_chars(literal.text.data(), literal.text.data() + literal.text.size(), v);
            // An out-of-range result is let through because the text is still a well-formed
            // number; v holds no usable value then and becomes NaN below.
            if ((r.ec != std::errc() && r.ec != std::errc::result_out_of_range) ||
                r.ptr != literal.text.data() + literal.text.size() || literal.text.empty())
                Refuse("the text '" + literal.text + "' is compared with a number field", at);
            if (r.ec != std::errc() || !std::isfinite(v))
                v = std::numeric_limits<double>::quiet_NaN();
            const std::string written = literal.text;
            literal = FilterValue::Of(v);
            literal.text = written;
        }
    }

    // Reads an operand followed by either [NOT] IN with a list, or a comparison with a second
    // operand. Either side of a comparison may be a field or a literal, so "5 = a" is as good as
    // "a = 5".
    std::unique_ptr<Node> ParsePredicate()
    {
        const std::size_t at = Peek().at;
        auto node = std::make_unique<Node>();
        node->left = ParseOperand();
        bool negated = false;
        if (IsKeyword(Peek(), "NOT"))
        {
            Take();
            negated = true;
            if (!IsKeyword(Peek(), "IN"))
                Refuse("expected IN after NOT", Peek().at);
        }
        if (IsKeyword(Peek(), "IN"))
        {
            Take();
            node->kind = Node::Kind::In;
            node->negated = negated;
            if (Peek().kind != Tok::LParen)
                Refuse("expected \"(\" after IN", Peek().at);
            Take();
            while (true)
            {
                // Taken before the literal is read, so a refusal points at the item of the list
                // and not behind it. The list has at least one item, as ParseLiteral refuses a
                // closing parenthesis.
                const std::size_t vat = Peek().at;
                FilterValue v = ParseLiteral();
                if (node->left.field >= 0)
                    CheckLiteralAgainst(node->left, v, vat);
                node->list.push_back(std::move(v));
                if (Peek().kind == Tok::Comma)
                {
                    Take();
                    continue;
                }
                if (Peek().kind != Tok::RParen)
                    Refuse("expected \",\" or \")\" instead of \"" + Describe(Peek()) + "\"",
                           Peek().at);
                Take();
                break;
            }
            return node;
        }
        const Token& op = Take();
        switch (op.kind)
        {
        case Tok::Eq:
        case Tok::Ne:
        case Tok::Lt:
        case Tok::Le:
        case Tok::Gt:
        case Tok::Ge:
            break;
        default:
            Refuse("expected a comparison instead of \"" + Describe(op) + "\"", op.at);
        }
        node->kind = Node::Kind::Compare;
        node->op = op.kind;
        node->right = ParseOperand();
        // Only a literal facing a field is checked; two fields or two literals are compared as
        // they are. The position reported is the start of the predicate.
        if (node->left.field >= 0 && node->right.field < 0)
            CheckLiteralAgainst(node->left, node->right.literal, at);
        if (node->right.field >= 0 && node->left.field < 0)
            CheckLiteralAgainst(node->right, node->left.literal, at);
        return node;
    }

    std::vector<Token> m_tokens;
    const FieldLookup& m_fields;
    std::size_t m_pos = 0;
    int m_depth = 0;
};

// What CompareValues answers besides -1, 0 and 1.
constexpr int kNoComparison = 2; // a null: the comparison is unknown
constexpr int kUnordered = 3;    // a number that is not finite: unequal, neither less nor greater

// Numbers compare by value only when both sides are numbers; otherwise the texts compare byte by
// byte, with case counting. So 9 is less than 10, but the text "10" is less than the text "9".
// Callers must handle the two special answers before they test the sign, as both are positive.
int CompareValues(const FilterValue& a, const FilterValue& b)
{
    using K = FilterValue::Kind;
    if (a.kind == K::Null || b.kind == K::Null)
        return kNoComparison;
    if (a.kind == K::Number && b.kind == K::Number)
    {
        if (std::isnan(a.number) || std::isnan(b.number))
            return kUnordered;
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    }
    // Text against text; a number literal against a text field compares as written.
    const std::string& ta = a.text;
    const std::string& tb = b.text;
    const int r = ta.compare(tb);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The value of an operand for this row: the literal itself, or the field's value asked from row.
FilterValue ValueOf(const Operand& o, const RowValues& row)
{
    if (o.field < 0)
        return o.literal;
    FilterValue v = row(o.field);
    // A number read from a text field is reduced to its text. Left as a number, it would compare
    // by value with a number literal, and "007" would equal 7.
    if (o.fieldIsText && v.kind == FilterValue::Kind::Number)
        v = FilterValue::Of(v.text);
    return v;
}

// Recurses through the tree without changing it, so one filter can be applied to row after row.
Tri Evaluate(const Node& n, const RowValues& row)
{
    switch (n.kind)
    {
    case Node::Kind::And:
    case Node::Kind::Or:
    {
        // The first false operand decides an AND, the first true one an OR; short of that, an
        // unknown operand leaves the whole unknown.
        const Tri decides = n.kind == Node::Kind::And ? Tri::False : Tri::True;
        Tri r = n.kind == Node::Kind::And ? Tri::True : Tri::False;
        for (const auto& c : n.children)
        {
            const Tri t = Evaluate(*c, row);
            if (t == decides)
                return decides;
            if (t == Tri::Unknown)
                r = Tri::Unknown;
        }
        return r;
    }
    case Node::Kind::Not:
        return Not(Evaluate(*n.children.front(), row));
    case Node::Kind::In:
    {
        const FilterValue v = ValueOf(n.left, row);
        // A null is neither in the list nor outside it, so IN and NOT IN both leave the row out.
        if (v.kind == FilterValue::Kind::Null)
            return Tri::Unknown;
        bool found = false;
        for (const FilterValue& item : n.list)
            if (CompareValues(v, item) == 0)
            {
                found = true;
                break;
            }
        // Negated flips the answer: a value of 3 against NOT IN (1, 2) has found false and negated
        // true, which gives True.
        return (found != n.negated) ? Tri::True : Tri::False;
    }
    case Node::Kind::Compare:
    {
        const int c = CompareValues(ValueOf(n.left, row), ValueOf(n.right, row));
        if (c == kNoComparison)
            return Tri::Unknown;
        // With a NaN on one side, <> holds and the other comparisons fail; without this test the
        // code 3 would pass for "greater".
        if (c == kUnordered)
            return n.op == Tok::Ne ? Tri::True : Tri::False;
        bool r = false;
        switch (n.op)
        {
        case Tok::Eq:
            r = c == 0;
            break;
        case Tok::Ne:
            r = c != 0;
            break;
        case Tok::Lt:
            r = c < 0;
            break;
        case Tok::Le:
            r = c <= 0;
            break;
        case Tok::Gt:
            r = c > 0;
            break;
        case Tok::Ge:
            r = c >= 0;
            break;
        default:
            break;
        }
        return r ? Tri::True : Tri::False;
    }
    }
    return Tri::False;
}

// Adds field positions in the order met, repeats included; Fields sorts them and drops the
// repeats.
void CollectFields(const Node& n, std::vector<int>& out)
{
    for (const auto& c : n.children)
        CollectFields(*c, out);
    if (n.kind == Node::Kind::Compare || n.kind == Node::Kind::In)
    {
        if (n.left.field >= 0)
            out.push_back(n.left.field);
        if (n.right.field >= 0)
            out.push_back(n.right.field);
    }
}

// Finds one condition that each matching row must meet and that ties a usable field to listed
// numbers. No answer means that the tree gives no such bound; an answer with no values means that
// nothing can match. An OR or a NOT gives no answer, since rows beyond the listed values could
// match. usable must say no for text fields, because texts in an IN list are passed over here.
std::optional<WhereFilter::KeyMatch> Keys(const Node& n, const std::function<bool(int)>& usable)
{
    WhereFilter::KeyMatch match{-1, {}};
    if (n.kind == Node::Kind::Compare && n.op == Tok::Eq)
    {
        // The field may stand on either side. With two fields or two literals one of the pair
        // fails the test below, and there is no key.
        const Operand* field = n.left.field >= 0 ? &n.left : &n.right;
        const Operand* literal = n.left.field >= 0 ? &n.right : &n.left;
        if (field->field < 0 || literal->field >= 0 || !usable(field->field) ||
            literal->literal.kind != FilterValue::Kind::Number)
            return std::nullopt;
        match.position = field->field;
        match.values.push_back(literal->literal.number);
        return match;
    }
    if (n.kind == Node::Kind::In && !n.negated && n.left.field >= 0 && usable(n.left.field))
    {
        match.position = n.left.field;
        for (const FilterValue& v : n.list)
            if (v.kind == FilterValue::Kind::Number)
                match.values.push_back(v.number);
        return match;
    }
    // Each operand of an AND must hold, so the keys of one are enough: "a = 5 AND b > 2" gives the
    // candidate 5 for a, and b is left to Matches. The first operand with keys wins, even if a
    // later one has fewer.
    if (n.kind == Node::Kind::And)
        for (const auto& c : n.children)
            if (auto found = Keys(*c, usable))
                return found;
    return std::nullopt;
}
} // namespace

std::optional<WhereFilter::KeyMatch>
WhereFilter::KeyCandidates(const std::function<bool(int)>& usable) const
{
    if (!m_root)
        return std::nullopt;
    return Keys(*m_root, usable);
}

// Defaulted here, after the definition of Node, because destroying the tree needs the complete
// type.
WhereFilter::WhereFilter() = default;
WhereFilter::~WhereFilter() = default;
WhereFilter::WhereFilter(WhereFilter&&) noexcept = default;
WhereFilter& WhereFilter::operator=(WhereFilter&&) noexcept = default;

// Either returns a complete filter or refuses the clause. The lookup is used during the call only;
// the tree keeps positions, so it belongs to the field layout it was parsed with.
WhereFilter WhereFilter::Parse(std::string_view clause, const FieldLookup& fields)
{
    WhereFilter filter;
    std::vector<Token> tokens = Tokenize(clause);
    if (tokens.size() == 1)
        return filter; // empty clause: every row
    Parser parser(std::move(tokens), fields);
    filter.m_root = parser.ParseClause();
    return filter;
}

bool WhereFilter::MatchesAll() const { return m_root == nullptr; }

// Unknown counts as no match, which is how a null drops out of a selection.
bool WhereFilter::Matches(const RowValues& row) const
{
    return m_root == nullptr || Evaluate(*m_root, row) == Tri::True;
}

std::vector<int> WhereFilter::Fields() const
{
    std::vector<int> out;
    if (m_root)
        CollectFields(*m_root, out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// No value means that the ids cannot be narrowed and the rows have to be searched; an empty list
// means that no id can match, as for "id = 2.5". The ids come sorted and without repeats: IN (7,
// 3, 3, 2.5) gives 3 and 7.
std::optional<std::vector<std::int64_t>> WhereFilter::CandidateIds(int idPosition) const
{
    // The id field is a key like any other: its numbers that can be ids are the candidates.
    const auto key =
        idPosition < 0 ? std::nullopt : KeyCandidates([&](int p) { return p == idPosition; });
    if (!key)
        return std::nullopt;
    std::vector<std::int64_t> ids;
    // Fractions and NaN fail the first test, NaN because it equals nothing. The limit lies just
    // under 2^53, below which a double holds each whole number exactly, so the cast is exact.
    for (const double v : key->values)
        if (v == std::floor(v) && std::fabs(v) < 9.0e15)
            ids.push_back(static_cast<std::int64_t>(v));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Accepts an empty clause, giving no keys, or ORDER BY with a list of fields, each ascending
// unless DESC follows. The keys come in the order written, the first deciding first.
std::vector<SortKey> ParsePostfix(std::string_view clause, const FieldLookup& fields)
{
    std::vector<Token> tokens = Tokenize(clause);
    std::vector<SortKey> keys;
    if (tokens.size() == 1)
        return keys;
    Parser p(std::move(tokens), fields);
    if (!IsKeyword(p.Peek(), "ORDER"))
        Refuse("a postfix clause must be ORDER BY", p.Peek().at);
    p.Take();
    if (!IsKeyword(p.Peek(), "BY"))
        Refuse("expected BY after ORDER", p.Peek().at);
    p.Take();
    while (true)
    {
        const Token& name = p.Peek();
        // Also catches a trailing comma: after "ORDER BY a," the next token is End, which is not a
        // name.
        if (name.kind != Tok::Name || (!name.quoted && IsReserved(name)))
            Refuse("expected a field name instead of \"" + Parser::Describe(name) + "\"", name.at);
        SortKey key{p.ResolveField(name), false};
        p.Take();
        if (IsKeyword(p.Peek(), "ASC"))
            p.Take();
        else if (IsKeyword(p.Peek(), "DESC"))
        {
            p.Take();
            key.descending = true;
        }
        keys.push_back(key);
        if (p.Peek().kind == Tok::Comma)
        {
            p.Take();
            continue;
        }
        if (p.Peek().kind != Tok::End)
            Refuse("unexpected \"" + Parser::Describe(p.Peek()) + "\"", p.Peek().at);
        break;
    }
    return keys;
}

// Whether row a comes before row b. The values at place i belong to order[i], so both lists need
// at least as many values as there are keys.
bool SortsBefore(const std::vector<FilterValue>& a,
                 std::int64_t aId,
                 const std::vector<FilterValue>& b,
                 std::int64_t bId,
                 const std::vector<SortKey>& order)
{
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        const FilterValue& x = a[i];
        const FilterValue& y = b[i];
        const int nx = x.kind == FilterValue::Kind::Null ? 0 : 1;
        const int ny = y.kind == FilterValue::Kind::Null ? 0 : 1;
        // Null counts as 0 and a value as 1, so nulls come first in ascending order and last in
        // descending: null against 5 gives -1. Two nulls are equal, and the next key decides.
        int c = nx - ny;
        if (c == 0 && nx == 1)
        {
            const int r = CompareValues(x, y); // texts, or numbers (a NaN sorts as equal)
            c = r == kUnordered ? 0 : r;
        }
        if (c != 0)
            return order[i].descending ? c > 0 : c < 0;
    }
    // Rows equal in all keys go by ascending id, whatever the direction of the keys, so the order
    // does not depend on how the rows were read.
    return aId < bId;
}
} // namespace rovadel::host::gdb
