#include "platform/win/Module.h"

#include <cstddef>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{
struct Table
{
    std::size_t size;
    int value;
};

// The file name of the platform library, which is loaded and registers no table.
std::string PlatformFile()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&DisableThreadLibraryCalls), &info) == 0 ||
        info.dli_fname == nullptr)
        return {};
    return std::filesystem::path(info.dli_fname).filename().string();
}

// A library that is not there fails with the loader's reason, and again on the next try; nothing
// is registered.
TEST(OnDemandLibrary, AMissingLibraryFailsWithTheLoadersReasonAtEachTry)
{
    rovadel::win::OnDemandLibrary& library =
        rovadel::win::OnDemandLibrary::Of("librovadel_not_built.so.0", sizeof(Table));
    for (int time = 0; time < 2; ++time)
    {
        SCOPED_TRACE(time);
        std::string why;
        EXPECT_EQ(library.Load(nullptr, why), nullptr);
        EXPECT_NE(why.find("librovadel_not_built.so.0"), std::string::npos) << why;
        EXPECT_EQ(library.IfLoaded(), nullptr);
    }
}

// A library that loads but hands over no table of this build is refused as of another build; a
// table of another size is ignored, one of this size kept, and the slot is one per file.
TEST(OnDemandLibrary, OnlyATableOfThisBuildsSizeIsKept)
{
    const std::string file = PlatformFile();
    ASSERT_FALSE(file.empty());
    rovadel::win::OnDemandLibrary& library =
        rovadel::win::OnDemandLibrary::Of(file.c_str(), sizeof(Table));
    std::string why;
    EXPECT_EQ(library.Load(nullptr, why), nullptr);
    EXPECT_TRUE(why.ends_with(file + " is of another build")) << why;

    static const Table table = {sizeof(Table), 7};
    library.Register(&table, sizeof(Table) + 1);
    EXPECT_EQ(library.IfLoaded(), nullptr);
    library.Register(&table, table.size);
    EXPECT_EQ(&rovadel::win::OnDemandLibrary::Of(file.c_str(), sizeof(Table)), &library);
    EXPECT_EQ(library.IfLoaded(), &table);
    why.clear();
    EXPECT_EQ(library.Load(nullptr, why), &table);
    EXPECT_EQ(why, "");
}
} // namespace
