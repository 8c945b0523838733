/*
 * Tests file searching with Windows-style patterns on a temporary folder. A helper runs a whole
 * search from first match to close and returns the names, and the tests compare them with the
 * files written before. The failure test calls the functions directly to see the invalid handle
 * and the error codes.
 */
#include "platform/win/FileFind.h"

#include "platform/win/Crt.h"
#include "support/platform/TempFolder.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Returns an empty list when the search cannot start. If folders is given, it receives one flag
// per name in the same order.
std::vector<std::u16string> List(const std::u16string& pattern,
                                 std::vector<bool>* folders = nullptr)
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // The first entry is already in data when the search opens, so it is used before the next one
    // is asked for.
    do
    {
        names.emplace_back(data.cFileName);
        if (folders != nullptr)
            folders->push_back((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(search, &data));
    // FindNextFileW returns false at the end and on failure alike; the error code tells them apart
    // and is read before FindClose can change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(FindClose(search), TRUE);
    return names;
}

TEST(FileFind, ListsLanguageFoldersLikeWindows)
{
    rovadel::test::TempFolder folder;
    folder.Write("resources.xml", "<Directions/>");
    folder.Write("de-DE/resources.xml", "<Directions/>");
    folder.Write("fr/readme.txt", "");
    const std::u16string base = rovadel::crt::Utf8ToUtf16(folder.Path().string());
    std::vector<bool> isFolder;
    const auto names = List(base + u"\\*", &isFolder);
    ASSERT_EQ(names, (std::vector<std::u16string>{u".", u"..", u"de-DE", u"fr", u"resources.xml"}));
    EXPECT_EQ(isFolder, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(List(base + u"/*.xml"), std::vector<std::u16string>{u"resources.xml"});
    // The question mark stands for exactly one character, so d?-* matches de-DE.
    EXPECT_EQ(List(base + u"/d?-*"), std::vector<std::u16string>{u"de-DE"});
    // Without a wildcard the folder itself is found, not what it contains.
    EXPECT_EQ(List(base + u"/fr"), std::vector<std::u16string>{u"fr"});
}

TEST(FileFind, NothingFoundGivesInvalidHandle)
{
    rovadel::test::TempFolder folder;
    const std::u16string base = rovadel::crt::Utf8ToUtf16(folder.Path().string());
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW((base + u"/missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileW((base + u"/*.xml").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    int notASearch = 0;
    // The address of a local variable was never returned by a search, and FindClose must refuse
    // it.
    EXPECT_EQ(FindClose(&notASearch), FALSE);
    EXPECT_EQ(GetFileAttributesW((base + u"/missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(base.c_str()), FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace
