#include "pipeline/RunReports.h"

#include "platform/win/System.h"

#include <cmath>
#include <limits>
#include <string>

void ReportProgress(CDirProgressI* progress, double fraction)
{
    if (progress == nullptr)
        return;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    progress->GetRange(low, high);
    if (low > high)
        low = high;
    // In doubles: the span of two u32 ends does not fit an i32 position in general.
    const double position =
        std::trunc(static_cast<double>(low) + static_cast<double>(high - low) * fraction);
    constexpr double largest = std::numeric_limits<std::int32_t>::max();
    progress->SetPosition(static_cast<std::int32_t>(position < largest ? position : largest));
}

CDirStageTimer::CDirStageTimer(const char16_t* name) noexcept
    : m_name(name), m_start(static_cast<std::uint32_t>(GetTickCount()))
{
}

void CDirStageTimer::End()
{
    // The tick count wraps at 2^32; the unsigned difference stays right across one wrap.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(GetTickCount()) - m_start;
    const std::string digits = std::to_string(elapsed);
    std::u16string tail = u" = ";
    tail.append(digits.begin(), digits.end());
    tail += u"\n";
    for (const char16_t* prefix : {u"ZT: ", u"RV: "})
    {
        std::u16string line = prefix;
        line += m_name;
        line += tail;
        OutputDebugStringW(line.c_str());
    }
}
