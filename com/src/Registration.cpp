/*
 * Writes and removes the registry keys and category records through which COM finds the classes of
 * the object map. RegisterObjectMap and UnregisterObjectMap walk the map and stop at the first
 * failure, leaving the entries already handled as they are. Keys are created, opened and deleted
 * through CallMapped, which redirects paths under one software prefix to a key of the current
 * installation. Order matters: registering clears a class's old keys before writing new ones and
 * adds its categories last, while unregistering takes the categories out first.
 */
#include "Registration.h"

#include "com/ObjectMap.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComponentCategories.h"
#include "platform/com/Guid.h"
#include "platform/qm/SxS.h"
#include "platform/win/Crt.h"
#include "platform/win/Module.h"

#include <string>
#include <string_view>
#include <vector>

namespace rovadel::com
{
namespace
{
constexpr std::u16string_view kSxSPrefix = u"SOFTWARE\\TOVU";
// The longest sub-key name the tree deletion enumerates.
constexpr DWORD kMaxKeyName = MAX_PATH;
// The longest module path read; a path that fills it is refused rather than written cut.
constexpr DWORD kMaxModulePath = 32768;

// A key handle that closes itself.
class RegKey
{
  public:
    RegKey() = default;
    ~RegKey()
    {
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    // A copy would close the same handle twice.
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    // Does not close a key already held, so fill each RegKey at most once.
    HKEY* Put() { return &m_key; }
    HKEY Get() const { return m_key; }

  private:
    HKEY m_key = nullptr;
};

// Whether path begins with prefix (ignoring case) at a key boundary.
bool BeginsWithKey(std::u16string_view path, std::u16string_view prefix)
{
    if (path.size() < prefix.size())
        return false;
    // Copied because wcsicmp needs terminated strings and a view need not end in a NUL.
    const std::u16string head(path.substr(0, prefix.size()));
    const std::u16string wanted(prefix);
    // With the prefix "SOFTWARE\TOVU", "software\tovu\Key" matches, but "SOFTWARE\TOVUX" does not,
    // since the character after the prefix is neither the end nor a backslash.
    return crt::wcsicmp(head.c_str(), wanted.c_str()) == 0 &&
           (path.size() == prefix.size() || path[prefix.size()] == u'\\');
}

// Runs call(parent, mapped path), and again under HKEY_CURRENT_USER when it fails under
// HKEY_LOCAL_MACHINE for a rewritten path.
template <class Call> LSTATUS CallMapped(HKEY parent, const char16_t* path, Call&& call)
{
    std::u16string mapped;
    const bool rewritten = MapSxSRegistryPath(path, &mapped);
    LSTATUS status = call(parent, mapped.c_str());
    // Any error leads to the retry, not just denied access, so a key absent from the machine hive
    // is then sought in the user's. The second status replaces the first.
    if (status != ERROR_SUCCESS && parent == HKEY_LOCAL_MACHINE && rewritten)
        status = call(HKEY_CURRENT_USER, mapped.c_str());
    return status;
}

// Sets the default value (null name) or a named value of key to text, with its NUL.
LSTATUS SetText(HKEY key, const char16_t* name, std::u16string_view text)
{
    // The size is in bytes and counts the NUL: "abc" takes (3 + 1) * 2 = 8. The copy guarantees
    // that the NUL is there.
    const std::u16string value(text);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

// Creates path under parent and sets its default value to text.
bool CreateWithDefault(HKEY parent, const char16_t* path, std::u16string_view text)
{
    RegKey key;
    return CreateRegKeyMapped(parent, path, key.Put()) == ERROR_SUCCESS &&
           SetText(key.Get(), nullptr, text) == ERROR_SUCCESS;
}

// Null stands for a model outside these three; RegisterClassKey then writes no key and answers
// SELFREG_E_CLASS.
const char16_t* ThreadingModelName(std::uint32_t model)
{
    switch (model)
    {
    case kThreadingApartment:
        return u"Apartment";
    case kThreadingFree:
        return u"Free";
    case kThreadingBoth:
        return u"Both";
    default:
        return nullptr;
    }
}

// A category call on a new component categories manager, released after the call.
template <class Call> HRESULT WithCategoriesManager(Call&& call)
{
    ComPtr<ICatRegister> manager;
    HRESULT hr = QmCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL,
                                  IidOf<ICatRegister>(), manager.PutVoid());
    // Success without a pointer is turned into a failure, so the dereference below always has an
    // object.
    if (SUCCEEDED(hr) && !manager)
        hr = E_NOINTERFACE;
    return FAILED(hr) ? hr : call(*manager);
}

// Records that the entry's class implements each category of its entry, in entry order, or takes
// the records out; the first failure is answered.
HRESULT ChangeEntryCategories(const ObjectMapEntry& entry, bool add)
{
    // Each category gets its own manager. When one fails, the changes made for earlier categories
    // stay.
    for (const GUID* category : entry.categories)
    {
        if (category == nullptr)
            continue;
        const HRESULT hr = WithCategoriesManager(
            [&](ICatRegister& manager)
            {
                return add ? manager.RegisterClassImplCategories(*entry.clsid, 1, category)
                           : manager.UnRegisterClassImplCategories(*entry.clsid, 1, category);
            });
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// The module's own file path; empty when it cannot be had whole.
std::u16string ModulePath()
{
    // Looking up the address of a function in this code finds the module that contains it, not the
    // program that loaded it.
    const HMODULE module = win::ModuleOfAddress(reinterpret_cast<const void*>(&RegisterObjectMap));
    if (module == nullptr)
        return {};
    // The sizes run 260, 520, 1040 and so on up to 16640; the next, 33280, passes the limit and
    // the result is empty.
    for (DWORD size = MAX_PATH; size <= kMaxModulePath; size *= 2)
    {
        std::vector<char16_t> buffer(size);
        const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
        if (length == 0)
            return {};
        // GetModuleFileNameW answers the full buffer size when it cuts a path, so only a shorter
        // length is accepted; size - 1 is retried as well.
        if (length < size - 1)
            return std::u16string(buffer.data(), length);
    }
    return {};
}
} // namespace

// Answers true only when the path was rewritten. If Product and Version join to "P1",
// "SOFTWARE\TOVU\Key" becomes "SOFTWARE\TOVU\P1\Key"; a leading backslash is kept.
bool MapSxSRegistryPath(const char16_t* path, std::u16string* mapped)
{
    mapped->clear();
    if (path == nullptr)
        return false;
    const std::u16string_view whole(path);
    const std::u16string prefix =
        (!whole.empty() && whole.front() == u'\\' ? u"\\" : u"") + std::u16string(kSxSPrefix);
    // Set before the checks, because CallMapped uses mapped even when the answer is false.
    mapped->assign(whole);
    if (!BeginsWithKey(whole, prefix))
        return false;
    const qm::SxSInstallation installation = qm::TOVUSxS::GetCurrentInstallation();
    const std::u16string keyName = installation.Product + installation.Version;
    if (keyName.empty())
        return false;
    const std::u16string mappedPrefix =
        std::u16string(whole.substr(0, prefix.size())) + u"\\" + keyName;
    // A path that already names the installation stays as it is, so mapping twice does not insert
    // the key name twice.
    if (BeginsWithKey(whole, mappedPrefix))
        return false;
    *mapped = mappedPrefix + std::u16string(whole.substr(prefix.size()));
    return true;
}

LSTATUS CreateRegKeyMapped(HKEY parent, const char16_t* path, HKEY* key)
{
    return CallMapped(parent, path,
                      [&](HKEY root, const char16_t* mapped)
                      {
                          // RegCreateKeyExW takes the class as a non-const pointer, hence a local
                          // array instead of a literal. A key that already exists is opened with
                          // its values kept.
                          char16_t keyClass[] = u"";
                          return RegCreateKeyExW(root, mapped, 0, keyClass, 0, KEY_READ | KEY_WRITE,
                                                 nullptr, key, nullptr);
                      });
}

LSTATUS OpenRegKeyMapped(HKEY parent, const char16_t* path, HKEY* key)
{
    return CallMapped(parent, path,
                      [&](HKEY root, const char16_t* mapped)
                      { return RegOpenKeyExW(root, mapped, 0, KEY_ALL_ACCESS, key); });
}

LSTATUS DeleteRegKeyTree(HKEY parent, const char16_t* path)
{
    {
        // This scope closes the handle before the key itself is deleted below.
        RegKey key;
        const LSTATUS opened = OpenRegKeyMapped(parent, path, key.Put());
        if (opened != ERROR_SUCCESS)
            return opened;
        // Always the first sub-key: each one deleted moves the next one up.
        for (;;)
        {
            char16_t name[kMaxKeyName + 1];
            // Reset on each pass, because RegEnumKeyExW overwrites it with the length of the name
            // it read.
            DWORD length = kMaxKeyName + 1;
            // A sub-key that cannot be deleted must end the loop, or index 0 would return it
            // forever. The failure still shows: RegDeleteKeyW refuses a key that has sub-keys.
            if (RegEnumKeyExW(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                    ERROR_SUCCESS ||
                DeleteRegKeyTree(key.Get(), name) != ERROR_SUCCESS)
                break;
        }
    }
    return CallMapped(parent, path,
                      [](HKEY root, const char16_t* mapped)
                      { return RegDeleteKeyW(root, mapped); });
}

// Takes the class part from name and the prefix from the ProgID registered for clsid. With name
// "New.B" and registered "Old.B.1", it deletes the CLSID tree, then "Old.B" and "Old.B.1". A name
// without a dot is used whole.
bool RemoveProgIDKeys(const char16_t* name, REFCLSID clsid)
{
    const std::u16string_view whole(name != nullptr ? name : u"");
    const std::size_t dot = whole.find(u'.');
    const std::u16string_view part =
        dot == std::u16string_view::npos ? whole : whole.substr(dot + 1);
    // ProgIDFromCLSID allocates this string, so it is copied and then freed with CoTaskMemFree.
    LPOLESTR registered = nullptr;
    if (FAILED(ProgIDFromCLSID(clsid, &registered)))
        return true; // nothing is registered
    const std::u16string progId(registered);
    CoTaskMemFree(registered);
    const std::size_t end = progId.find(u'.');
    if (end == std::u16string::npos)
        return true;
    const std::u16string prefix = progId.substr(0, end);
    // A key already missing is no failure: this process knows its classes' ProgIDs whether the
    // store holds them or not.
    auto gone = [](LSTATUS status)
    { return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND; };
    {
        RegKey classes;
        const LSTATUS opened = OpenRegKeyMapped(HKEY_CLASSES_ROOT, u"CLSID", classes.Put());
        if (!gone(opened))
            return false;
        if (opened == ERROR_SUCCESS &&
            !gone(DeleteRegKeyTree(classes.Get(), GuidToText(clsid).c_str())))
            return false;
    }
    const std::u16string versionIndependent = prefix + u"." + std::u16string(part);
    // Kept in a variable so that the versioned key is tried even when this deletion fails.
    const bool first = gone(DeleteRegKeyTree(HKEY_CLASSES_ROOT, versionIndependent.c_str()));
    return gone(DeleteRegKeyTree(HKEY_CLASSES_ROOT, (versionIndependent + u".1").c_str())) && first;
}

HRESULT RegisterClassKey(const ObjectMapEntry& entry, const std::u16string& modulePath)
{
    const std::u16string progId = VersionIndependentProgId(entry.className);
    // Clears leftovers of an earlier registration. The result is not needed, since the writes
    // below open or create each key and overwrite its values.
    RemoveProgIDKeys(progId.c_str(), *entry.clsid);
    const char16_t* threadingModel = ThreadingModelName(entry.threadingModel);
    const std::u16string classKey = u"CLSID\\" + GuidToText(*entry.clsid);
    RegKey key;
    RegKey server;
    // The chain stops at the first failure and keys written by then remain. The server key is
    // created under the class key, so the order cannot change.
    const bool written =
        threadingModel != nullptr &&
        CreateRegKeyMapped(HKEY_CLASSES_ROOT, classKey.c_str(), key.Put()) == ERROR_SUCCESS &&
        SetText(key.Get(), nullptr, progId) == ERROR_SUCCESS &&
        CreateRegKeyMapped(key.Get(), u"InprocServer32", server.Put()) == ERROR_SUCCESS &&
        SetText(server.Get(), nullptr, modulePath) == ERROR_SUCCESS &&
        SetText(server.Get(), u"ThreadingModel", threadingModel) == ERROR_SUCCESS;
    return written ? S_OK : SELFREG_E_CLASS;
}

HRESULT RegisterProgIDs(const ObjectMapEntry& entry, const std::u16string& modulePath)
{
    // Has to run first: it deletes the class's old ProgID keys, and later it would delete those
    // written below.
    if (FAILED(RegisterClassKey(entry, modulePath)))
        return SELFREG_E_CLASS;
    const std::u16string progId = VersionIndependentProgId(entry.className);
    const std::u16string versioned = VersionedProgId(entry.className);
    const std::u16string clsid = GuidToText(*entry.clsid);
    const std::u16string classKey = u"CLSID\\" + clsid;
    // For "A.B" and "A.B.1", both names lead to the CLSID, and "A.B\CurVer" leads from the
    // unversioned name to the versioned one.
    bool written =
        CreateWithDefault(HKEY_CLASSES_ROOT, progId.c_str(), progId) &&
        CreateWithDefault(HKEY_CLASSES_ROOT, (progId + u"\\CLSID").c_str(), clsid) &&
        CreateWithDefault(HKEY_CLASSES_ROOT, (progId + u"\\CurVer").c_str(), versioned) &&
        CreateWithDefault(HKEY_CLASSES_ROOT, versioned.c_str(), progId) &&
        CreateWithDefault(HKEY_CLASSES_ROOT, (versioned + u"\\CLSID").c_str(), clsid);
    if (written)
    {
        // Opens the class key that RegisterClassKey just made, so its InprocServer32 sub-key stays
        // in place.
        RegKey key;
        written =
            CreateRegKeyMapped(HKEY_CLASSES_ROOT, classKey.c_str(), key.Put()) == ERROR_SUCCESS &&
            CreateWithDefault(key.Get(), u"VersionIndependentProgID", progId) &&
            CreateWithDefault(key.Get(), u"ProgID", versioned) &&
            CreateWithDefault(key.Get(), u"TypeLib", kTypeLibId);
    }
    if (!written)
        return SELFREG_E_CLASS;
    const HRESULT hr = WithCategoriesManager(
        [&](ICatRegister& manager)
        { return manager.RegisterClassImplCategories(*entry.clsid, 1, &CATID_Programmable); });
    return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}

HRESULT RegisterObjectMap() noexcept
{
    return RunAtBoundary(
        [&]
        {
            const auto map = ObjectMap();
            if (map.empty() || map.front().className == nullptr)
                return S_OK;
            // Found before any key is touched, so a failure here leaves the registry unchanged.
            const std::u16string modulePath = ModulePath();
            if (modulePath.empty())
                return SELFREG_E_CLASS;
            for (const ObjectMapEntry& entry : map)
            {
                if (entry.categoryEntry != 0)
                    continue;
                const HRESULT hr = RegisterProgIDs(entry, modulePath);
                if (FAILED(hr))
                    return hr;
                // Comes after the keys, because RegisterClassKey deletes the whole CLSID tree,
                // where category records are kept.
                if (FAILED(ChangeEntryCategories(entry, true)))
                    return E_FAIL;
            }
            return S_OK;
        });
}

HRESULT UnregisterObjectMap() noexcept
{
    return RunAtBoundary(
        [&]
        {
            const auto map = ObjectMap();
            if (map.empty() || map.front().className == nullptr)
                return S_OK;
            for (const ObjectMapEntry& entry : map)
            {
                if (entry.categoryEntry != 0)
                    continue;
                // Comes before the deletion, since the category records sit under the CLSID key
                // that RemoveProgIDKeys removes.
                if (FAILED(ChangeEntryCategories(entry, false)))
                    return E_FAIL;
                if (!RemoveProgIDKeys(entry.className, *entry.clsid))
                    return SELFREG_E_CLASS;
            }
            return S_OK;
        });
}
} // namespace rovadel::com
