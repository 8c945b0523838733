// Loading the shipped configuration (data/Rovadel/Directions) as a generator's owner does: both
// styles of "directions.xml", then every language file parsed on its first use. Beside it the
// styles file alone and a plain read of the files' bytes, the floor that parsing stands on; and
// the load of one route process (the styles and the default language) beside Xerces-C scanning
// the same files into nothing, its DOM of them and the light tree the readers walk.

#include "config/CDirConfigI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirLanguagesI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/CMyUnkPtr.h"
#include "core/CRawDomXmlParserI.h"
#include "core/XmlDom.h"
#include "core/XmlTree.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>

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

// What one route process loads: the styles file and the default language file. In the same
// iterations, the plain passes over the same files: their bytes read, and Xerces-C scanning them
// with no handler (what any read of them through Xerces-C costs); then Xerces-C's DOM of both and
// the tree reader's tree of both. Reported per load in ms, with the load and the parses over the
// passes; tree_over_dom is the parse the readers stand on now over the one they stood on before.
void BM_RouteConfigurationBesideXercesScan(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::u16string directions = Wide(ShippedFolder() / "directions.xml");
    const std::u16string resources = Wide(ShippedFolder() / "resources.xml");
    if (!IsXercesInitialized())
    {
        state.SkipWithError("Xerces-C did not start");
        return;
    }
    xercesc::SAXParser scanner;
    scanner.setValidationScheme(xercesc::SAXParser::Val_Never);
    scanner.setDoNamespaces(false);
    scanner.setLoadExternalDTD(false);
    const std::unique_ptr<QXML::CRawDomXmlParserI> dom = CreateRawDomXmlParser();
    const std::unique_ptr<QXML::CXmlTreeReader> tree = CreateXmlTreeReader();
    double load = 0;
    double bytes = 0;
    double scan = 0;
    double domParse = 0;
    double treeParse = 0;
    const auto timed = [](double& total, auto&& work)
    {
        const auto start = Clock::now();
        work();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state)
    {
        timed(load,
              [&]
              {
                  CMyUnkPtr<CDirConfigI> config;
                  LoadDirectionsConfig(directions.c_str(), resources.c_str(), config);
                  benchmark::DoNotOptimize(config.Get());
              });
        timed(bytes,
              [&]
              {
                  for (const std::u16string* file : {&directions, &resources})
                  {
                      std::ifstream stream(std::string(file->begin(), file->end()),
                                           std::ios::binary);
                      const std::string text((std::istreambuf_iterator<char>(stream)),
                                             std::istreambuf_iterator<char>());
                      benchmark::DoNotOptimize(text.size());
                  }
              });
        timed(scan,
              [&]
              {
                  for (const std::u16string* file : {&directions, &resources})
                      scanner.parse(xercesc::LocalFileInputSource(file->c_str()));
              });
        timed(domParse,
              [&]
              {
                  for (const std::u16string* file : {&directions, &resources})
                      benchmark::DoNotOptimize(dom->Parse(file->c_str()));
              });
        timed(treeParse,
              [&]
              {
                  for (const std::u16string* file : {&directions, &resources})
                      benchmark::DoNotOptimize(tree->Parse(file->c_str()));
              });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1e3 * load / n;
    state.counters["bytes_ms"] = 1e3 * bytes / n;
    state.counters["scan_ms"] = 1e3 * scan / n;
    state.counters["dom_ms"] = 1e3 * domParse / n;
    state.counters["tree_ms"] = 1e3 * treeParse / n;
    if (scan > 0)
    {
        state.counters["load_over_scan"] = load / scan;
        state.counters["dom_over_scan"] = domParse / scan;
        state.counters["tree_over_scan"] = treeParse / scan;
    }
    if (bytes > 0)
        state.counters["load_over_bytes"] = load / bytes;
    if (domParse > 0)
        state.counters["tree_over_dom"] = treeParse / domParse;
}
BENCHMARK(BM_RouteConfigurationBesideXercesScan)->Unit(benchmark::kMillisecond);

} // namespace
