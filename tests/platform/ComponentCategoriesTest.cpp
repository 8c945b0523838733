/*
 * Tests the component categories manager by registering categories and class memberships, then
 * checking them through the query function and the registry keys themselves. The fixture first
 * points the registry at a file in a temporary folder and then creates the manager, so the tests
 * work on a store of their own.
 */
#include "platform/com/ComponentCategories.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Registry.h"
#include "support/platform/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
constexpr CLSID kAgent = rovadel::com::ParseGuid("C21BC9A1-B784-48F1-8FE7-DF7F12F77D72");
constexpr CATID kSolverAgents = rovadel::com::ParseGuid("14A4B9CF-BEFA-475A-BAB2-11403ACF37A6");

class ComponentCategories : public testing::Test
{
  protected:
    void SetUp() override
    {
        rovadel::win::SetRegistryFilePath((m_folder.Path() / "registry").string());
        ASSERT_EQ(S_OK, QmCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL,
                                         IidOf<ICatRegister>(), m_manager.PutVoid()));
    }
    // Runs before the fixture's members are destroyed, so the registry has let go of the path by
    // the time the temporary folder goes.
    void TearDown() override { rovadel::win::SetRegistryFilePath(""); }

    // Any failure to open counts as absent, not just a missing key. The handle is closed only when
    // the open succeeded.
    static bool KeyExists(const std::u16string& path)
    {
        HKEY key = nullptr;
        const bool exists =
            RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (exists)
            RegCloseKey(key);
        return exists;
    }

    // Declared before the manager: members are destroyed in reverse order, so the manager is
    // released while the folder still exists.
    rovadel::test::TempFolder m_folder;
    ComPtr<ICatRegister> m_manager;
};

TEST_F(ComponentCategories, AClassIsRegisteredInItsCategoryAndUnregisteredAgain)
{
    const CATID both[] = {CATID_Programmable, kSolverAgents};
    ASSERT_EQ(S_OK, m_manager->RegisterClassImplCategories(kAgent, 2, both));
    EXPECT_TRUE(rovadel::com::IsClassOfCategory(kAgent, kSolverAgents));
    EXPECT_TRUE(rovadel::com::IsClassOfCategory(kAgent, CATID_Programmable));
    EXPECT_TRUE(KeyExists(u"CLSID\\{C21BC9A1-B784-48F1-8FE7-DF7F12F77D72}\\Implemented "
                          u"Categories\\{14A4B9CF-BEFA-475A-BAB2-11403ACF37A6}"));

    // Removes one of the two categories; the other must survive, as the next two checks show.
    ASSERT_EQ(S_OK, m_manager->UnRegisterClassImplCategories(kAgent, 1, &kSolverAgents));
    EXPECT_FALSE(rovadel::com::IsClassOfCategory(kAgent, kSolverAgents));
    EXPECT_TRUE(rovadel::com::IsClassOfCategory(kAgent, CATID_Programmable));
    // Unregistering what is not registered succeeds; the emptied list key goes.
    EXPECT_EQ(S_OK, m_manager->UnRegisterClassImplCategories(kAgent, 1, &kSolverAgents));
    EXPECT_EQ(S_OK, m_manager->UnRegisterClassImplCategories(kAgent, 1, &CATID_Programmable));
    EXPECT_FALSE(
        KeyExists(u"CLSID\\{C21BC9A1-B784-48F1-8FE7-DF7F12F77D72}\\Implemented Categories"));
    // Only the category list is removed. The class key above it stays, since leaving a category
    // does not unregister the class.
    EXPECT_TRUE(KeyExists(u"CLSID\\{C21BC9A1-B784-48F1-8FE7-DF7F12F77D72}"));
}

TEST_F(ComponentCategories, CategoriesKeepTheirDescriptionsPerLocale)
{
    // Zeroed because copy below writes the characters without a terminator; the zeros after them
    // end the description.
    CATEGORYINFO info{};
    info.catid = kSolverAgents;
    info.lcid = 0x409;
    const std::u16string text = u"Network Analyst solver agents";
    text.copy(info.szDescription, text.size());
    ASSERT_EQ(S_OK, m_manager->RegisterCategories(1, &info));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_CLASSES_ROOT,
                            u"Component Categories\\{14A4B9CF-BEFA-475A-BAB2-11403ACF37A6}", 0,
                            KEY_READ, &key));
    char16_t value[128] = {};
    // The size is in bytes, not characters: 128 units of two bytes give 256. The call replaces it
    // with the number of bytes stored.
    DWORD size = sizeof value;
    DWORD type = 0;
    // The value is named after the locale id in hexadecimal without a prefix, so 0x409 is found
    // under 409.
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueExW(key, u"409", nullptr, &type, reinterpret_cast<BYTE*>(value), &size));
    RegCloseKey(key);
    EXPECT_EQ(text, std::u16string(value));
    EXPECT_EQ(S_OK, m_manager->UnRegisterCategories(1, &kSolverAgents));
    EXPECT_FALSE(KeyExists(u"Component Categories\\{14A4B9CF-BEFA-475A-BAB2-11403ACF37A6}"));
    // A count of one with no list is refused with E_POINTER.
    EXPECT_EQ(E_POINTER, m_manager->RegisterClassImplCategories(kAgent, 1, nullptr));
}
} // namespace
