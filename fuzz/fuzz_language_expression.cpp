// Language expressions: Parse over any text, then a walk of the tree and its release.
//
// The input is UTF-8 text (invalid bytes read as U+FFFD), so that the seeds stay readable; an
// input that starts with the bytes FF FE is read instead as raw UTF-16LE units, which reaches
// lone surrogates.

#include "core/CMyUnkWrap.h"
#include "core/Utf16Text.h"
#include "language/CLngExpressionParser.h"
#include "platform/win/Crt.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

namespace
{

std::u16string DecodeInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
    {
        std::u16string units;
        for (std::size_t i = 2; i + 1 < size; i += 2)
            units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        return units;
    }
    return rovadel::crt::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A span must lie inside the text: length characters from its start, before the terminator.
void CheckSpan(const SLngTextSpan& span, const char16_t* begin, const char16_t* end)
{
    Require(span.text >= begin && span.text <= end);
    const char16_t* p = span.text;
    for (std::uint32_t i = 0; i < span.length; ++i)
    {
        Require(p < end);
        p = Utf16NextChar(p);
    }
    Require(p <= end);
}

std::uint32_t
Walk(CLngExpressionTokenI& node, const char16_t* begin, const char16_t* end, std::uint32_t depth)
{
    Require(depth <= kLngMaxNestingDepth + 1);
    const std::uint32_t kind = node.GetKind();
    Require(kind >= eLENText && kind <= eLENNumber);
    Require((kind == eLENRoot) == (depth == 0));
    SLngTextSpan span;
    const bool hasText = node.GetText(span);
    Require(hasText == (kind != eLENGroup && kind != eLENRoot));
    if (hasText)
        CheckSpan(span, begin, end);
    if (node.GetOrigin(span))
    {
        Require(kind == eLENToken);
        CheckSpan(span, begin, end);
    }
    Require(node.IsVariableReference() <= 1);
    std::uint32_t nodes = 1;
    CMyUnkPtr<CLngExpressionTokenI> child;
    for (std::uint32_t i = 0; i < node.GetChildCount(); ++i)
    {
        node.GetChild(i, child);
        Require(static_cast<bool>(child));
        nodes += Walk(*child, begin, end, depth + 1);
    }
    return nodes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string input = DecodeInput(data, size);
    // The expression ends at the first NUL.
    const std::u16string_view text(input.c_str(), WideTextLength(input.c_str()));
    const char16_t* const begin = input.c_str();
    try
    {
        CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
        CMyUnkPtr<CLngExpressionTokenI> root;
        if (parser->Parse(begin, root))
        {
            Require(static_cast<bool>(root));
            Walk(*root, begin, begin + text.size(), 0);
            Require(root.GetUnk()->GetRefCount() == 1);
        }
        else
        {
            // Every failure is located: a message, and a location that is the rest of the text.
            Require(!root);
            Require(parser->GetMessage()[0] != 0);
            Require(text.ends_with(std::u16string_view(parser->GetLocation())));
        }
        root.Release(); // the release of the tree, separately from the parser's
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory on a huge input is an expected outcome.
    }
    return 0;
}
