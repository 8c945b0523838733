// A language's "resources.xml", read as the default language of a configuration whose
// "directions.xml" is the installed one, through the public entry point.

#include "FuzzInputFile.h"
#include "config/CDirConfigI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/dirgen_xml_error.h"
#include "platform/win/Crt.h"

#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A folder of this process's own holding the installed "directions.xml"; the input is written
// beside it as "resources.xml". Removed with its files when the process ends normally.
struct Folder
{
    std::string path;

    Folder()
    {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
               "/rovadel-fuzz-resources-" + std::to_string(::getpid());
        ::mkdir(path.c_str(), 0700);
        std::ifstream in(ROVADEL_FUZZ_DIRECTIONS_XML, std::ios::binary);
        std::ofstream(path + "/directions.xml", std::ios::binary) << in.rdbuf();
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder()
    {
        std::remove((path + "/directions.xml").c_str());
        std::remove((path + "/resources.xml").c_str());
        ::rmdir(path.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Folder folder;
    const std::string resources = folder.path + "/resources.xml";
    {
        std::FILE* file = std::fopen(resources.c_str(), "wb");
        if (file == nullptr)
            return 0;
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) != 0 || !written)
            return 0;
    }
    const std::u16string directionsPath = rovadel::crt::Utf8ToUtf16(folder.path + "/directions.xml");
    const std::u16string resourcesPath = rovadel::crt::Utf8ToUtf16(resources);
    CMyUnkPtr<CDirConfigI> config;
    try
    {
        LoadDirectionsConfig(directionsPath.c_str(), resourcesPath.c_str(), config);
    }
    catch (const dirgen_xml_error&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    return 0;
}
