/*
 * Writes an expression tree as one line of UTF-8 that tests compare with a literal.
 * DumpExpressionTree chooses the notation by node kind and calls itself through Children, so its
 * recursion is as deep as the tree. Names and texts are read through spans into the parsed text,
 * which must therefore still exist when the tree is dumped.
 */
#include "ExpressionTreeDump.h"

#include "core/Utf16Text.h"
#include "language/CLngExpressionTokenI.h"
#include "platform/win/Crt.h"

#include <cstdint>
#include <string_view>

std::string SpanText(const SLngTextSpan& span)
{
    // The length counts characters, so the end is found by stepping: two surrogate pairs have
    // length 2 but cover four units.
    const char16_t* end = span.text;
    for (std::uint32_t i = 0; i < span.length; ++i)
        end = Utf16NextChar(end);
    return rovadel::crt::Utf16ToUtf8(
        std::u16string_view(span.text, static_cast<std::size_t>(end - span.text)));
}

namespace
{

std::string Children(CLngExpressionTokenI& node, const char* separator)
{
    std::string out;
    CMyUnkPtr<CLngExpressionTokenI> child;
    for (std::uint32_t i = 0; i < node.GetChildCount(); ++i)
    {
        node.GetChild(i, child);
        if (i != 0)
            out += separator;
        out += DumpExpressionTree(*child);
    }
    return out;
}

std::string Text(CLngExpressionTokenI& node)
{
    SLngTextSpan span;
    return node.GetText(span) ? SpanText(span) : std::string("<no text>");
}

} // namespace

std::string DumpExpressionTree(CLngExpressionTokenI& node)
{
    switch (node.GetKind())
    {
    case eLENText:
        return "{" + Text(node) + "}";
    case eLENIdentifier:
    case eLENNumber:
        return Text(node);
    case eLENGroup:
        return "(" + Children(node, " ") + ")";
    case eLENRoot:
        return "[" + Children(node, " ") + "]";
    case eLENVariable:
    case eLENToken:
    {
        std::string out = node.GetKind() == eLENToken       ? "#"
                          : node.IsVariableReference() != 0 ? "@@"
                                                            : "@";
        out += Text(node);
        SLngTextSpan origin;
        if (node.GetOrigin(origin))
            out += "." + SpanText(origin);
        // Brackets appear just when there are children, so a plain #A dumps without them.
        if (node.GetChildCount() != 0)
            out += "(" + Children(node, ",") + ")";
        return out;
    }
    default:
        return "<kind " + std::to_string(node.GetKind()) + ">";
    }
}
