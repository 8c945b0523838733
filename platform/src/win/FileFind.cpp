/*
 * Serves the Win32 file search calls from std::filesystem. FindFirstFileW runs the whole search at
 * once and keeps the results in a heap object whose address is the handle; FindNextFileW steps
 * through that snapshot and FindClose frees it. A process-wide set of open searches lets the last
 * two check a handle before they dereference it. Error codes go into a per-thread variable that
 * GetLastError reads and that success does not reset.
 */
#include "platform/win/FileFind.h"

#include "platform/win/Crt.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Search
{
    std::vector<WIN32_FIND_DATAW> entries;
    // FindFirstFileW hands out entry 0 itself and sets this to 1.
    std::size_t next = 0;
};

// The mutex guards the set, not the Search objects in it, so calls on one handle must not overlap.
struct Searches
{
    std::mutex mutex;
    std::set<Search*> open;
};

Searches& OpenSearches()
{
    // Allocated once and not deleted, so the mutex and set outlive static destruction.
    static Searches* searches = new Searches();
    return *searches;
}

thread_local DWORD t_lastError = ERROR_SUCCESS;

// '*' any run, '?' any one unit.
bool Matches(std::u16string_view pattern, std::u16string_view name)
{
    // star is the latest '*' and mark the end of the run it covers. On a mismatch the pattern
    // resumes after that star with the run one unit longer. For "a*c" and "abcc" the run is first
    // "b", then the pattern ends too early, so it grows to "bc" and the last c matches.
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n]))
            ++p, ++n;
        else if (p < pattern.size() && pattern[p] == u'*')
            star = p++, mark = n;
        else if (star != std::u16string_view::npos)
            p = star + 1, n = ++mark;
        else
            return false;
    }
    // The name is used up, so stars left over match an empty run: "ab*" accepts "ab".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

FILETIME ToFileTime(fs::file_time_type time)
{
    // 100-nanosecond intervals since 1601-01-01.
    const auto system = std::chrono::file_clock::to_sys(time);
    // The division turns nanoseconds into ticks and the constant moves the zero from 1970 to 1601:
    // one second past 1970 becomes 116444736010000000.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(system.time_since_epoch()).count() /
            100 +
        116444736000000000LL;
    const auto value = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// False means the entry cannot be reported, and callers then leave it out. Symbolic links are
// followed, so a link to a directory counts as a directory.
bool Fill(const fs::path& path, std::u16string_view name, WIN32_FIND_DATAW& data)
{
    // The longest accepted name has MAX_PATH - 1 units, so a zero from the memset remains as its
    // terminator.
    if (name.size() >= MAX_PATH)
        return false;
    std::memset(&data, 0, sizeof data);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec)
        return false;
    if (fs::is_directory(status))
        data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    else
    {
        data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        // If the size cannot be read, the entry is still reported with size 0. A 5 GiB file gives
        // high 1 and low 0x40000000.
        const auto size = fs::file_size(path, ec);
        if (!ec)
        {
            data.nFileSizeLow = static_cast<DWORD>(size);
            data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        }
    }
    // The write time is the one time available here, so it fills all three fields; on error they
    // stay zero.
    const auto written = fs::last_write_time(path, ec);
    if (!ec)
        data.ftLastWriteTime = data.ftCreationTime = data.ftLastAccessTime = ToFileTime(written);
    std::memcpy(data.cFileName, name.data(), name.size() * sizeof(char16_t));
    return true;
}
} // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data)
{
    if (pattern == nullptr || data == nullptr)
    {
        t_lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    try
    {
        std::u16string text(pattern);
        std::replace(text.begin(), text.end(), u'\\', u'/');
        const std::size_t slash = text.rfind(u'/');
        const std::u16string folderText =
            slash == std::u16string::npos ? u"." : text.substr(0, slash == 0 ? 1 : slash);
        std::u16string leaf = slash == std::u16string::npos ? text : text.substr(slash + 1);
        // Matches would demand a dot in the name, while this Win32 pattern means every name.
        if (leaf == u"*.*")
            leaf.assign(1, u'*');
        const fs::path folder(rovadel::crt::Utf16ToUtf8(folderText));

        auto search = std::make_unique<Search>();
        WIN32_FIND_DATAW entry;
        // Without wildcards the one path is looked up directly and reported under the caller's
        // spelling. An empty leaf, as in "dir/", finds nothing.
        if (leaf.find_first_of(u"*?") == std::u16string::npos)
        {
            if (!leaf.empty() && Fill(folder / rovadel::crt::Utf16ToUtf8(leaf), leaf, entry))
                search->entries.push_back(entry);
        }
        else
        {
            std::error_code ec;
            fs::directory_iterator it(folder, ec);
            if (ec)
            {
                t_lastError = ERROR_PATH_NOT_FOUND;
                return INVALID_HANDLE_VALUE;
            }
            // directory_iterator skips these two names, so they are added by hand, ahead of the
            // sorted ones.
            for (const char16_t* dots : {u".", u".."})
                if (Matches(leaf, dots) &&
                    Fill(folder / rovadel::crt::Utf16ToUtf8(dots), dots, entry))
                    search->entries.push_back(entry);
            std::vector<std::pair<std::u16string, fs::path>> found;
            for (; it != fs::directory_iterator(); it.increment(ec))
            {
                if (ec)
                    break;
                const std::u16string name =
                    rovadel::crt::Utf8ToUtf16(it->path().filename().string());
                if (Matches(leaf, name))
                    found.emplace_back(name, it->path());
            }
            // Directory order is arbitrary; sorted names make every run alike.
            std::sort(found.begin(), found.end());
            for (const auto& [name, path] : found)
                if (Fill(path, name, entry))
                    search->entries.push_back(entry);
        }
        if (search->entries.empty())
        {
            t_lastError = ERROR_FILE_NOT_FOUND;
            return INVALID_HANDLE_VALUE;
        }
        *data = search->entries[0];
        search->next = 1;
        Searches& searches = OpenSearches();
        // The insert comes before release, so if it throws, the unique_ptr still frees the search.
        std::lock_guard lock(searches.mutex);
        searches.open.insert(search.get());
        return search.release();
    }
    catch (const std::bad_alloc&)
    {
        t_lastError = ERROR_NOT_ENOUGH_MEMORY;
        return INVALID_HANDLE_VALUE;
    }
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data)
{
    auto* search = static_cast<Search*>(handle);
    {
        Searches& searches = OpenSearches();
        std::lock_guard lock(searches.mutex);
        // Membership is tested before the pointer is used, which turns away null,
        // INVALID_HANDLE_VALUE and closed handles.
        if (data == nullptr || searches.open.count(search) == 0)
        {
            t_lastError = ERROR_INVALID_HANDLE;
            return FALSE;
        }
    }
    // The index stays at the end, so further calls give the same answer.
    if (search->next >= search->entries.size())
    {
        t_lastError = ERROR_NO_MORE_FILES;
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    auto* search = static_cast<Search*>(handle);
    {
        Searches& searches = OpenSearches();
        std::lock_guard lock(searches.mutex);
        // Erasing under the lock decides who owns the object: of two closes of one handle, a
        // single one gets to the delete.
        if (searches.open.erase(search) == 0)
        {
            t_lastError = ERROR_INVALID_HANDLE;
            return FALSE;
        }
    }
    delete search;
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    if (path == nullptr)
        return INVALID_FILE_ATTRIBUTES;
    std::error_code ec;
    const fs::file_status status = fs::status(rovadel::crt::NativePath(path), ec);
    if (ec || !fs::exists(status))
    {
        t_lastError = ERROR_FILE_NOT_FOUND;
        return INVALID_FILE_ATTRIBUTES;
    }
    return fs::is_directory(status) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetLastError() { return t_lastError; }

// The locale functions report their errors through this same variable.
void SetLastError(DWORD code) { t_lastError = code; }
