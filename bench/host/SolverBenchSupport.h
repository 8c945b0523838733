#pragma once

// What the solver benchmarks share: owned texts, the thread's error text, adding and deleting
// stops of a route context, and reading the route's length.

#include "host/solver/SolverContext.h"
#include "platform/com/Automation.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::bench
{
// An owned BSTR.
class Text
{
  public:
    explicit Text(const char16_t* s) : m_b(SysAllocString(s)) {}
    ~Text() { SysFreeString(m_b); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator BSTR() const { return m_b; }

  private:
    BSTR m_b;
};

// The description of the thread's error information (ASCII), or a placeholder.
std::string LastErrorText();

// Adds stops at the points; their object ids go into *oids. False and a message on failure.
bool AddStops(host::ISolverContext* context,
              const std::vector<std::pair<double, double>>& points,
              std::vector<std::int32_t>* oids,
              std::string* error);
// Deletes the stops of those object ids.
bool DeleteStops(host::ISolverContext* context,
                 std::vector<std::int32_t>* oids,
                 std::string* error);
// The first route's "Total_Length" (or "Total_Meters") in metres; 0 when it cannot be read.
double RouteLength(host::ISolverContext* context);
} // namespace rovadel::bench
