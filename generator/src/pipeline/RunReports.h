#pragma once

// What a generation run reports while it runs: its progress to an optional progress sink, and
// the time each stage took to the debugger output.

#include "generator/CDirGeneratorI.h"

#include <cstdint>

// Reports fraction (0 to 1) of the run to an optional progress sink: low + (high - low) x
// fraction of its range, truncated toward zero. A range whose low end exceeds its high end is
// taken as the single position high.
void ReportProgress(CDirProgressI* progress, double fraction);

// The timing of one generation stage: the tick count when it starts, and on End the elapsed
// milliseconds written to the debugger output as "ZT: <name> = <ms>\n", then as
// "RV: <name> = <ms>\n". A stage that is left without End writes nothing.
class CDirStageTimer
{
  public:
    explicit CDirStageTimer(const char16_t* name) noexcept;
    void End();

  private:
    const char16_t* m_name;
    std::uint32_t m_start;
};
