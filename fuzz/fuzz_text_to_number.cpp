// Text to number and token splitting: TextToDouble, ParseDoubleWithIcuSymbols, the C runtime's
// wide number readers and SplitNextToken over the input as UTF-16.

#include "FuzzText.h"
#include "core/ThreadLocale.h"
#include "platform/win/Crt.h"

#include <cstdlib>
#include <string>
#include <vector>

// Gives one text to the number readers and then to the token splitter, ignoring the numbers
// themselves and aborting when a reported position falls outside the text. The readers share the
// unchanged string; the splitter comes last, on a writable copy.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = rovadel::fuzz::WideText(data, size);
    (void)TextToDouble(text.c_str());
    std::size_t consumed = 0;
    (void)ParseDoubleWithIcuSymbols(text.c_str(), text.size(), &consumed, nullptr);
    if (consumed > text.size())
        std::abort();
    ThreadLocaleRecord* record = nullptr;
    if (GetThreadLocaleRecord(&record))
    {
        (void)ParseDoubleWithIcuSymbols(text.c_str(), text.size(), &consumed, record);
        if (consumed > text.size())
            std::abort();
    }
    (void)rovadel::crt::wtoi(text.c_str());
    (void)rovadel::crt::wtol(text.c_str());
    char16_t* end = nullptr;
    (void)rovadel::crt::wcstod(text.c_str(), &end);
    // An end equal to the terminator's place is valid, since the whole text may be read.
    if (end < text.c_str() || end > text.c_str() + text.size())
        std::abort();
    for (const int base : {0, 10, 16, 36})
    {
        (void)rovadel::crt::wcstol(text.c_str(), &end, base);
        if (end < text.c_str() || end > text.c_str() + text.size())
            std::abort();
        (void)rovadel::crt::wcstoul(text.c_str(), &end, base);
    }

    // Tokens lie inside the text, hold no separator, and the walk ends.
    std::vector<char16_t> buffer(text.begin(), text.end());
    // The splitter gets no length, so the terminator marks the end; for empty input it is the
    // buffer's one element.
    buffer.push_back(u'\0');
    char16_t* next = nullptr;
    std::size_t tokens = 0;
    for (char16_t* token = SplitNextToken(buffer.data(), &next); token != nullptr;
         token = SplitNextToken(next, &next))
    {
        // The range tests come before *token is read. The count turns an endless walk into an
        // abort: "a,b" makes a buffer of 4 units, so a fifth token aborts.
        if (token < buffer.data() || token >= buffer.data() + buffer.size() || *token == 0 ||
            ++tokens > buffer.size())
            std::abort();
        for (const char16_t* c = token; *c != 0; ++c)
            if (*c == u',' || *c == u' ')
                std::abort();
    }
    return 0;
}
