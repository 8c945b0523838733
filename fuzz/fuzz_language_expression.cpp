// Language expressions: Parse over any text, then a walk of the tree and its release; then the
// token factory over a small language read from the same input, compiling and generating.
//
// The input is UTF-8 text (invalid bytes read as U+FFFD), so that the seeds stay readable; an
// input that starts with the bytes FF FE is read instead as raw UTF-16LE units, which reaches
// lone surrogates.
//
// For the factory the input is read as lines: the first is the expression compiled; each later
// line defines part of the language and style:
//   id=text            the string of id
//   @map:key=value     a pair of the lookup mapping map
//   @map=value         the default value of map
//   #name=type,feed    a token definition of the style (type and feed type as numbers)
// Lines without "=" are ignored.

#include "core/CMyUnkWrap.h"
#include "core/Utf16Text.h"
#include "language/CLngExpressionParser.h"
#include "language/CLngStringGeneratorI.h"
#include "language/CLngStringI.h"
#include "language/CLngTextGenFactoryI.h"
#include "language/CLngTokenFactoryContext.h"
#include "platform/win/Crt.h"
#include "support/language/FakeLanguageConfig.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

std::uint32_t ReadNumber(std::u16string_view text)
{
    std::uint32_t value = 0;
    for (const char16_t c : text)
        if (c >= u'0' && c <= u'9')
            value = (value * 10 + static_cast<std::uint32_t>(c - u'0')) % 16;
    return value;
}

// Generates a string; tokens that need what no caller record here gives fail with their texts.
void GenerateOnce(const CMyUnkPtr<CLngStringGeneratorI>& generator)
{
    try
    {
        CMyUnkPtr<CLngStringI> string;
        generator->Generate(nullptr, string);
        Require(string && string->GetText() != nullptr);
    }
    catch (const std::runtime_error&)
    {
    }
}

// The factory over the language of the later lines, compiling the first line.
void CompileThroughFactory(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    CMyUnkPtr<rovadel::test::FakeLanguage> language = MakeMyUnk<rovadel::test::FakeLanguage>();
    CMyUnkPtr<rovadel::test::FakeStyle> style = MakeMyUnk<rovadel::test::FakeStyle>();
    std::vector<std::u16string> ids;
    for (std::size_t i = 1; i < lines.size(); ++i)
    {
        const std::u16string& line = lines[i];
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string::npos)
            continue;
        const std::u16string name = line.substr(0, equals);
        const std::u16string value = line.substr(equals + 1);
        if (!name.empty() && name[0] == u'@')
        {
            const std::size_t colon = name.find(u':');
            const std::u16string map =
                name.substr(1, colon == std::u16string::npos ? std::u16string::npos : colon - 1);
            rovadel::test::FakeLookupMap& mapping = language->AddMapping(map);
            if (colon == std::u16string::npos)
                mapping.SetDefault(value);
            else
                mapping.Add(name.substr(colon + 1), value);
        }
        else if (!name.empty() && name[0] == u'#')
        {
            const std::size_t comma = value.find(u',');
            style->AddToken(name.substr(1), ReadNumber(value.substr(0, comma)),
                            comma == std::u16string::npos ? 0u
                                                          : ReadNumber(value.substr(comma + 1)));
        }
        else
        {
            language->SetString(name, value);
            ids.push_back(name);
        }
    }

    CLngTokenFactoryContext context;
    context.resources = language;
    context.style = style;
    CMyUnkPtr<CLngTextGenFactoryI> factory;
    CreateTokenFactory(context, factory);
    const std::u16string expression = lines[0];
    CMyUnkPtr<CLngStringGeneratorI> generator;
    const bool compiled = factory->CreateExpressionStringGenerator(expression.c_str(), generator);
    Require(compiled == static_cast<bool>(generator));
    if (compiled)
        GenerateOnce(generator);
    for (const std::u16string& id : ids)
    {
        CMyUnkPtr<CLngStringGeneratorI> byId;
        if (factory->CreateStringGenerator(id.c_str(), byId))
            GenerateOnce(byId);
    }
    // The caches change nothing about what compiles.
    factory->Reset();
    CMyUnkPtr<CLngStringGeneratorI> again;
    Require(factory->CreateExpressionStringGenerator(expression.c_str(), again) == compiled);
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
        CompileThroughFactory(text);
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory on a huge input is an expected outcome.
    }
    return 0;
}
