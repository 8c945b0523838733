// The configuration files' tree reader against Xerces-C's DOM reader: each input, read as a file by
// both, must give the same tree or the same error, whether the tree reader's own scanner or
// Xerces-C read it.

#include "FuzzInputFile.h"
#include "platform/win/Crt.h"
#include "support/core/XmlTreeDifference.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = rovadel::fuzz::WriteInputFile(data, size, "tree.xml");
    if (path.empty())
        return 0;
    std::string difference;
    try
    {
        difference = rovadel::test::XmlReadDifference(rovadel::crt::Utf8ToUtf16(path));
    }
    catch (const std::bad_alloc&)
    {
        // An input that asks for too much memory.
        return 0;
    }
    if (!difference.empty())
    {
        std::fprintf(stderr, "the tree reader and the DOM reader differ: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
