// The file a GeoPackage snapshot reads (GpkgSnapshot.h): its own descriptor and SQLite's shared
// lock taken on it, without SQLite.

#include "GpkgSnapshot.h"
#include "GdbSupport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace rovadel::host::gdb::snapshot
{
namespace
{
// The bytes SQLite's unix locking locks (the database file format's lock-byte page): a reader
// holds a read lock of the shared range, taken while it holds one of the pending byte, which a
// writer holds (a write lock) while it waits for the readers to end before writing.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

// Sets a lock of the descriptor's open file description (not of the process); false when another
// holds a conflicting one, or the system has no such locks.
bool SetLock(int fd, short type, off_t start, off_t length) noexcept
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    int rc = 0;
    while ((rc = ::fcntl(fd, F_OFD_SETLK, &lock)) != 0 && errno == EINTR)
    {
    }
    return rc == 0;
}

// Whether nothing lies at path (a journal or a WAL file not there); false for anything there or
// when it cannot be told.
bool Absent(const std::string& path) noexcept
{
    struct stat status;
    return ::stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

bool ReadAt(int fd, std::int64_t offset, std::size_t size, std::uint8_t* into) noexcept
{
    while (size > 0)
    {
        const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// Whether SQLite is loaded in the process (by any library, under any name).
bool SqliteLoaded() noexcept
{
    return ::dl_iterate_phdr(
               [](dl_phdr_info* info, std::size_t, void*) -> int
               {
                   const char* name = info->dlpi_name;
                   const char* slash = name != nullptr ? std::strrchr(name, '/') : nullptr;
                   const char* file = slash != nullptr ? slash + 1 : name;
                   return file != nullptr && std::strncmp(file, "libsqlite3", 10) == 0 ? 1 : 0;
               },
               nullptr) != 0;
}

// Descriptors of files that SQLite may hold locks of in this process, kept open (closing one
// would drop those locks) and taken again by the next snapshot of the same file.
struct Kept
{
    std::mutex mutex;
    std::vector<int> descriptors;
};

Kept& KeptDescriptors()
{
    static auto* const kept = new Kept(); // never destroyed: snapshots may outlive statics
    return *kept;
}

// A kept descriptor of the file of that device and inode; -1 when none.
int TakeKept(std::uint64_t device, std::uint64_t inode) noexcept
{
    Kept& kept = KeptDescriptors();
    const std::lock_guard lock(kept.mutex);
    for (auto it = kept.descriptors.begin(); it != kept.descriptors.end(); ++it)
    {
        struct stat status;
        if (::fstat(*it, &status) == 0 && status.st_dev == device && status.st_ino == inode)
        {
            const int fd = *it;
            kept.descriptors.erase(it);
            return fd;
        }
    }
    return -1;
}
} // namespace

std::shared_ptr<SnapshotFile> SnapshotFile::OpenPath(const std::string& path)
{
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0)
        return nullptr;
    std::string beside = path;
    // SQLite names the journal after the file a link leads to.
    if (S_ISLNK(named.st_mode))
    {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr)
            return nullptr;
        beside = resolved;
        std::free(resolved);
        if (::stat(path.c_str(), &named) != 0)
            return nullptr;
    }
    if (!S_ISREG(named.st_mode))
        return nullptr;
    std::shared_ptr<SnapshotFile> file(new SnapshotFile());
    file->m_fd = TakeKept(named.st_dev, named.st_ino);
    if (file->m_fd < 0)
        file->m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat opened;
    if (file->m_fd < 0 || ::fstat(file->m_fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return nullptr;
    file->m_path = path;
    file->m_beside = std::move(beside);
    file->m_device = opened.st_dev;
    file->m_inode = opened.st_ino;
    return file;
}

std::shared_ptr<SnapshotFile> SnapshotFile::OfBytes(const std::string& path,
                                                    std::vector<unsigned char> bytes)
{
    std::shared_ptr<SnapshotFile> file(new SnapshotFile());
    file->m_path = path;
    file->m_bytes = std::move(bytes);
    return file;
}

SnapshotFile::~SnapshotFile()
{
    m_sqlite.reset();
    if (m_fd < 0)
        return;
    if (!SqliteLoaded())
    {
        ::close(m_fd);
        return;
    }
    Kept& kept = KeptDescriptors();
    const std::lock_guard lock(kept.mutex);
    kept.descriptors.push_back(m_fd);
}

SnapshotSqlite& SnapshotFile::Sqlite()
{
    if (m_sqlite)
        return *m_sqlite;
    const bool inMemory = m_fd < 0;
    std::unique_ptr<SnapshotSqlite> opened =
        OpenSnapshotSqlite(m_path, inMemory ? m_bytes.data() : nullptr, m_bytes.size());
    if (!opened)
        Fail(GDB_E_FAILED, "the GeoPackage cannot be read: SQLite does not open it");
    // SQLite reads the file by its name: the file the pages were read from.
    struct stat named;
    if (!inMemory && (::stat(m_path.c_str(), &named) != 0 || named.st_dev != m_device ||
                      named.st_ino != m_inode))
        Fail(GDB_E_FAILED, "the GeoPackage has changed since it was opened");
    m_sqlite = std::move(opened);
    return *m_sqlite;
}

bool SnapshotFile::Hold()
{
    if (m_holds > 0)
    {
        ++m_holds;
        return true;
    }
    if (m_fd < 0)
    {
        const unsigned char* bytes = m_bytes.data();
        const std::size_t size = m_bytes.size();
        m_pages = SqlitePages::Open(
            [bytes, size](std::int64_t offset, std::size_t count, std::uint8_t* into)
            {
                if (offset < 0 || static_cast<std::uint64_t>(offset) > size ||
                    count > size - static_cast<std::size_t>(offset))
                    return false;
                std::memcpy(into, bytes + offset, count);
                return true;
            },
            static_cast<std::int64_t>(size));
        m_holds = 1;
        return true;
    }
    // SQLite's SHARED lock: no writer waits (pending) and none writes (exclusive).
    if (!SetLock(m_fd, F_RDLCK, kPendingByte, 1))
        return false;
    const bool shared = SetLock(m_fd, F_RDLCK, kSharedFirst, kSharedSize);
    SetLock(m_fd, F_UNLCK, kPendingByte, 1);
    if (!shared)
        return false;
    m_holds = 1;
    struct stat status;
    if (Absent(m_beside + "-journal") && Absent(m_beside + "-wal") &&
        ::fstat(m_fd, &status) == 0)
    {
        const int fd = m_fd;
        m_pages = SqlitePages::Open([fd](std::int64_t offset, std::size_t size, std::uint8_t* into)
                                    { return ReadAt(fd, offset, size, into); },
                                    static_cast<std::int64_t>(status.st_size));
    }
    return true;
}

void SnapshotFile::Release() noexcept
{
    if (--m_holds > 0)
        return;
    m_pages.reset();
    if (m_fd >= 0)
        SetLock(m_fd, F_UNLCK, kSharedFirst, kSharedSize);
}
} // namespace rovadel::host::gdb::snapshot
