/*
 * Looks up a road class by name in the table that select tokens also use.
 */
#include "config/RoadClassFromName.h"

#include "tokens/TokenNames.h"

bool RoadClassFromName(const char16_t* text, std::uint32_t& roadClass)
{
    return CDirConfigDOMParserIm::FindName(text, rovadel::config::detail::kRoadClassNames,
                                           roadClass);
}
