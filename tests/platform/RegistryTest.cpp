/*
 * Exercises the file-backed registry through the Windows-style calls and the qm text helpers. The
 * fixture points the store at a file in a temporary folder, and the tests then write, reopen,
 * enumerate and delete keys in it. Since the store is shared between programs, several tests do
 * part of their work in child processes and check the result in the parent. The failure tests put
 * something unusable at the store's path or at its lock's path and expect an error code, with no
 * hang and no partial write.
 */
#include "platform/win/Registry.h"

#include "platform/qm/RegString.h"
#include "support/platform/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Gives each test a store file of its own. The path set here takes precedence over
// ROVADEL_REGISTRY, which the suite's environment also sets.
class Registry : public testing::Test
{
  protected:
    void SetUp() override
    {
        m_file = (m_folder.Path() / "registry").string();
        rovadel::win::SetRegistryFilePath(m_file);
    }
    // An empty path drops the override, so the location comes from the environment again. This
    // runs before the members are destroyed, so the store no longer points into m_folder when that
    // goes away.
    void TearDown() override { rovadel::win::SetRegistryFilePath(""); }

    // Writes a text with its NUL, as REG_SZ data is sized in bytes and includes it: u"1000" is 5
    // units, so 10 bytes.
    static LSTATUS Set(HKEY key, const char16_t* name, const std::u16string& value)
    {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    }

    rovadel::test::TempFolder m_folder;
    // The store's path; its lock file has the same path with ".lock" added.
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
    // The other store has no such key, so the caller's fallback comes back.
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel",
                               u"RouteMDomainPrecision", u"10000"),
              u"10000");
    rovadel::win::SetRegistryFilePath(m_file);
    // Key path and value name are both spelled in another case here, and still find the value:
    // names are compared without regard to case.
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"software\\tovu\\ROVADEL",
                               u"routemdomainprecision", u"10000"),
              u"1000");
}

TEST_F(Registry, ValueWrittenByAChildProcessIsReadByTheParent)
{
    // The child leaves through _Exit, which runs no destructors or exit handlers, so it can't tear
    // down the temporary folder that the parent still reads from. Its exit code carries the result
    // of the write.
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
    // The file form: a key's full path in brackets, then one "name"="text" line per value, with @
    // for the default value and a backslash before inner quotes. The stream is a temporary, so it
    // is flushed and closed at the end of this statement, before the first read.
    std::ofstream(m_file) << "[HKEY_CURRENT_USER\\Software\\TOVU\\Rovadel]\n"
                          << "\"RouteMDomainPrecision\"=\"250\"\n"
                          << "@=\"default \\\"quoted\\\"\"\n";
    EXPECT_EQ(
        qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", u"RouteMDomainPrecision"),
        u"250");
    // The empty name asks for the key's default value, the @ line above.
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", u""),
              u"default \"quoted\"");
    // The same path under another root is another key, so the fallback is answered.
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
    // With no data buffer the call still succeeds and reports type and size, which lets a caller
    // allocate before it reads.
    ASSERT_EQ(RegQueryValueExW(key, u"ThreadingModel", nullptr, &type, nullptr, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // "Apartment" has 9 units; with the NUL that is 10 units of 2 bytes.
    EXPECT_EQ(bytes, 20u);
    char16_t small[4];
    // The size goes in as the room available, 8 bytes here, and comes back as the room needed,
    // even though the call fails.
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
    // The second path names two levels at once: {B} is created on the way to its sub-key, which
    // the deletions below rely on.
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
        // The length is read as the buffer's capacity and overwritten with the name's length
        // without the NUL. It must be set again in each round: after "{A}" it would be 3, too
        // small for the next name and its NUL.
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
    // Deletion goes from the leaf up, because a key with sub-keys is refused. Once {B} is empty it
    // can go, and a second try finds nothing.
    EXPECT_EQ(RegDeleteKeyW(clsid, u"{B}\\InprocServer32"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(clsid, u"{B}"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(clsid, u"{B}"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(clsid);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{B}", 0, KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);
    // The failed open handed out no key, and closing what is left in the variable is an error, not
    // a silent success.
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
    // The path differs from the first one in case alone, so it must open that key and not add a
    // second one.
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
    // The fixture's path has to be cleared first, as it would win over the environment variable.
    rovadel::win::SetRegistryFilePath("");
    rovadel::test::ScopedEnv env("ROVADEL_REGISTRY", (m_folder.Path() / "from-env").string());
    EXPECT_EQ(rovadel::win::RegistryFilePath(), (m_folder.Path() / "from-env").string());
    ASSERT_TRUE(qm::SetRegString(HKEY_CURRENT_USER, u"K", u"V", u"1"));
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "from-env"));
}

// Turns each byte into one UTF-16 unit, which is right for ASCII only.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Creates the key and writes one value in one go; the first failure's code, else ERROR_SUCCESS.
LSTATUS WriteValue(const char16_t* keyPath, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_WRITE,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    // The write's result is kept in status while the key is closed, so the handle is given back on
    // failure too and the close can't hide the error.
    status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return status;
}

// A store whose lock cannot be taken is never written unlocked: the write fails with an error
// code (it used to go on unlocked and answer success, so concurrent writers lost each other's
// values), and nothing reaches the file. Each case runs in a child process, as another program
// sharing the store would.
TEST_F(Registry, StoreThatCannotBeLockedFailsTheCallAndWritesNothing)
{
    // This value is stored while the lock still works; finding it unchanged at the end shows that
    // the refused writes did not damage the file.
    ASSERT_EQ(WriteValue(u"Software\\TOVU\\Rovadel", u"Kept", u"1"), ERROR_SUCCESS);
    const std::string lock = m_file + ".lock";
    struct Case
    {
        const char* name;
        void (*make)(const std::string& lock);
    };
    // Both cases leave something other than a regular file at the lock path. Opening a FIFO can
    // block until another process opens its other end, hence the alarm in the child.
    const Case cases[] = {
        {"lock path is a folder", [](const std::string& path)
         { std::filesystem::create_directory(path); }},
        {"lock path is a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0644); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the lock file or the previous case's obstacle, as neither a folder nor a FIFO can
        // be made at a path that is taken.
        std::filesystem::remove_all(lock);
        c.make(lock);
        // Reads need the lock as well: the Software key exists, yet opening it answers
        // ERROR_CANTREAD and not that it is missing. A caller can so tell an unreadable store from
        // an absent key.
        EXPECT_EXIT(
            {
                ::alarm(20);
                const bool refused =
                    WriteValue(u"Software\\TOVU\\Rovadel", u"Lost", u"2") == ERROR_CANTWRITE &&
                    WriteValue(u"Software\\Other", nullptr, u"3") == ERROR_CANTWRITE &&
                    !qm::SetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", u"Lost",
                                      u"4");
                HKEY key = nullptr;
                const bool readRefused = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0,
                                                       KEY_READ, &key) == ERROR_CANTREAD;
                std::_Exit(refused && readRefused ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
    // The obstacle must go before the checks. With it in place the read of Lost would fall back to
    // "none" anyway and prove nothing.
    std::filesystem::remove_all(lock);
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", u"Lost", u"none"),
              u"none");
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", u"Kept"), u"1");
    HKEY other = nullptr;
    // Creating the key was refused too, so there is no empty key left behind.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Other", 0, KEY_READ, &other),
              ERROR_FILE_NOT_FOUND);
}

// A store path naming a FIFO used to block every call forever (holding the lock); only regular
// files are opened, so the call fails at once. The child dies by alarm if it blocks.
TEST_F(Registry, StorePathNamingAFifoFailsInsteadOfBlocking)
{
    ASSERT_EQ(::mkfifo(m_file.c_str(), 0644), 0);
    // GetRegString has no error code to give and answers its fallback, while RegOpenKeyExW tells
    // the caller that the store could not be read.
    EXPECT_EXIT(
        {
            ::alarm(10);
            const bool refused =
                WriteValue(u"Software\\TOVU\\Rovadel", u"V", u"1") == ERROR_CANTWRITE &&
                qm::GetRegString(HKEY_CURRENT_USER, u"Software\\TOVU\\Rovadel", u"V", u"none") ==
                    u"none";
            HKEY key = nullptr;
            const bool readRefused =
                RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key) == ERROR_CANTREAD;
            std::_Exit(refused && readRefused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
    // The FIFO is still there: the refused write did not replace it with a regular file.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A name with a newline or another control character used to be written as it stands and so
// was lost (or split into another entry) on the next read; it is refused, and what the store
// holds stays readable by the next process.
TEST_F(Registry, NameWithAControlCharacterIsRefused)
{
    // The rule covers key names and value names, but not value texts, where a newline is kept. For
    // the last three refusals the key Software\Ok is created first, and it is the value's name
    // that fails.
    EXPECT_EXIT(
        {
            const bool refused =
                WriteValue(u"Software\\A\nB", u"V", u"1") == ERROR_INVALID_PARAMETER &&
                WriteValue(u"Software\\Tab\tKey", u"V", u"1") == ERROR_INVALID_PARAMETER &&
                WriteValue(u"Software\\Ok", u"Line\nBreak", u"1") == ERROR_INVALID_PARAMETER &&
                WriteValue(u"Software\\Ok", u"Bell\a", u"1") == ERROR_INVALID_PARAMETER &&
                WriteValue(u"Software\\Ok", u"Del\x7F", u"1") == ERROR_INVALID_PARAMETER;
            const bool written = WriteValue(u"Software\\Ok", u"Plain", u"kept\nacross lines") ==
                                 ERROR_SUCCESS;
            std::_Exit(refused && written ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"Software\\Ok", u"Plain"),
              u"kept\nacross lines");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    char16_t name[64];
    DWORD length = 64;
    // Ok must be the one sub-key: a refused name that had reached the file, whole or split at its
    // newline, would show up in this enumeration.
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, length), u"Ok");
    length = 64;
    EXPECT_EQ(RegEnumKeyExW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

// Writers in several processes at once, each under the store's lock: every write acknowledged is
// in the store afterwards.
TEST_F(Registry, ConcurrentWritersInChildProcessesLoseNoWrite)
{
    // 4 writers with 15 values each give 60 values. The names, such as w2_7, differ between
    // writers and rounds, so no write replaces another and a missing one means a lost update.
    constexpr int kWriters = 4;
    constexpr int kWrites = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w)
    {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            ::alarm(60);
            // The comparison binds tighter than +=, so each failed write adds one.
            int failures = 0;
            for (int i = 0; i < kWrites; ++i)
                failures += WriteValue(u"Software\\Load",
                                       Wide("w" + std::to_string(w) + "_" + std::to_string(i)).c_str(),
                                       u"1") != ERROR_SUCCESS;
            std::_Exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All children are waited for before the store is read. One that was ended by its alarm did
    // not exit normally, so WIFEXITED is false and the check fails.
    for (const pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kWrites; ++i)
        {
            const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
            EXPECT_EQ(qm::GetRegString(HKEY_CURRENT_USER, u"Software\\Load", Wide(name).c_str(),
                                       u"lost"),
                      u"1")
                << name;
        }
}
} // namespace
