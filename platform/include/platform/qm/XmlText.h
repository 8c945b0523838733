#pragma once

// Writing XML text: escaping of character data and attribute values, and the check of element and
// attribute names. Shared by the write-only DOM (platform/qm/XmlDom.h) and the host's XML writer.

#include <string>
#include <string_view>

namespace qm
{
// Appends text escaped for character data (attribute == false: & < > escaped) or for a
// double-quoted attribute value (also ", tab, line feed and carriage return as character
// references, so that a reader gives back the same value). Characters XML cannot carry at all
// (controls other than tab, line feed and carriage return, unpaired surrogates, U+FFFE, U+FFFF)
// are written as U+FFFD.
void AppendXmlEscaped(std::u16string& out, std::u16string_view text, bool attribute);

// Whether name is an XML name with at most one prefix ("a", "RV:DIRECTIONS", "xmlns:RV"): a
// letter, '_' or a non-ASCII character first, then also digits, '.', '-'; one ':' between two
// non-empty parts.
bool IsXmlName(std::u16string_view name);
} // namespace qm
