// "directions.xml": the styles file read through the public entry point, errors recorded.

#include "FuzzInputFile.h"
#include "config/CDirConfigI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/dirgen_xml_error.h"
#include "platform/win/Crt.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = rovadel::fuzz::WriteInputFile(data, size, "directions.xml");
    if (path.empty())
        return 0;
    const std::u16string widePath = rovadel::crt::Utf8ToUtf16(path);
    CMyUnkPtr<CDirConfigStylesI> styles;
    std::vector<SDirConfigParseError> errors;
    try
    {
        ParseStylesFile(widePath.c_str(), styles, &errors);
    }
    catch (const dirgen_xml_error&)
    {
        // A refused file is an expected outcome.
    }
    catch (const std::bad_alloc&)
    {
        // So is running out of memory on an input that asks for too much.
    }
    return 0;
}
