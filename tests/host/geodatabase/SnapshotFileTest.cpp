// The file a GeoPackage snapshot reads by a descriptor of its own (GpkgSnapshot.h): the shared
// lock it takes is SQLite's (a writer of another connection waits for it, and it is not taken
// while a writer writes or waits to), it is shared by the reads inside another, the files SQLite
// would read otherwise leave the pages unread, and letting the file go never drops a lock that
// SQLite's connections of this process hold on it.

#include "geodatabase/GdbSupport.h"
#include "geodatabase/GpkgSnapshot.h"
#include "support/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rovadel::host::gdbtest
{
namespace
{
using gdb::snapshot::FileRead;
using gdb::snapshot::SnapshotFile;

struct Connection
{
    explicit Connection(const std::string& path)
    {
        EXPECT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    }
    ~Connection() { sqlite3_close(db); }
    int Run(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
};

std::string NewDatabase(const test::TempFolder& folder, const char* mode = "DELETE")
{
    const std::string path = (folder.Path() / "file.sqlite").string();
    Connection c(path);
    EXPECT_EQ(SQLITE_OK, c.Run((std::string("PRAGMA journal_mode = ") + mode + ";"
                                "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2);")
                                   .c_str()));
    return path;
}

// Whether another process sees a lock on the shared range of SQLite's lock bytes.
bool AnotherProcessSeesALock(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = open(path.c_str(), O_RDWR);
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000002;
        lock.l_len = 510;
        _exit(fd >= 0 && fcntl(fd, F_GETLK, &lock) == 0 ? (lock.l_type != F_UNLCK ? 0 : 1) : 2);
    }
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(2, WEXITSTATUS(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

TEST(SnapshotFile, AWriterWaitsForTheReadAndNoReadStartsWhileAWriterWaits)
{
    test::TempFolder folder;
    const std::string path = NewDatabase(folder);
    const std::shared_ptr<SnapshotFile> file = SnapshotFile::OpenPath(path);
    ASSERT_NE(nullptr, file);
    Connection writer(path);
    // Its journal in memory: only the locks tell that it writes.
    ASSERT_EQ(SQLITE_OK, writer.Run("PRAGMA journal_mode = MEMORY"));
    {
        FileRead read(*file);
        ASSERT_TRUE(read.Held());
        int rows = 0;
        EXPECT_TRUE(read.Pages().ForEachRow(2, [&](std::int64_t, const std::uint8_t*, std::size_t)
                                            { return ++rows > 0; }));
        EXPECT_EQ(2, rows);
        {
            FileRead inner(*file);
            EXPECT_TRUE(inner.Held());
        }
        // A writer may reserve the file beside a reader, not write it.
        ASSERT_EQ(SQLITE_OK, writer.Run("BEGIN IMMEDIATE; INSERT INTO t VALUES (3)"));
        EXPECT_EQ(SQLITE_BUSY, writer.Run("COMMIT"));
        // The writer now waits (pending): no new read starts.
        const std::shared_ptr<SnapshotFile> other = SnapshotFile::OpenPath(path);
        ASSERT_NE(nullptr, other);
        FileRead refused(*other);
        EXPECT_FALSE(refused.Held());
    }
    EXPECT_EQ(SQLITE_OK, writer.Run("COMMIT"));
    // A writer that writes: no read.
    ASSERT_EQ(SQLITE_OK, writer.Run("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(FileRead(*file).Held());
    ASSERT_EQ(SQLITE_OK, writer.Run("COMMIT"));
    EXPECT_TRUE(FileRead(*file).Held());
}

TEST(SnapshotFile, AJournalOrAWriteAheadLogLeavesThePagesUnread)
{
    test::TempFolder folder;
    const std::string path = NewDatabase(folder);
    const std::shared_ptr<SnapshotFile> file = SnapshotFile::OpenPath(path);
    ASSERT_NE(nullptr, file);
    for (const char* beside : {"-journal", "-wal"})
    {
        std::ofstream(path + beside).put('\0');
        EXPECT_FALSE(FileRead(*file).Held()) << beside;
        std::filesystem::remove(path + beside);
        EXPECT_TRUE(FileRead(*file).Held()) << beside;
    }
    // Through a link, the journal of the file it leads to.
    const std::string link = (folder.Path() / "link.sqlite").string();
    std::filesystem::create_symlink(path, link);
    const std::shared_ptr<SnapshotFile> linked = SnapshotFile::OpenPath(link);
    ASSERT_NE(nullptr, linked);
    std::ofstream(path + "-journal").put('\0');
    EXPECT_FALSE(FileRead(*linked).Held());
    std::filesystem::remove(path + "-journal");
    EXPECT_TRUE(FileRead(*linked).Held());

    test::TempFolder walFolder;
    const std::string wal = NewDatabase(walFolder, "WAL");
    const std::shared_ptr<SnapshotFile> walFile = SnapshotFile::OpenPath(wal);
    ASSERT_NE(nullptr, walFile);
    EXPECT_FALSE(FileRead(*walFile).Held());
    EXPECT_EQ(nullptr, SnapshotFile::OpenPath(folder.Path().string()));
}

TEST(SnapshotFile, LettingTheFileGoKeepsTheLocksOfSqlitesConnections)
{
    test::TempFolder folder;
    const std::string path = NewDatabase(folder);
    Connection reader(path);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(reader.db, "SELECT a FROM t", -1, &statement, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement)); // SQLite's read lock, held while it steps
    ASSERT_TRUE(AnotherProcessSeesALock(path));
    const std::size_t descriptors = OpenDescriptors();
    for (int i = 0; i < 3; ++i)
    {
        const std::shared_ptr<SnapshotFile> file = SnapshotFile::OpenPath(path);
        ASSERT_NE(nullptr, file);
        EXPECT_TRUE(FileRead(*file).Held());
    }
    EXPECT_TRUE(AnotherProcessSeesALock(path));
    // The descriptor kept is taken again by each later snapshot of the file.
    EXPECT_EQ(descriptors + 1, OpenDescriptors());
    sqlite3_finalize(statement);
    EXPECT_FALSE(AnotherProcessSeesALock(path));
}
TEST(SnapshotFile, SqliteIsOpenedOnTheFileTheDescriptorReadsOrNotAtAll)
{
    test::TempFolder folder;
    const std::string path = NewDatabase(folder);
    const std::shared_ptr<SnapshotFile> file = SnapshotFile::OpenPath(path);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(nullptr, file->SqliteIfOpen());
    EXPECT_NE(nullptr, file->Sqlite().Connection());
    EXPECT_NE(nullptr, file->SqliteIfOpen());

    // Another file put in its place after the open: SQLite would read that one.
    const std::shared_ptr<SnapshotFile> replaced = SnapshotFile::OpenPath(path);
    ASSERT_NE(nullptr, replaced);
    test::TempFolder other;
    std::filesystem::rename(NewDatabase(other), path);
    EXPECT_THROW(replaced->Sqlite(), gdb::GdbError);
    EXPECT_EQ(nullptr, replaced->SqliteIfOpen());
    EXPECT_TRUE(FileRead(*replaced).Held()); // the pages of the file opened
}
} // namespace
} // namespace rovadel::host::gdbtest
