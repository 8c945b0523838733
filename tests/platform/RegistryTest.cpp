#include "platform/win/Registry.h"

#include "platform/qm/RegString.h"
#include "support/platform/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
class Registry : public testing::Test
{
  protected:
    void SetUp() override
    {
        m_file = (m_folder.Path() / "registry").string();
        rovadel::win::SetRegistryFilePath(m_file);
    }
    void TearDown() override { rovadel::win::SetRegistryFilePath(""); }

    static LSTATUS Set(HKEY key, const char16_t* name, const std::u16string& value)
    {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    }

    rovadel::test::TempFolder m_folder;
    std::string m_file;
};

TEST_F(Registry, ValueSurvivesAReopenOfTheStore)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", 0, nullptr, 0,
                              KEY_READ | KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(Set(key, u"RouteMDomainPrecision", u"1000"), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Point the store elsewhere and back: nothing is kept in memory between calls.
    rovadel::win::SetRegistryFilePath((m_folder.Path() / "other").string());
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel",
                               u"RouteMDomainPrecision", u"10000"),
              u"10000");
    rovadel::win::SetRegistryFilePath(m_file);
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"software\\tovu\\ROVADEL",
                               u"routemdomainprecision", u"10000"),
              u"1000");
}

TEST_F(Registry, ValueWrittenByAChildProcessIsReadByTheParent)
{
    EXPECT_EXIT(
        {
            const bool written = qm::SetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel",
                                                  u"RouteMDomainPrecision", u"4096");
            std::_Exit(written ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel",
                               u"RouteMDomainPrecision", u"10000"),
              u"4096");
}

TEST_F(Registry, ReadsAStoreWrittenByAnotherProcess)
{
    std::ofstream(m_file) << "[HKEY_CURRENT_USER\\Software\\TOVU\\Rovadel]\n"
                          << "\"RouteMDomainPrecision\"=\"250\"\n"
                          << "@=\"default \\\"quoted\\\"\"\n";
    EXPECT_EQ(
        qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", u"RouteMDomainPrecision"),
        u"250");
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", u""),
              u"default \"quoted\"");
    EXPECT_EQ(qm::GetRegString(HKEY_LOCAL_MACHINE, u"Software\\TOVU\\Rovadel",
                               u"RouteMDomainPrecision", u"none"),
              u"none");
}

TEST_F(Registry, QueryAnswersSizeInBytesWithTheNul)
{
    ASSERT_TRUE(qm::SetRegString(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\InprocServer32",
                                 u"ThreadingModel", u"Apartment"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\InprocServer32", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, bytes = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"ThreadingModel", nullptr, &type, nullptr, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, 20u);
    char16_t small[4];
    DWORD smallBytes = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, u"ThreadingModel", nullptr, &type,
                               reinterpret_cast<BYTE*>(small), &smallBytes),
              ERROR_MORE_DATA);
    EXPECT_EQ(smallBytes, 20u);
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, &bytes),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, EnumeratesAndDeletesKeys)
{
    for (const char16_t* path : {u"CLSID\\{A}", u"CLSID\\{B}\\InprocServer32", u"CLSID\\{C}"})
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    HKEY clsid = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &clsid), ERROR_SUCCESS);
    std::u16string names;
    char16_t name[260];
    for (DWORD i = 0;; ++i)
    {
        DWORD length = 260;
        const LSTATUS status =
            RegEnumKeyExW(clsid, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        names += std::u16string(name, length) + u";";
    }
    EXPECT_EQ(names, u"{A};{B};{C};");

    EXPECT_EQ(RegDeleteKeyW(clsid, u"{B}"), ERROR_ACCESS_DENIED); // it has a sub-key
    EXPECT_EQ(RegDeleteKeyW(clsid, u"{B}\\InprocServer32"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(clsid, u"{B}"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(clsid, u"{B}"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(clsid);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{B}", 0, KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(gone), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ReopeningAnExistingKeyReportsIt)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"A\\B", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"a\\b", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Values keep text with separators and line breaks intact through the file.
    ASSERT_EQ(Set(key, u"Text", u"a\\b\n\"c\"=d"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"A\\B", u"Text"), u"a\\b\n\"c\"=d");
}

TEST_F(Registry, FileLocationIsTheEnvironmentSetting)
{
    rovadel::win::SetRegistryFilePath("");
    rovadel::test::ScopedEnv env("ROVADEL_REGISTRY", (m_folder.Path() / "from-env").string());
    EXPECT_EQ(rovadel::win::RegistryFilePath(), (m_folder.Path() / "from-env").string());
    ASSERT_TRUE(qm::SetRegString(HKEY_CURRENT_USER, u"K", u"V", u"1"));
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "from-env"));
}
} // namespace
