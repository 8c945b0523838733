// Self-registration into a registry store in a temporary folder: the keys and values of every
// class, the component categories, registering twice, removal, the failures that stop it, and the
// side-by-side mapping of registry paths.

#include "Registration.h"

#include "com/ClassIds.h"
#include "com/Module.h"
#include "com/ObjectMap.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentCategories.h"
#include "platform/com/Counted.h"
#include "platform/qm/RegString.h"
#include "platform/qm/SxS.h"
#include "platform/win/Registry.h"
#include "support/platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace rovadel::com;

namespace
{
// Registers and removes the module's classes against a registry file of the test's own, then reads
// the keys back through small helpers that turn a missing key into a comparable value. The fixture
// attaches the module and selects the file before each test. A recording categories manager can be
// put in front of the real one, to log the category calls in order or to make one category fail.
// The store path, the current installation and the registered classes are process-wide state, so
// whatever a test changes has to be put back for the next.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The default value (empty name) or a named value of a key of HKEY_CLASSES_ROOT; "<none>" when
// the key or value does not exist.
std::u16string Value(const std::u16string& path, const std::u16string& name = u"")
{
    // The fallback text keeps a missing value apart from one that exists and is empty.
    return qm::GetRegString(HKEY_CLASSES_ROOT, path, name, u"<none>");
}

bool KeyExists(HKEY hive, const std::u16string& path)
{
    HKEY key = nullptr;
    // Opens the path exactly as given, without the side-by-side mapping, so the mapping tests can
    // see which of two paths really exists.
    const bool exists = RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    // The handle is valid only after a successful open, and then it has to be closed.
    if (exists)
        RegCloseKey(key);
    return exists;
}

// The component categories manager's calls as they reach it, passed on to the real manager;
// failAt makes the category calls for one category fail instead.
class RecordingCategories final : public Counted<ICatRegister>
{
  public:
    struct Call
    {
        // True for a registration, false for a removal.
        bool add;
        // The CLSID and the category are stored by value, since the references passed to the call
        // need not last beyond it.
        CLSID clsid;
        CATID category;
    };

    // The list is taken by reference and belongs to ScopedRecordingCategories, so it must outlive
    // the recorder. Each recorder made by that scope adds to the same list.
    RecordingCategories(std::vector<Call>& calls, ComPtr<ICatRegister> real, const CATID* failAt)
        : m_calls(calls), m_real(std::move(real)), m_failAt(failAt)
    {
    }

    HRESULT RegisterCategories(ULONG count, const CATEGORYINFO* categories) override
    {
        // Calls that define categories, and those for required categories, are passed on without
        // being logged, so the call counts in the tests cover implemented categories only.
        return m_real->RegisterCategories(count, categories);
    }
    HRESULT UnRegisterCategories(ULONG count, const CATID* categories) override
    {
        return m_real->UnRegisterCategories(count, categories);
    }
    HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* ids) override
    {
        return Record(true, clsid, count, ids);
    }
    HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* ids) override
    {
        return Record(false, clsid, count, ids);
    }
    HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, const CATID* ids) override
    {
        return m_real->RegisterClassReqCategories(clsid, count, ids);
    }
    HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, const CATID* ids) override
    {
        return m_real->UnRegisterClassReqCategories(clsid, count, ids);
    }

  private:
    // Private, so that code outside cannot put a recorder on the stack or delete it directly; its
    // lifetime is left to reference counting.
    ~RecordingCategories() override = default;

    // Logs each id of the batch, then passes the whole batch to the real manager in one call. If
    // the failing category is among the ids, it returns at once and nothing of the batch reaches
    // the real manager, not even the ids before it.
    HRESULT Record(bool add, REFCLSID clsid, ULONG count, const CATID* ids)
    {
        for (ULONG i = 0; i < count; ++i)
        {
            // Logged before the failure check, so a refused call is in the list too; the failure
            // test counts on seeing exactly that one call.
            m_calls.push_back({add, clsid, ids[i]});
            if (m_failAt != nullptr && ids[i] == *m_failAt)
                return E_ACCESSDENIED;
        }
        return add ? m_real->RegisterClassImplCategories(clsid, count, ids)
                   : m_real->UnRegisterClassImplCategories(clsid, count, ids);
    }

    std::vector<Call>& m_calls;
    ComPtr<ICatRegister> m_real;
    // Not owned; the pointed-to category must outlive the recorder. The comparison is by value,
    // and null lets every call through.
    const CATID* m_failAt;
};

// The recording manager in place of the real one while it lives.
class ScopedRecordingCategories
{
  public:
    explicit ScopedRecordingCategories(const CATID* failAt = nullptr)
    {
        ComPtr<ICatRegister> real;
        // The real manager has to be fetched before the registration below takes over its CLSID.
        // Afterwards the same request would produce a recorder.
        EXPECT_EQ(QmCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL,
                                   IidOf<ICatRegister>(), real.PutVoid()),
                  S_OK);
        // The creator captures this, to reach the list, and a reference to the real manager, which
        // keeps that one alive while it is replaced. It must therefore be unregistered before this
        // object goes.
        EXPECT_EQ(RegisterClassCreator(CLSID_StdComponentCategoriesMgr, u"Test.Categories",
                                       [this, real, failAt](IUnknown*, REFIID riid, void** ppv)
                                       {
                                           ComPtr<ICatRegister> manager(
                                               new RecordingCategories(calls, real, failAt));
                                           // QueryInterface gives the caller a reference of its
                                           // own, so the local pointer can let go on return.
                                           return manager->QueryInterface(riid, ppv);
                                       }),
                  S_OK);
    }
    ~ScopedRecordingCategories()
    {
        // Takes out the creator that points at this object, and only then registers the normal
        // manager under the same CLSID.
        UnregisterClass(CLSID_StdComponentCategoriesMgr);
        RegisterComponentCategoriesManager();
    }
    // The registered creator holds this object's address, so a copy would have a list that is
    // never filled, and its destructor would end the recording early.
    ScopedRecordingCategories(const ScopedRecordingCategories&) = delete;
    ScopedRecordingCategories& operator=(const ScopedRecordingCategories&) = delete;

    std::vector<RecordingCategories::Call> calls;
};

// A registry store of its own in a temporary folder for each test, the module attached.
class RegistrationTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(AttachModule(), S_OK);
        m_store = (m_folder.Path() / "registry.reg").string();
        // Selected before the test body runs, so nothing a test registers goes to another store.
        rovadel::win::SetRegistryFilePath(m_store);
    }
    void TearDown() override
    {
        // These two settings outlive the fixture object. They are reset while m_folder still
        // exists, so the next test starts without this one's file or installation.
        rovadel::win::SetRegistryFilePath("");
        qm::TOVUSxS::SetCurrentInstallation({});
    }

    std::string StoreText() const
    {
        // Binary mode keeps the bytes as they are, since the texts of two registrations are
        // compared exactly.
        std::ifstream in(m_store, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    rovadel::test::TempFolder m_folder;
    std::string m_store;
};

// Index 7 is RVStreetDirectionsAgent, an order that the object map test pins down.
const ObjectMapEntry& AgentEntry() { return ObjectMap()[7]; }
} // namespace

TEST_F(RegistrationTest, EveryClassGetsItsClassAndProgIdKeys)
{
    ASSERT_EQ(RegisterObjectMap(), S_OK);
    for (const ObjectMapEntry& entry : ObjectMap())
    {
        const std::u16string name(entry.className);
        SCOPED_TRACE(Narrow(name));
        const std::u16string clsid = GuidToText(*entry.clsid);
        const std::u16string classKey = u"CLSID\\" + clsid;
        const std::u16string progId = u"tovuRovadel." + name;
        const std::u16string versioned = progId + u".1";
        EXPECT_EQ(Value(classKey), progId);
        // On Linux /proc/self/exe is a link to the running program, and the module is part of that
        // program here. Comparing file identity and not text makes the link and the stored path
        // match.
        EXPECT_TRUE(std::filesystem::equivalent(Narrow(Value(classKey + u"\\InprocServer32")),
                                                "/proc/self/exe"))
            << "the module's own path";
        EXPECT_EQ(Value(classKey + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
        EXPECT_EQ(Value(classKey + u"\\VersionIndependentProgID"), progId);
        EXPECT_EQ(Value(classKey + u"\\ProgID"), versioned);
        EXPECT_EQ(Value(classKey + u"\\TypeLib"), u"{9B4F73F7-90C0-11D5-A6C3-0008C7DF88AB}");
        EXPECT_EQ(Value(progId), progId);
        EXPECT_EQ(Value(progId + u"\\CLSID"), clsid);
        // CurVer leads from the version-independent ProgID to the versioned one, for example from
        // tovuRovadel.RVStreetDirections to tovuRovadel.RVStreetDirections.1.
        EXPECT_EQ(Value(progId + u"\\CurVer"), versioned);
        EXPECT_EQ(Value(versioned), progId);
        EXPECT_EQ(Value(versioned + u"\\CLSID"), clsid);
        EXPECT_TRUE(IsClassOfCategory(*entry.clsid, CATID_Programmable));
        // Only these two classes may be in the agents' category, so the check below also fails if
        // any other class gets into it.
        const bool agent = *entry.clsid == CLSID_RVStreetDirectionsAgent ||
                           *entry.clsid == CLSID_RVCompactStreetDirectionsAgent;
        EXPECT_EQ(IsClassOfCategory(*entry.clsid, CATID_RVDirectionsAgents), agent);
    }
    // The threading model is stored with its terminating NUL: 10 units, 20 bytes.
    HKEY key = nullptr;
    // The raw calls are used here because the length in bytes matters, which the text helper does
    // not show.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT,
                            u"CLSID\\{C21BC9A1-B784-48F1-8FE7-DF7F12F77D72}\\InprocServer32", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    // A null data pointer asks for the type and the size only.
    EXPECT_EQ(RegQueryValueExW(key, u"ThreadingModel", nullptr, &type, nullptr, &bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, 20u);
}

TEST_F(RegistrationTest, RegisteringTwiceGivesTheSameKeys)
{
    ASSERT_EQ(RegisterObjectMap(), S_OK);
    const std::string first = StoreText();
    // Two empty texts would also compare equal, so an unwritten store must not get as far as the
    // comparison.
    ASSERT_FALSE(first.empty());
    // What an older registration left under the class and ProgID keys goes with them.
    const std::u16string classKey = u"CLSID\\" + GuidToText(*AgentEntry().clsid);
    // Two levels deep, so the final comparison holds only if registering removes the whole tree
    // under the class key before it writes the new keys.
    ASSERT_TRUE(qm::SetRegString(HKEY_CLASSES_ROOT, classKey + u"\\Stale\\Deeper", u"", u"old"));
    ASSERT_TRUE(qm::SetRegString(HKEY_CLASSES_ROOT, u"tovuRovadel.RVStreetDirectionsAgent.1\\Old",
                                 u"", u"old"));
    ASSERT_EQ(RegisterObjectMap(), S_OK);
    // The text must match as a whole, so leftover keys, changed values or another order of the
    // content would all fail.
    EXPECT_EQ(StoreText(), first);
}

TEST_F(RegistrationTest, UnregisteringRemovesEveryClassAndTheAgentsCategoryOnly)
{
    ASSERT_EQ(RegisterObjectMap(), S_OK);
    // Something else in the store stays.
    ASSERT_TRUE(qm::SetRegString(
        HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-00000000ABCD}", u"", u"another"));
    // Set up after the registration, so the list holds only the calls made by the removal.
    ScopedRecordingCategories categories;
    ASSERT_EQ(UnregisterObjectMap(), S_OK);
    for (const ObjectMapEntry& entry : ObjectMap())
    {
        const std::u16string name(entry.className);
        SCOPED_TRACE(Narrow(name));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidToText(*entry.clsid)));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"tovuRovadel." + name));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"tovuRovadel." + name + u".1"));
    }
    // A sibling under CLSID survives, so removal deletes the classes' own keys and not their
    // shared parent.
    EXPECT_EQ(Value(u"CLSID\\{00000000-0000-0000-0000-00000000ABCD}"), u"another");
    // Only the agents' own category was taken out; the programmable one is never unregistered.
    ASSERT_EQ(categories.calls.size(), 2u);
    for (const RecordingCategories::Call& call : categories.calls)
    {
        EXPECT_FALSE(call.add);
        EXPECT_EQ(call.category, CATID_RVDirectionsAgents);
    }
    // Removal follows map order, in which the two agents are entries 7 and 8.
    EXPECT_EQ(categories.calls[0].clsid, CLSID_RVStreetDirectionsAgent);
    EXPECT_EQ(categories.calls[1].clsid, CLSID_RVCompactStreetDirectionsAgent);

    // Nothing registered: removing again succeeds, although this process knows every ProgID.
    EXPECT_EQ(UnregisterObjectMap(), S_OK);
}

TEST_F(RegistrationTest, RegistrationRecordsTheProgrammableCategoryThenTheEntrysOwn)
{
    ScopedRecordingCategories categories;
    ASSERT_EQ(RegisterObjectMap(), S_OK);
    // 17 programmable calls plus one more for each of the two agents make 19. Fatal, because the
    // loop below indexes the list without checking its end.
    ASSERT_EQ(categories.calls.size(), ObjectMap().size() + 2);
    // Advances with the log while the loop advances with the map. Entries 0 to 6 use calls 0 to 6,
    // the first agent uses 7 and 8, the second 9 and 10, and the other eight entries use 11 to 18.
    std::size_t at = 0;
    for (const ObjectMapEntry& entry : ObjectMap())
    {
        EXPECT_EQ(categories.calls[at].clsid, *entry.clsid);
        // The increment is in the last check of each call, so that both checks look at the same
        // one.
        EXPECT_EQ(categories.calls[at++].category, CATID_Programmable);
        if (entry.categories[0] != nullptr)
        {
            EXPECT_EQ(categories.calls[at].clsid, *entry.clsid);
            EXPECT_EQ(categories.calls[at++].category, CATID_RVDirectionsAgents);
        }
    }
}

TEST_F(RegistrationTest, FailuresStopAtTheFirstClassAndSayWhatFailed)
{
    {
        // The programmable category refused: the first class fails as a class.
        ScopedRecordingCategories categories(&CATID_Programmable);
        // The braces end this recorder before the next one is made; otherwise the second would
        // fetch the first as its real manager.
        EXPECT_EQ(RegisterObjectMap(), SELFREG_E_CLASS);
        // A single call shows that no second class was tried after the refusal.
        EXPECT_EQ(categories.calls.size(), 1u);
    }
    {
        // The agents' category refused: registration stops at the first agent with E_FAIL; the
        // classes before it stay registered.
        ScopedRecordingCategories categories(&CATID_RVDirectionsAgents);
        EXPECT_EQ(RegisterObjectMap(), E_FAIL);
        // The agent whose category was refused still has its keys, so these are written before the
        // entry's own category is registered.
        EXPECT_EQ(Value(u"tovuRovadel.RVStreetDirectionsAgent\\CLSID"),
                  GuidToText(CLSID_RVStreetDirectionsAgent));
        // This is the entry right after the failing one, and it was never reached.
        EXPECT_EQ(Value(u"tovuRovadel.RVCompactStreetDirectionsAgent"), u"<none>");
        // Removal also makes a call for the agents' category, so the same refusal stops it with
        // the same code.
        EXPECT_EQ(UnregisterObjectMap(), E_FAIL);
    }
    // A store that cannot be written: a folder in place of its file.
    std::filesystem::remove(m_store);
    // The store path stays the same but now names a folder, so no file can be written there. The
    // recorders are gone by now, so these failures come from the store and not from a category.
    std::filesystem::create_directories(m_store);
    EXPECT_EQ(RegisterObjectMap(), SELFREG_E_CLASS);
    EXPECT_EQ(UnregisterObjectMap(), SELFREG_E_CLASS);
}

TEST_F(RegistrationTest, WithTheModuleGoneProgIdsAreAnsweredFromTheStore)
{
    ASSERT_EQ(RegisterObjectMap(), S_OK);
    // Takes the classes out of the process registry, which would otherwise answer for the ProgIDs
    // and hide what the store holds.
    DetachModule();
    ASSERT_FALSE(IsClassRegistered(CLSID_RVCompactStreetDirection));
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_RVCompactStreetDirection, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"tovuRovadel.RVCompactStreetDirection.1");
    CoTaskMemFree(progId);
    CLSID clsid{};
    // The way back is tried with the version-independent name, while the call above gave the
    // versioned one.
    ASSERT_EQ(CLSIDFromProgID(u"tovuRovadel.RVCompactStreetDirections", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RVCompactStreetDirections);
    // Removal works from the map and the store, so it succeeds with the module detached.
    ASSERT_EQ(UnregisterObjectMap(), S_OK);
    EXPECT_EQ(ProgIDFromCLSID(CLSID_RVCompactStreetDirection, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CLSIDFromProgID(u"tovuRovadel.RVCompactStreetDirections", &clsid), CO_E_CLASSSTRING);
    // Restores the attached state that SetUp established.
    ASSERT_EQ(AttachModule(), S_OK);
}

TEST_F(RegistrationTest, SideBySidePathsGoUnderTheInstallationsKey)
{
    // A rewritten path gets the installation's key directly after the prefix: software\\tovu\\X
    // becomes software\\tovu\\Rovadel2.1\\X. Prefix and key are matched without regard to case,
    // and the prefix must end at a backslash or at the end of the path, so TOVUX does not count.
    struct Case
    {
        const char* name;
        const char16_t* path;
        const char16_t* mapped;
        // The expected return value. The output string is filled in either way, with the unchanged
        // path when this is false.
        bool rewritten;
    } const cases[] = {
        {"a class key stays", u"CLSID\\{C21BC9A1-B784-48F1-8FE7-DF7F12F77D72}",
         u"CLSID\\{C21BC9A1-B784-48F1-8FE7-DF7F12F77D72}", false},
        {"the prefix in lower case keeps its case", u"software\\tovu\\X",
         u"software\\tovu\\Rovadel2.1\\X", true},
        {"a leading backslash", u"\\SOFTWARE\\TOVU\\Rovadel\\Settings",
         u"\\SOFTWARE\\TOVU\\Rovadel2.1\\Rovadel\\Settings", true},
        {"the prefix alone", u"SOFTWARE\\TOVU", u"SOFTWARE\\TOVU\\Rovadel2.1", true},
        {"already under the key", u"SOFTWARE\\TOVU\\rovadel2.1\\X",
         u"SOFTWARE\\TOVU\\rovadel2.1\\X", false},
        {"a key that only begins like the prefix", u"SOFTWARE\\TOVUX\\Y", u"SOFTWARE\\TOVUX\\Y",
         false},
        {"the empty path", u"", u"", false},
    };
    // The two parts are joined without a separator, which gives the key Rovadel2.1.
    qm::TOVUSxS::SetCurrentInstallation({u"Rovadel", u"2.1"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as junk, so a call that returns false without writing its output is caught.
        std::u16string mapped = u"junk";
        EXPECT_EQ(MapSxSRegistryPath(c.path, &mapped), c.rewritten);
        EXPECT_EQ(mapped, c.mapped);
    }
    std::u16string mapped = u"junk";
    // A null path counts as not rewritten and must still clear the output.
    EXPECT_FALSE(MapSxSRegistryPath(nullptr, &mapped));
    EXPECT_EQ(mapped, u"");
    // Without an installation key nothing is rewritten.
    qm::TOVUSxS::SetCurrentInstallation({});
    EXPECT_FALSE(MapSxSRegistryPath(u"SOFTWARE\\TOVU\\X", &mapped));
    EXPECT_EQ(mapped, u"SOFTWARE\\TOVU\\X");
}

TEST_F(RegistrationTest, RewrittenPathsMissingUnderTheMachineAreTriedForTheUser)
{
    qm::TOVUSxS::SetCurrentInstallation({u"Rovadel", u"2.1"});
    // Created under the machine, at the mapped path.
    HKEY key = nullptr;
    ASSERT_EQ(CreateRegKeyMapped(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TOVU\\Machine", &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Both spellings are checked with the unmapped helper: the key must exist at the mapped path
    // and not at the one that was asked for.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TOVU\\Rovadel2.1\\Machine"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TOVU\\Machine"));

    // A key only the user has is opened and deleted, tree and all, through the machine's path.
    ASSERT_TRUE(
        qm::SetRegString(HKEY_CURRENT_USER, u"SOFTWARE\\TOVU\\Rovadel2.1\\User\\A\\B", u"", u"b"));
    ASSERT_TRUE(
        qm::SetRegString(HKEY_CURRENT_USER, u"SOFTWARE\\TOVU\\Rovadel2.1\\User\\C", u"", u"c"));
    // The path is mapped first and looked for under the machine, which has Rovadel2.1 from the
    // step above but no User key below it. The same mapped path is then found under the current
    // user.
    ASSERT_EQ(OpenRegKeyMapped(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TOVU\\User", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TOVU\\User"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\TOVU\\Rovadel2.1\\User"));
    // Deleting the tree takes User and everything below it but leaves the parent key.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\TOVU\\Rovadel2.1"));
    // Now the key is missing in both hives, so the second attempt fails as well and the error
    // reaches the caller.
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TOVU\\User"), ERROR_FILE_NOT_FOUND);

    // A path that is not rewritten is not tried again for the user.
    ASSERT_TRUE(qm::SetRegString(HKEY_CURRENT_USER, u"SOFTWARE\\Other", u"", u"x"));
    EXPECT_EQ(OpenRegKeyMapped(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Other", &key), ERROR_FILE_NOT_FOUND);
}
