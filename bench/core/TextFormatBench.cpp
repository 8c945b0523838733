// The text formatter with numbers: text for people (through the thread's locale, here English
// and German) and machine text (locale-independent).

#include "core/CMyString.h"
#include "core/TextFormat.h"
#include "core/ThreadLocale.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace
{
// Sets the calling thread's locale for one benchmark and puts ICU's default back afterwards.
class ThreadLocaleScope
{
  public:
    ThreadLocaleScope(const char* language, const char* country)
        : m_ok(SetThreadLocaleFromNames(language, country))
    {
    }
    ~ThreadLocaleScope() { SetThreadLocaleFromNames(nullptr, nullptr); }
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;
    bool Ok() const { return m_ok; }

  private:
    bool m_ok;
};

// A distance and a time the way a maneuver text carries them.
void PeopleText(benchmark::State& state, const char* language, const char* country)
{
    ThreadLocaleScope locale(language, country);
    if (!locale.Ok())
    {
        state.SkipWithError("the thread locale cannot be set");
        return;
    }
    CMyString text;
    double miles = 0.25;
    for (auto _ : state)
    {
        text.Format(u"Drive %.1f mi (%d min) on %s", miles, 12, u"Main Street");
        benchmark::DoNotOptimize(text.GetText());
        miles += 0.125;
    }
}
void BM_FormatPeopleEnglish(benchmark::State& state) { PeopleText(state, "en", "US"); }
BENCHMARK(BM_FormatPeopleEnglish);
void BM_FormatPeopleGerman(benchmark::State& state) { PeopleText(state, "de", "DE"); }
BENCHMARK(BM_FormatPeopleGerman);

// Integers only through the locale: grouping and digits still pass the number format.
void BM_FormatPeopleIntegers(benchmark::State& state)
{
    ThreadLocaleScope locale("en", "US");
    if (!locale.Ok())
    {
        state.SkipWithError("the thread locale cannot be set");
        return;
    }
    char16_t buffer[128];
    std::int32_t n = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            FormatWideText(buffer, 128, u"%d of %d, %5.2f%%", n, 1000, n / 10.0));
        ++n;
    }
}
BENCHMARK(BM_FormatPeopleIntegers);

// Machine text: a where clause of ids and a coordinate pair.
void BM_FormatInvariantNumbers(benchmark::State& state)
{
    char16_t buffer[128];
    std::int32_t id = 0;
    double x = 565000.125;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FormatInvariantText(
            buffer, 128, u"OBJECTID = %d AND X < %.6f AND Y > %g", id, x, x / 3.0));
        ++id;
        x += 0.5;
    }
}
BENCHMARK(BM_FormatInvariantNumbers);

void BM_FormatInvariantString(benchmark::State& state)
{
    std::int32_t n = 0;
    for (auto _ : state)
    {
        CMyString name = FormatInvariantString(u"ALT_NAME%i", n++);
        benchmark::DoNotOptimize(name.GetText());
    }
}
BENCHMARK(BM_FormatInvariantString);
} // namespace
