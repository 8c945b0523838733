// The component categories manager over the registry store.

#include "platform/com/ComponentCategories.h"

#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Counted.h"
#include "platform/win/Registry.h"

#include <string>

namespace
{
constexpr char16_t kImplemented[] = u"Implemented Categories";
constexpr char16_t kRequired[] = u"Required Categories";

// A key handle that closes itself.
class Key
{
  public:
    Key() = default;
    ~Key()
    {
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    // A copy would close the same handle a second time.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // For a key still empty: a handle already held would be overwritten without being closed.
    HKEY* Put() { return &m_key; }
    HKEY Get() const { return m_key; }

  private:
    HKEY m_key = nullptr;
};

// Wraps a Win32 code as an HRESULT: ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT FromStatus(LSTATUS status)
{
    return status == ERROR_SUCCESS ? S_OK
                                   : MakeHResult(0x80070000u | static_cast<std::uint32_t>(status));
}

std::u16string ClassKey(REFCLSID clsid, const char16_t* list)
{
    return u"CLSID\\" + rovadel::com::GuidToText(clsid) + u"\\" + list;
}

// Each category is an empty key below the class's list key; its presence is the whole record.
// Creating a key that exists opens it, so adding twice succeeds. On failure the categories added
// before it stay. A null array is accepted when count is 0.
HRESULT AddCategories(REFCLSID clsid, const char16_t* list, ULONG count, const CATID* categories)
{
    if (count != 0 && categories == nullptr)
        return E_POINTER;
    const std::u16string parent = ClassKey(clsid, list);
    for (ULONG i = 0; i < count; ++i)
    {
        Key key;
        const std::u16string path = parent + u"\\" + rovadel::com::GuidToText(categories[i]);
        const LSTATUS status =
            RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_READ | KEY_WRITE, nullptr, key.Put(), nullptr);
        if (status != ERROR_SUCCESS)
            return FromStatus(status);
    }
    return S_OK;
}

// A category that is already gone counts as removed, so a repeated call succeeds. Another error
// stops the loop and leaves the later categories in place.
HRESULT RemoveCategories(REFCLSID clsid, const char16_t* list, ULONG count, const CATID* categories)
{
    if (count != 0 && categories == nullptr)
        return E_POINTER;
    const std::u16string parent = ClassKey(clsid, list);
    for (ULONG i = 0; i < count; ++i)
    {
        const std::u16string path = parent + u"\\" + rovadel::com::GuidToText(categories[i]);
        const LSTATUS status = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return FromStatus(status);
    }
    // The list key goes with its last category.
    Key key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, parent.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS)
    {
        // Room for a GUID in braces, 38 units and its NUL. A longer name would give
        // ERROR_MORE_DATA, which also counts as not empty.
        char16_t name[64];
        DWORD length = 64;
        // Asks for the subkey at index 0; only ERROR_NO_MORE_ITEMS proves that there is none. On
        // other errors the list key is kept.
        const bool empty = RegEnumKeyExW(key.Get(), 0, name, &length, nullptr, nullptr, nullptr,
                                         nullptr) == ERROR_NO_MORE_ITEMS;
        // The result is ignored: a list key left behind names no category, and the categories
        // asked for are already gone.
        if (empty)
            RegDeleteKeyW(HKEY_CLASSES_ROOT, parent.c_str());
    }
    return S_OK;
}

class CategoriesManager final : public rovadel::com::Counted<ICatRegister>
{
  public:
    // Writes one key per category, with the description stored in a value named after the locale.
    // Registering the same category for another locale adds a value beside the first. Entries
    // written before a failure stay.
    HRESULT RegisterCategories(ULONG count, const CATEGORYINFO* categories) override
    {
        if (count != 0 && categories == nullptr)
            return E_POINTER;
        return rovadel::com::RunAtBoundary(
            [&]
            {
                for (ULONG i = 0; i < count; ++i)
                {
                    const CATEGORYINFO& info = categories[i];
                    Key key;
                    const std::u16string path =
                        u"Component Categories\\" + rovadel::com::GuidToText(info.catid);
                    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                                                     REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                                     nullptr, key.Put(), nullptr);
                    if (status != ERROR_SUCCESS)
                        return FromStatus(status);
                    // Holds the at most 8 hex digits of a 32-bit locale id and the NUL.
                    char16_t name[16];
                    static constexpr char16_t kHex[] = u"0123456789abcdef";
                    int at = 0;
                    // Writes the locale id in hex without leading zeros. For 0x0409 the digits
                    // down to shift 12 are skipped, 4 is written at shift 8, 0 is kept because at
                    // is now 1, and 9 follows: "409". The test for shift 0 makes locale 0 come out
                    // as "0" and not as an empty name.
                    for (int shift = 28; shift >= 0; shift -= 4)
                        if (const unsigned digit = (info.lcid >> shift) & 0xF;
                            digit != 0 || at != 0 || shift == 0)
                            name[at++] = kHex[digit];
                    name[at] = u'\0';
                    std::size_t length = 0;
                    // Stops after 127 units, so a description without a terminator is cut there.
                    while (length < 127 && info.szDescription[length] != u'\0')
                        ++length;
                    const std::u16string description(info.szDescription, length);
                    // The size is in bytes and includes the NUL: five units of text give (5 + 1) *
                    // 2 = 12.
                    status = RegSetValueExW(key.Get(), name, 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(description.c_str()),
                                            static_cast<DWORD>((length + 1) * sizeof(char16_t)));
                    if (status != ERROR_SUCCESS)
                        return FromStatus(status);
                }
                return S_OK;
            });
    }

    // Deletes the category's own key only; the lists kept under the classes are not touched. A key
    // that does not exist is no error.
    HRESULT UnRegisterCategories(ULONG count, const CATID* categories) override
    {
        if (count != 0 && categories == nullptr)
            return E_POINTER;
        return rovadel::com::RunAtBoundary(
            [&]
            {
                for (ULONG i = 0; i < count; ++i)
                {
                    const std::u16string path =
                        u"Component Categories\\" + rovadel::com::GuidToText(categories[i]);
                    const LSTATUS status = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
                    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
                        return FromStatus(status);
                }
                return S_OK;
            });
    }

    // This and the three methods below differ only in the list key they pass and in adding or
    // removing.
    HRESULT
    RegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* categories) override
    {
        return rovadel::com::RunAtBoundary(
            [&] { return AddCategories(clsid, kImplemented, count, categories); });
    }
    HRESULT
    UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* categories) override
    {
        return rovadel::com::RunAtBoundary(
            [&] { return RemoveCategories(clsid, kImplemented, count, categories); });
    }
    HRESULT
    RegisterClassReqCategories(REFCLSID clsid, ULONG count, const CATID* categories) override
    {
        return rovadel::com::RunAtBoundary(
            [&] { return AddCategories(clsid, kRequired, count, categories); });
    }
    HRESULT
    UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, const CATID* categories) override
    {
        return rovadel::com::RunAtBoundary(
            [&] { return RemoveCategories(clsid, kRequired, count, categories); });
    }

  private:
    ~CategoriesManager() override = default;
};

// The creation routine handed to RegisterClassCreator. A std::bad_alloc from new is turned into
// E_OUTOFMEMORY by CreatorFactory::CreateInstance.
HRESULT CreateManager(IUnknown* outer, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    ComPtr<ICatRegister> manager(new CategoriesManager());
    return manager->QueryInterface(riid, ppv);
}

// Registering fails only when memory runs out; RegisterComponentCategoriesManager tries again.
__attribute__((constructor)) void OnLoad()
{
    // Works this early because the class registry is built on first use. The result is dropped, as
    // there is no caller to tell.
    static_cast<void>(rovadel::com::RegisterComponentCategoriesManager());
}
} // namespace

namespace rovadel::com
{
// Looks in the implemented list only, not the required one. Any failure, from a missing key to
// lack of memory, answers false.
bool IsClassOfCategory(REFCLSID clsid, REFCATID category)
{
    try
    {
        const std::u16string path = ClassKey(clsid, kImplemented) + u"\\" + GuidToText(category);
        Key key;
        return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) ==
               ERROR_SUCCESS;
    }
    catch (...)
    {
        return false;
    }
}

HRESULT RegisterComponentCategoriesManager()
{
    // Makes repeated calls harmless, and leaves a factory that someone else registered for this
    // class in place.
    if (IsClassRegistered(CLSID_StdComponentCategoriesMgr))
        return S_OK;
    return RegisterClassCreator(CLSID_StdComponentCategoriesMgr, u"StdComponentCategoriesMgr",
                                CreateManager);
}
} // namespace rovadel::com
