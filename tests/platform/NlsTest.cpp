/*
 * Checks locale texts, time and date formats, module file names and path building through the
 * Windows-style calls of the platform layer. Locales are given by number: 1033 is US English, 1031
 * German, 1036 French. The user's locale follows ROVADEL_LANGUAGE, and a thread can set one of its
 * own over it.
 */
#include "platform/win/Nls.h"

#include "platform/qm/FileSystemPath.h"
#include "platform/win/Crt.h"
#include "platform/win/Module.h"
#include "support/platform/TempFolder.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// The count from GetLocaleInfoW includes the closing NUL, so one is taken off; zero means failure
// and gives a text that can't be mistaken for a locale's.
std::u16string LocaleText(LCID lcid, LCTYPE type)
{
    char16_t buffer[128];
    const int n = GetLocaleInfoW(lcid, type, buffer, 128);
    return n > 0 ? std::u16string(buffer, static_cast<std::size_t>(n - 1)) : u"<failed>";
}

TEST(Nls, LocaleTextsComeFromTheLocale)
{
    EXPECT_EQ(LocaleText(1033, LOCALE_SDECIMAL), u".");
    EXPECT_EQ(LocaleText(1031, LOCALE_SDECIMAL), u",");
    EXPECT_EQ(LocaleText(1031, LOCALE_SMONDECIMALSEP), u",");
    EXPECT_EQ(LocaleText(1031, LOCALE_SCURRENCY), u"€");
    EXPECT_EQ(LocaleText(1031, LOCALE_SISO639LANGNAME), u"de");
    // Without a buffer the call answers the room needed: one unit for the point, one for the NUL.
    EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_SDECIMAL, nullptr, 0), 2);
    char16_t tiny[1];
    EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_SCURRENCY, tiny, 1), 0);
}

TEST(Nls, UserAndThreadLocale)
{
    rovadel::test::ScopedEnv language("ROVADEL_LANGUAGE", "fr_FR.UTF-8");
    EXPECT_EQ(GetUserDefaultLCID(), 1036u);
    EXPECT_EQ(GetThreadLocale(), 1036u);
    ASSERT_EQ(SetThreadLocale(1031), TRUE);
    EXPECT_EQ(GetThreadLocale(), 1031u);
    LCID other = 0;
    // The locale set above belongs to the calling thread, so a new thread starts from the user's
    // 1036.
    std::thread([&] { other = GetThreadLocale(); }).join();
    EXPECT_EQ(other, 1036u);
    SetThreadLocale(GetUserDefaultLCID());
}

TEST(Nls, ClockTimeWithoutSecondsAndShortDate)
{
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 26;
    t.wHour = 14;
    t.wMinute = 5;
    // Rounding to the minute would give 14:06, so 59 shows that the seconds are cut off.
    t.wSecond = 59;
    char16_t buffer[260];
    ASSERT_GT(GetTimeFormatW(1031, TIME_NOSECONDS, &t, nullptr, buffer, 260), 0);
    EXPECT_EQ(std::u16string(buffer), u"14:05");
    ASSERT_GT(GetTimeFormatW(1033, TIME_NOSECONDS, &t, nullptr, buffer, 260), 0);
    const std::u16string us(buffer);
    EXPECT_EQ(us.substr(0, 4), u"2:05");
    EXPECT_NE(us.find(u"PM"), std::u16string::npos);
    ASSERT_GT(GetDateFormatW(1031, DATE_SHORTDATE, &t, nullptr, buffer, 260), 0);
    EXPECT_NE(std::u16string(buffer).find(u"26.12."), std::u16string::npos);
    ASSERT_GT(GetTimeFormatW(1033, 0, &t, u"HH':'mm':'ss", buffer, 260), 0);
    EXPECT_EQ(std::u16string(buffer), u"14:05:59");
}

TEST(Module, FileNameOfTheProgram)
{
    char16_t path[260];
    const DWORD n = GetModuleFileNameW(
        rovadel::win::ModuleOfAddress(reinterpret_cast<const void*>(&LocaleText)), path, 260);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::u16string(path, n).find(u"platform_tests"), std::u16string::npos);
    char16_t cut[5];
    // Five units hold four of the name and the NUL, which the result does not count.
    EXPECT_EQ(GetModuleFileNameW(nullptr, cut, 5), 4u);
    EXPECT_EQ(cut[4], u'\0');
}

TEST(FileSystemPath, AppendsPartsAndTestsExistence)
{
    rovadel::test::TempFolder folder;
    folder.Write("Rovadel/Directions/directions.xml", "<Directions/>");
    qm::FileSystemPath path(rovadel::crt::Utf8ToUtf16(folder.Path().string() + "/"));
    path.AppendFile(u"Rovadel").AppendFile(u"Directions");
    EXPECT_TRUE(path.IsDirectory());
    // A copy, so that path still names the folder when resources.xml is appended to it below.
    qm::FileSystemPath file = path;
    file.AppendFile(u"directions.xml");
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.GetPath(), rovadel::crt::Utf8ToUtf16(folder.Path().string()) +
                                  u"/Rovadel/Directions/directions.xml");
    path.AppendFile(u"resources.xml");
    EXPECT_FALSE(path.Exists());
}
} // namespace
