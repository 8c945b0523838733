#pragma once

// Road-class names of the configuration ("tovuRCStreet" and the others, letter case ignored).

#include <cstdint>

// The road class named by text (tovuRCUnknown gives 0xFFFFFFFF); false when the name is unknown.
bool RoadClassFromName(const char16_t* text, std::uint32_t& roadClass);
