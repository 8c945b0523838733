// The page reader's list of SQLite's keywords is SQLite's own.

#include "geodatabase/SqliteKeywords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <sqlite3.h>
#include <string>

namespace rovadel::host::gdbtest
{
namespace
{
TEST(SqliteKeywords, AreThoseSqliteTells)
{
    std::set<std::string> sqlite;
    for (int i = 0; i < sqlite3_keyword_count(); ++i)
    {
        const char* name = nullptr;
        int size = 0;
        ASSERT_EQ(SQLITE_OK, sqlite3_keyword_name(i, &name, &size));
        std::string word(name, static_cast<std::size_t>(size));
        EXPECT_TRUE(gdb::IsSqliteKeyword(word)) << word;
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(gdb::IsSqliteKeyword(word)) << word;
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        EXPECT_TRUE(gdb::IsSqliteKeyword(word)) << word;
        sqlite.insert(word);
        // Words a letter off each keyword, as SQLite checks them.
        for (const std::string& near :
             {word.substr(1), word.substr(0, word.size() - 1), word + "S", "X" + word,
              word.substr(0, word.size() - 1) + "Q"})
            EXPECT_EQ(sqlite3_keyword_check(near.data(), static_cast<int>(near.size())) != 0,
                      gdb::IsSqliteKeyword(near))
                << near;
    }
    EXPECT_EQ(147u, sqlite.size()); // the list's length: a change of SQLite's shows here first
    // Words that are not, as SQLite checks them.
    for (const char* word : {"", "ROWID", "INTEGER", "TEXT", "SELECTS", "SELEC", "TABLE_",
                             "CURRENT_TIMESTAMPX", "\xc3\x89TAT", "GEOM"})
        EXPECT_EQ(sqlite3_keyword_check(word, static_cast<int>(std::strlen(word))) != 0,
                  gdb::IsSqliteKeyword(word))
            << word;
}
} // namespace
} // namespace rovadel::host::gdbtest
