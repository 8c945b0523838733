// The registry store. The whole store is a small text file in the layout of a .reg export:
//
//   [HKEY_CURRENT_USER\Software\TOVU\Rovadel]
//   "RouteMDomainPrecision"="10000"
//   @="default value"
//
// Every call reads the file under an exclusive lock, and every change writes a new file and
// renames it into place, so processes that share the file see each other's values. A store that
// cannot be locked, or whose path is not a regular file (a FIFO, a device, a folder), fails the
// call: nothing is read or written unlocked, and nothing blocks on a special file.

#include "platform/win/Registry.h"

#include "platform/win/Crt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct HKEY__
{
    int hive;            // 0 classes root, 1 current user, 2 local machine
    std::u16string path; // backslash-separated names below the hive, empty for the hive itself
};

namespace
{
constexpr LONG ERROR_KEY_DELETED = 1018;

const char16_t* const kHiveNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER",
                                      u"HKEY_LOCAL_MACHINE"};

struct Key
{
    std::u16string name;
    std::vector<std::unique_ptr<Key>> children;
    std::vector<std::pair<std::u16string, std::u16string>> values;

    Key* Child(std::u16string_view childName)
    {
        for (auto& child : children)
            if (rovadel::crt::wcsicmp(std::u16string(childName).c_str(), child->name.c_str()) == 0)
                return child.get();
        return nullptr;
    }
    std::pair<std::u16string, std::u16string>* Value(std::u16string_view valueName)
    {
        const std::u16string wanted(valueName);
        for (auto& value : values)
            if (rovadel::crt::wcsicmp(wanted.c_str(), value.first.c_str()) == 0)
                return &value;
        return nullptr;
    }
};

struct Store
{
    Key hives[3];
};

struct Settings
{
    std::mutex mutex;
    std::string overridePath;
    std::set<HKEY> handles;
};

Settings& TheSettings()
{
    static Settings* settings = new Settings();
    return *settings;
}

std::string DefaultPath()
{
    if (const char* path = std::getenv("ROVADEL_REGISTRY"); path != nullptr && *path != 0)
        return path;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != 0)
        return std::string(config) + "/rovadel/registry";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0)
        return std::string(home) + "/.config/rovadel/registry";
    return "rovadel-registry";
}

std::vector<std::u16string> SplitPath(std::u16string_view path)
{
    std::vector<std::u16string> names;
    std::u16string current;
    for (char16_t c : path)
    {
        if (c == u'\\')
        {
            if (!current.empty())
                names.push_back(std::move(current));
            current.clear();
        }
        else
            current.push_back(c);
    }
    if (!current.empty())
        names.push_back(std::move(current));
    return names;
}

std::u16string JoinPath(const std::vector<std::u16string>& names)
{
    std::u16string path;
    for (const auto& name : names)
    {
        if (!path.empty())
            path.push_back(u'\\');
        path += name;
    }
    return path;
}

std::string Escape(std::u16string_view text)
{
    std::string out;
    for (char c : rovadel::crt::Utf16ToUtf8(text))
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// Reads a quoted, escaped text starting at line[at] == '"'; at ends after the closing quote.
bool Unquote(const std::string& line, std::size_t& at, std::u16string& out)
{
    if (at >= line.size() || line[at] != '"')
        return false;
    std::string raw;
    for (++at; at < line.size(); ++at)
    {
        char c = line[at];
        if (c == '"')
        {
            ++at;
            out = rovadel::crt::Utf8ToUtf16(raw);
            return true;
        }
        if (c == '\\' && at + 1 < line.size())
        {
            c = line[++at];
            raw.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
        }
        else
            raw.push_back(c);
    }
    return false;
}

void Parse(std::istream& in, Store& store)
{
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[')
        {
            current = nullptr;
            const std::size_t close = line.rfind(']');
            if (close == std::string::npos)
                continue;
            const auto names = SplitPath(rovadel::crt::Utf8ToUtf16(line.substr(1, close - 1)));
            if (names.empty())
                continue;
            for (int h = 0; h < 3; ++h)
                if (rovadel::crt::wcsicmp(names[0].c_str(), kHiveNames[h]) == 0)
                    current = &store.hives[h];
            for (std::size_t i = 1; current != nullptr && i < names.size(); ++i)
            {
                Key* child = current->Child(names[i]);
                if (child == nullptr)
                {
                    current->children.push_back(std::make_unique<Key>());
                    current->children.back()->name = names[i];
                    child = current->children.back().get();
                }
                current = child;
            }
            continue;
        }
        if (current == nullptr)
            continue;
        std::size_t at = 0;
        std::u16string name, value;
        if (line[0] == '@')
            at = 1;
        else if (!Unquote(line, at, name))
            continue;
        if (at >= line.size() || line[at] != '=')
            continue;
        ++at;
        if (!Unquote(line, at, value))
            continue;
        if (auto* existing = current->Value(name))
            existing->second = value;
        else
            current->values.emplace_back(name, value);
    }
}

void Write(std::ostream& out, const Key& key, const std::u16string& path)
{
    out << '[' << rovadel::crt::Utf16ToUtf8(path) << "]\n";
    for (const auto& [name, value] : key.values)
    {
        if (name.empty())
            out << '@';
        else
            out << '"' << Escape(name) << '"';
        out << "=\"" << Escape(value) << "\"\n";
    }
    out << '\n';
    for (const auto& child : key.children)
        Write(out, *child, path + u"\\" + child->name);
}

// A call on the store fails with this code (thrown inside a session, answered by Guarded).
struct StoreFailure
{
    LSTATUS code;
};

// An open file descriptor, closed with its holder (which also drops a lock taken on it).
class FileDescriptor
{
  public:
    explicit FileDescriptor(int fd = -1) noexcept : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const noexcept { return m_fd; }
    void Reset(int fd) noexcept
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

  private:
    int m_fd;
};

// Opens path without blocking (a FIFO would block an ordinary open) and keeps it only when it is
// a regular file: -1 with errno ENOENT when it does not exist, -1 with another errno otherwise.
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0)
        return -1;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// One locked session on the store file: loads it, and saves it when asked to. Fails with
// ERROR_CANTREAD (reading) or ERROR_CANTWRITE (writing) when the store cannot be locked or read.
class Session
{
  public:
    // A reading session of a store that does not exist yet touches nothing on disk.
    Session(std::string path, bool writing) : m_path(std::move(path))
    {
        const StoreFailure failure{writing ? ERROR_CANTWRITE : ERROR_CANTREAD};
        struct stat info
        {
        };
        if (::stat(m_path.c_str(), &info) == 0)
        {
            if (!S_ISREG(info.st_mode))
                throw failure;
        }
        else if (errno != ENOENT)
            throw failure;
        else if (!writing)
            return;
        std::error_code ec;
        const std::filesystem::path file(m_path);
        if (writing && file.has_parent_path())
            std::filesystem::create_directories(file.parent_path(), ec);
        const std::string lockPath = m_path + ".lock";
        m_lock.Reset(OpenRegularFile(lockPath, O_RDWR | O_CREAT, 0644));
        if (m_lock.Get() < 0 && !writing)
            m_lock.Reset(OpenRegularFile(lockPath, O_RDONLY));
        if (m_lock.Get() < 0)
            throw failure;
        while (::flock(m_lock.Get(), LOCK_EX) != 0)
            if (errno != EINTR)
                throw failure;
        const FileDescriptor in(OpenRegularFile(m_path, O_RDONLY));
        if (in.Get() < 0)
        {
            if (errno != ENOENT)
                throw failure;
            return;
        }
        std::string text;
        char buffer[8192];
        for (;;)
        {
            const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                throw failure;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        std::istringstream stream(text);
        Parse(stream, m_store);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Store& Data() { return m_store; }

    bool Save()
    {
        std::ostringstream out;
        out << "# Rovadel registry store\n\n";
        for (int h = 0; h < 3; ++h)
            Write(out, m_store.hives[h], kHiveNames[h]);
        const std::string text = out.str();
        const std::string temporary = m_path + ".tmp." + std::to_string(::getpid());
        ::unlink(temporary.c_str());
        bool written = false;
        {
            const FileDescriptor file(
                OpenRegularFile(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644));
            if (file.Get() < 0)
                return false;
            std::size_t done = 0;
            while (done < text.size())
            {
                const ssize_t n = ::write(file.Get(), text.data() + done, text.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            written = done == text.size();
        }
        if (!written || std::rename(temporary.c_str(), m_path.c_str()) != 0)
        {
            std::remove(temporary.c_str());
            return false;
        }
        return true;
    }

  private:
    std::string m_path;
    FileDescriptor m_lock;
    Store m_store;
};

// Whether a key or value name holds a control character, which the store's lines cannot carry.
bool HasControlCharacter(std::u16string_view name)
{
    return std::any_of(name.begin(), name.end(),
                       [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

// Whether key is one of the predefined hive handles (HKEY_CLASSES_ROOT and the others).
bool IsPredefined(HKEY key)
{
    const auto value = reinterpret_cast<std::uintptr_t>(key);
    return value >= 0x80000000u && value <= 0x80000002u;
}

// The hive and full path of a key handle plus a sub-path; false for a bad handle.
bool Resolve(HKEY key, LPCWSTR subPath, int& hive, std::vector<std::u16string>& names)
{
    if (IsPredefined(key))
    {
        hive = static_cast<int>(reinterpret_cast<std::uintptr_t>(key) - 0x80000000u);
        names.clear();
    }
    else
    {
        Settings& settings = TheSettings();
        std::lock_guard lock(settings.mutex);
        if (key == nullptr || settings.handles.count(key) == 0)
            return false;
        hive = key->hive;
        names = SplitPath(key->path);
    }
    if (subPath != nullptr)
        for (auto& name : SplitPath(subPath))
            names.push_back(std::move(name));
    return true;
}

Key* Find(Store& store, int hive, const std::vector<std::u16string>& names)
{
    Key* key = &store.hives[hive];
    for (const auto& name : names)
    {
        key = key->Child(name);
        if (key == nullptr)
            return nullptr;
    }
    return key;
}

LSTATUS NewHandle(int hive, std::u16string path, PHKEY result)
{
    auto* handle = new (std::nothrow) HKEY__{hive, std::move(path)};
    if (handle == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    settings.handles.insert(handle);
    *result = handle;
    return ERROR_SUCCESS;
}

template <class Body> LSTATUS Guarded(Body&& body)
{
    try
    {
        return body();
    }
    catch (const StoreFailure& failure)
    {
        return failure.code;
    }
    catch (const std::bad_alloc&)
    {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    catch (...)
    {
        return ERROR_CANTREAD;
    }
}

// Runs body(session, key) on the key an open handle names, in a session for writing or for
// reading; ERROR_INVALID_HANDLE for a handle that is not open, ERROR_KEY_DELETED when its key has
// gone since it was opened.
template <class Body> LSTATUS WithOpenKey(HKEY handle, bool write, Body&& body)
{
    return Guarded(
        [&]() -> LSTATUS
        {
            int hive = 0;
            std::vector<std::u16string> names;
            if (!Resolve(handle, nullptr, hive, names))
                return ERROR_INVALID_HANDLE;
            Session session(rovadel::win::RegistryFilePath(), write);
            Key* target = Find(session.Data(), hive, names);
            if (target == nullptr)
                return ERROR_KEY_DELETED;
            return body(session, *target);
        });
}
} // namespace

LSTATUS RegCreateKeyExW(HKEY parent,
                        LPCWSTR path,
                        DWORD,
                        LPWSTR,
                        DWORD,
                        REGSAM,
                        void*,
                        PHKEY result,
                        DWORD* disposition)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Guarded(
        [&]() -> LSTATUS
        {
            int hive = 0;
            std::vector<std::u16string> names;
            if (!Resolve(parent, nullptr, hive, names))
                return ERROR_INVALID_HANDLE;
            const std::size_t parentDepth = names.size();
            if (path != nullptr)
                for (auto& name : SplitPath(path))
                {
                    if (HasControlCharacter(name))
                        return ERROR_INVALID_PARAMETER;
                    names.push_back(std::move(name));
                }
            Session session(rovadel::win::RegistryFilePath(), true);
            Key* key = &session.Data().hives[hive];
            bool created = false;
            for (std::size_t i = 0; i < names.size(); ++i)
            {
                Key* child = key->Child(names[i]);
                if (child == nullptr)
                {
                    if (i < parentDepth)
                        return ERROR_KEY_DELETED;
                    key->children.push_back(std::make_unique<Key>());
                    key->children.back()->name = names[i];
                    child = key->children.back().get();
                    created = true;
                }
                names[i] = child->name;
                key = child;
            }
            if (created && !session.Save())
                return ERROR_CANTWRITE;
            if (disposition != nullptr)
                *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
            return NewHandle(hive, JoinPath(names), result);
        });
}

LSTATUS RegOpenKeyExW(HKEY parent, LPCWSTR path, DWORD, REGSAM, PHKEY result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Guarded(
        [&]() -> LSTATUS
        {
            int hive = 0;
            std::vector<std::u16string> names;
            if (!Resolve(parent, path, hive, names))
                return ERROR_INVALID_HANDLE;
            Session session(rovadel::win::RegistryFilePath(), false);
            if (Find(session.Data(), hive, names) == nullptr)
                return ERROR_FILE_NOT_FOUND;
            return NewHandle(hive, JoinPath(names), result);
        });
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD cbData)
{
    if (type != REG_SZ || (data == nullptr && cbData != 0) ||
        (name != nullptr && HasControlCharacter(name)))
        return ERROR_INVALID_PARAMETER;
    return WithOpenKey(key, true,
                       [&](Session& session, Key& target) -> LSTATUS
                       {
                           std::u16string text(cbData / sizeof(char16_t), u'\0');
                           if (cbData >= sizeof(char16_t))
                               std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
                           text.resize(
                               std::u16string_view(text.c_str()).size()); // up to the first NUL
                           const std::u16string valueName(name == nullptr ? u"" : name);
                           if (auto* existing = target.Value(valueName))
                               existing->second = text;
                           else
                               target.values.emplace_back(valueName, text);
                           return session.Save() ? ERROR_SUCCESS : ERROR_CANTWRITE;
                       });
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* cbData)
{
    if (data != nullptr && cbData == nullptr)
        return ERROR_INVALID_PARAMETER;
    return WithOpenKey(key, false,
                       [&](Session&, Key& target) -> LSTATUS
                       {
                           const auto* value = target.Value(name == nullptr ? u"" : name);
                           if (value == nullptr)
                               return ERROR_FILE_NOT_FOUND;
                           const auto bytes =
                               static_cast<DWORD>((value->second.size() + 1) * sizeof(char16_t));
                           if (type != nullptr)
                               *type = REG_SZ;
                           if (data == nullptr)
                           {
                               if (cbData != nullptr)
                                   *cbData = bytes;
                               return ERROR_SUCCESS;
                           }
                           if (*cbData < bytes)
                           {
                               *cbData = bytes;
                               return ERROR_MORE_DATA;
                           }
                           std::memcpy(data, value->second.c_str(), bytes);
                           *cbData = bytes;
                           return ERROR_SUCCESS;
                       });
}

LSTATUS RegEnumKeyExW(HKEY key,
                      DWORD index,
                      LPWSTR name,
                      DWORD* cchName,
                      DWORD*,
                      LPWSTR keyClass,
                      DWORD* cchClass,
                      FILETIME* lastWrite)
{
    if (name == nullptr || cchName == nullptr)
        return ERROR_INVALID_PARAMETER;
    return WithOpenKey(key, false,
                       [&](Session&, Key& target) -> LSTATUS
                       {
                           if (index >= target.children.size())
                               return ERROR_NO_MORE_ITEMS;
                           const std::u16string& childName = target.children[index]->name;
                           if (childName.size() + 1 > *cchName)
                               return ERROR_MORE_DATA;
                           std::memcpy(name, childName.c_str(),
                                       (childName.size() + 1) * sizeof(char16_t));
                           *cchName = static_cast<DWORD>(childName.size());
                           if (keyClass != nullptr && cchClass != nullptr && *cchClass > 0)
                           {
                               keyClass[0] = 0;
                               *cchClass = 0;
                           }
                           if (lastWrite != nullptr)
                               *lastWrite = FILETIME{0, 0};
                           return ERROR_SUCCESS;
                       });
}

LSTATUS RegDeleteKeyW(HKEY parent, LPCWSTR path)
{
    return Guarded(
        [&]() -> LSTATUS
        {
            int hive = 0;
            std::vector<std::u16string> names;
            if (!Resolve(parent, path, hive, names))
                return ERROR_INVALID_HANDLE;
            if (names.empty())
                return ERROR_ACCESS_DENIED; // a hive itself cannot go
            Session session(rovadel::win::RegistryFilePath(), true);
            const std::u16string last = names.back();
            names.pop_back();
            Key* owner = Find(session.Data(), hive, names);
            Key* target = owner == nullptr ? nullptr : owner->Child(last);
            if (target == nullptr)
                return ERROR_FILE_NOT_FOUND;
            if (!target->children.empty())
                return ERROR_ACCESS_DENIED;
            owner->children.erase(std::find_if(owner->children.begin(), owner->children.end(),
                                               [target](const auto& c)
                                               { return c.get() == target; }));
            return session.Save() ? ERROR_SUCCESS : ERROR_CANTWRITE;
        });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name)
{
    return WithOpenKey(key, true,
                       [&](Session& session, Key& target) -> LSTATUS
                       {
                           auto* value = target.Value(name == nullptr ? u"" : name);
                           if (value == nullptr)
                               return ERROR_FILE_NOT_FOUND;
                           target.values.erase(target.values.begin() +
                                               (value - target.values.data()));
                           return session.Save() ? ERROR_SUCCESS : ERROR_CANTWRITE;
                       });
}

LSTATUS RegCloseKey(HKEY key)
{
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    Settings& settings = TheSettings();
    {
        std::lock_guard lock(settings.mutex);
        if (key == nullptr || settings.handles.erase(key) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

namespace rovadel::win
{
std::string RegistryFilePath()
{
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    return settings.overridePath.empty() ? DefaultPath() : settings.overridePath;
}

void SetRegistryFilePath(const std::string& path)
{
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    settings.overridePath = path;
}
} // namespace rovadel::win
