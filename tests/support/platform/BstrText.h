#pragma once

// The text of a BSTR a call handed out, taken over and freed.

#include "platform/com/Automation.h"

#include <string>

namespace rovadel::test
{
// The text of text (empty for null); frees text.
inline std::u16string TakeText(BSTR text)
{
    std::u16string result =
        text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}
} // namespace rovadel::test
