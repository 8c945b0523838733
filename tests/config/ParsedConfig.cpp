/*
 * Runs a built configuration through ParseStylesFile and turns the outcome into plain UTF-8 data
 * that tests can compare. A failed read is returned as a value too, so a test can look at the
 * failure text together with the errors recorded before it.
 */
#include "ParsedConfig.h"

#include "core/dirgen_xml_error.h"
#include "support/platform/TempFolder.h"

namespace rovadel::test
{

CMyUnkPtr<CDirConfigStyleI> ParsedStyles::Style(const std::string& id) const
{
    CMyUnkPtr<CDirConfigStyleI> style;
    // After a read that delivered no styles the loop never runs and the result is empty.
    for (std::uint32_t i = 0; styles && i < styles->GetCount(); ++i)
    {
        styles->GetItem(static_cast<std::int32_t>(i), style);
        if (ToUtf8(style->GetId()) == id)
            return style;
    }
    return {};
}

std::vector<std::string> ParsedStyles::Messages() const
{
    std::vector<std::string> messages;
    for (const auto& error : errors)
        messages.push_back(error.first);
    return messages;
}

std::string ParsedStyles::ContextAt(const std::string& elementPath) const
{
    return path + " :" + elementPath;
}

ParsedStyles ParseStyles(const DirectionsFileBuilder& file)
{
    TempFolder folder;
    ParsedStyles parsed;
    parsed.path = folder.Write("directions.xml", file.Build()).string();
    std::vector<SDirConfigParseError> errors;
    try
    {
        // The list lies outside the try block, so entries added before an exception are still
        // converted below.
        ParseStylesFile(ToUtf16(parsed.path).c_str(), parsed.styles, &errors);
    }
    catch (const dirgen_xml_error& error)
    {
        parsed.failure = ToUtf8(error.message());
    }
    for (const SDirConfigParseError& error : errors)
        parsed.errors.emplace_back(ToUtf8(error.message), ToUtf8(error.context));
    return parsed;
}

ParsedStyles ParseStyle(const StyleBuilder& style)
{
    return ParseStyles(DirectionsFileBuilder().Style(style));
}

// The id is escaped, but strings goes in as markup and must already be well-formed.
std::string LanguageFile(const std::string& id, const std::string& strings)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Directions><Language id=\"" +
           XmlEscape(id) + "\"><Strings>" + strings + "</Strings></Language></Directions>\n";
}

} // namespace rovadel::test
