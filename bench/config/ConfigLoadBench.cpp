// Loading the shipped configuration (data/Rovadel/Directions) as a generator's owner does: both
// styles of "directions.xml", then every language file parsed on its first use. Beside it the
// styles file alone and a plain read of the files' bytes, the floor that parsing stands on.

#include "config/CDirConfigI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirLanguagesI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/CMyUnkPtr.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::filesystem::path ShippedFolder() { return std::filesystem::path(ROVADEL_SHIPPED_DIRECTIONS); }

std::u16string Wide(const std::filesystem::path& path)
{
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

// The language files: the default one and one per subfolder.
std::vector<std::filesystem::path> LanguageFiles()
{
    std::vector<std::filesystem::path> files{ShippedFolder() / "resources.xml"};
    for (const auto& entry : std::filesystem::directory_iterator(ShippedFolder()))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "resources.xml"))
            files.push_back(entry.path() / "resources.xml");
    return files;
}

void BM_LoadShippedConfigurationWithEveryLanguage(benchmark::State& state)
{
    const std::u16string directions = Wide(ShippedFolder() / "directions.xml");
    const std::u16string resources = Wide(ShippedFolder() / "resources.xml");
    for (auto _ : state)
    {
        CMyUnkPtr<CDirConfigI> config;
        LoadDirectionsConfig(directions.c_str(), resources.c_str(), config);
        CMyUnkPtr<CDirLanguagesI> languages;
        config->GetLanguages(languages);
        std::uint32_t parsed = 0;
        for (std::uint32_t k = 0; k < languages->GetCount(); ++k)
        {
            CMyUnkPtr<CDirConfigResourceI> language;
            parsed +=
                languages->GetResources(languages->GetName(static_cast<std::int32_t>(k)), language);
        }
        if (parsed != languages->GetCount())
            state.SkipWithError("a language does not parse");
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_LoadShippedConfigurationWithEveryLanguage)->Unit(benchmark::kMillisecond);

void BM_ParseShippedStylesFileAlone(benchmark::State& state)
{
    const std::u16string directions = Wide(ShippedFolder() / "directions.xml");
    for (auto _ : state)
    {
        CMyUnkPtr<CDirConfigStylesI> styles;
        ParseStylesFile(directions.c_str(), styles);
        benchmark::DoNotOptimize(styles->GetCount());
    }
}
BENCHMARK(BM_ParseShippedStylesFileAlone)->Unit(benchmark::kMillisecond);

// The plain pass: the bytes of every file read once.
void BM_ReadShippedFilesPlain(benchmark::State& state)
{
    std::vector<std::filesystem::path> files = LanguageFiles();
    files.push_back(ShippedFolder() / "directions.xml");
    for (auto _ : state)
    {
        std::size_t bytes = 0;
        for (const std::filesystem::path& file : files)
        {
            std::ifstream stream(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(stream)),
                                   std::istreambuf_iterator<char>());
            bytes += text.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadShippedFilesPlain)->Unit(benchmark::kMillisecond);

} // namespace
