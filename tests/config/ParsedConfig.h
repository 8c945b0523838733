#pragma once

// Test access to whole configuration files: a "directions.xml" built with the style builder is
// written to a temporary folder and read through the public entry points, keeping the error list
// and the exception that ended the read.

#include "config/CDirConfigI.h"
#include "config/DirectionsConfigFiles.h"
#include "support/config/StyleBuilder.h"

#include <optional>
#include <string>
#include <vector>

namespace rovadel::test
{

struct ParsedStyles
{
    CMyUnkPtr<CDirConfigStylesI> styles;
    // The errors recorded while reading, as UTF-8 message and context.
    std::vector<std::pair<std::string, std::string>> errors;
    // The message of the error that ended the read, when one did.
    std::optional<std::string> failure;
    // The path of the file read, as the error contexts begin.
    std::string path;

    // The style with that id (empty when absent).
    CMyUnkPtr<CDirConfigStyleI> Style(const std::string& id) const;
    // The messages recorded, in order.
    std::vector<std::string> Messages() const;
    // The context an error at elementPath (such as "/Settings/Styles/Style") has.
    std::string ContextAt(const std::string& elementPath) const;
};

// Reads the styles of the file.
ParsedStyles ParseStyles(const DirectionsFileBuilder& file);
// Reads the styles of a file holding just this style.
ParsedStyles ParseStyle(const StyleBuilder& style);

// A resources.xml text: a Language with that id and the given children of one Strings element.
std::string LanguageFile(const std::string& id, const std::string& strings = {});

} // namespace rovadel::test
