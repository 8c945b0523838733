/*
 * Checks the name-to-value maps, the handles that carry objects in them, and two text caches, all
 * through their public calls. A lookup goes to the parent map before the map's own names, so most
 * chain tests store different numbers under one name and read back which map answered. Failure
 * tests fill a map to its limit or hand it a handle that cannot be cloned, then check that the map
 * is as before. Lifetime tests count references on a payload while handles and maps come and go.
 * Each test builds its own objects, so no state passes between tests.
 */
#include "core/CIdentifiersCache.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CMyUnkWrap.h"
#include "core/CRDataTypeImpl.h"
#include "core/CStringCache.h"
#include "core/CVoidHndlVImp.h"

#include <gtest/gtest.h>
#include <new>
#include <string>

namespace
{

using CValueMapPtr = CMyUnkPtr<CMyURLStrExImpl>;

// Makes distinct names for filling a map: 0 gives "N0" and 4095 gives "N4095". The digits are
// ASCII, so each char widens to the same UTF-16 unit.
std::u16string Name(std::uint32_t i)
{
    std::u16string name = u"N";
    for (const char c : std::to_string(i))
        name += static_cast<char16_t>(c);
    return name;
}

// The UINT32 stored under name, or -1 when absent or of another type.
std::int64_t ReadUInt32(CMyStrURLIEx& map, const char16_t* name)
{
    // The result is 64 bits wide so that -1 cannot be mistaken for a stored value, not even
    // 4294967295.
    CMyUnkPtr<CRDataType> value;
    if (map.Get(name, value) == 0)
        return -1;
    // The type id must be checked before the static_cast below, which does no check of its own.
    if (value->GetTypeId() != kRDTypeUINT32)
        return -1;
    return static_cast<CRUINT32Type*>(value.Get())->GetValue();
}

// A handle that cannot copy itself, to make a store fail part-way.
class CFailingHandle final : public CVoidHndlVInt
{
  public:
    const char* GetTypeName() const override { return kVoidHandleTypeName; }
    // Answering 0 and leaving the out pointer alone is what makes SetObject throw std::bad_alloc
    // in the rollback tests.
    int Clone(CMyUnkPtr<CVoidHndlVInt>&) override { return 0; }
    void GetRaw(CMyUnknownIPtr& face, void*& object, const std::type_info*& type) override
    {
        face = nullptr;
        object = nullptr;
        type = nullptr;
    }
    CMyUnknownI* GetUnknown() override { return &m_unk; }

  private:
    CMyUnknownSmpl m_unk;
};

// An abstract payload: GetUnknown stays pure here, so the object that MakeMyUnk builds has to
// supply it. The tests use it only for its identity and its reference count.
class CPayload
{
  public:
    virtual ~CPayload() = default;
    virtual CMyUnknownI* GetUnknown() = 0;
};

TEST(ValueMaps, ParentIsAskedFirst)
{
    CValueMapPtr parent = MakeMyUnk<CMyURLStrExImpl>();
    CValueMapPtr child = MakeMyUnk<CMyURLStrExImpl>(parent.Get());
    parent->SetUInt32(u"FORK_SIDE", 1);
    child->SetUInt32(u"FORK_SIDE", 2);
    child->SetUInt32(u"MANEUVER_END_ROAD", 30);

    EXPECT_EQ(ReadUInt32(*child, u"FORK_SIDE"), 1) << "the parent's value hides the child's";
    EXPECT_EQ(ReadUInt32(*child, u"MANEUVER_END_ROAD"), 30);
    EXPECT_EQ(ReadUInt32(*parent, u"MANEUVER_END_ROAD"), -1);

    // The out pointer starts with a real object, so a failed Get that cleared or replaced it would
    // be noticed.
    CMyUnkPtr<CRDataType> untouched = CMyUnkPtr<CRDataType>(MakeMyUnk<CINT32TypeImpl>());
    CRDataType* const before = untouched.Get();
    EXPECT_EQ(child->Get(u"ABSENT", untouched), 0);
    EXPECT_EQ(untouched.Get(), before);
}

// A map of another kind: it answers only its one name, with its own value.
class CForeignMap final : public CMyStrURLIEx
{
  public:
    CForeignMap(const char16_t* name, std::uint32_t value) : m_name(name), m_value(value) {}
    int Get(const char16_t* name, CMyUnkPtr<CRDataType>& value) override
    {
        // Counts misses as well as hits, so a test can tell that the map was consulted at all.
        ++asked;
        // The null test must come first: comparing a std::u16string with a null pointer is
        // undefined.
        if (name == nullptr || m_name != name)
            return 0;
        CMyUnkPtr<CUINT32TypeImpl> made = MakeMyUnk<CUINT32TypeImpl>();
        made->SetValue(m_value);
        value = made;
        return 1;
    }
    CMyUnknownI* GetUnknown() override { return &m_unk; }

    int asked = 0;

  private:
    std::u16string m_name;
    std::uint32_t m_value;
    CMyUnknownSmpl m_unk;
};

// Chains of maps: the nearest ancestor holding a name answers, whatever kind of map each link is
// and however it was linked; names of equal hash ("Ab" and "BA") and names that are prefixes of
// others stay apart.
TEST(ValueMaps, ChainsAnswerFromTheFarthestAncestorHoldingTheName)
{
    CValueMapPtr root = MakeMyUnk<CMyURLStrExImpl>();
    root->SetUInt32(u"Ab", 1);
    root->SetUInt32(u"ROAD", 2);
    CValueMapPtr middle = MakeMyUnk<CMyURLStrExImpl>(root.Get());
    middle->SetUInt32(u"BA", 3);
    middle->SetUInt32(u"ROAD", 4);
    middle->SetUInt32(u"ROA", 5);
    CValueMapPtr leaf = MakeMyUnk<CMyURLStrExImpl>(middle.Get());
    leaf->SetUInt32(u"ROADS", 6);
    leaf->SetUInt32(u"", 7);
    leaf->SetUInt32(u"BA", 8);

    // Lives on the stack and is declared before the maps linked to it, so it is destroyed after
    // them.
    CForeignMap foreign(u"FOREIGN", 9);
    CValueMapPtr overForeign = MakeMyUnk<CMyURLStrExImpl>(&foreign);
    overForeign->SetUInt32(u"Ab", 10);
    overForeign->SetUInt32(u"FOREIGN", 11);
    CValueMapPtr underForeign = MakeMyUnk<CMyURLStrExImpl>();
    underForeign->SetParent(static_cast<CMyStrURLIEx*>(overForeign.Get()));
    underForeign->SetUInt32(u"OWN", 12);

    // Each row asks one map for one name; -1 means that neither it nor its ancestors hold it. From
    // leaf, "ROAD" gives root's 2 although middle holds 4, and "BA" gives middle's 3 although leaf
    // holds 8, since root has only "Ab". A null name reads the same entry as the empty one, 7.
    // From underForeign, "FOREIGN" passes through overForeign to the foreign map and gives 9, not
    // overForeign's 11.
    const struct
    {
        CMyStrURLIEx* map;
        const char16_t* name;
        std::int64_t expected;
    } cases[] = {
        {leaf.Get(), u"Ab", 1},
        {leaf.Get(), u"BA", 3},
        {leaf.Get(), u"ROAD", 2},
        {leaf.Get(), u"ROA", 5},
        {leaf.Get(), u"ROADS", 6},
        {leaf.Get(), u"RO", -1},
        {leaf.Get(), u"", 7},
        {leaf.Get(), nullptr, 7},
        {middle.Get(), u"ROADS", -1},
        {middle.Get(), u"BA", 3},
        {root.Get(), u"BA", -1},
        {overForeign.Get(), u"FOREIGN", 9},
        {overForeign.Get(), u"Ab", 10},
        {underForeign.Get(), u"FOREIGN", 9},
        {underForeign.Get(), u"Ab", 10},
        {underForeign.Get(), u"OWN", 12},
        {underForeign.Get(), u"BA", -1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ReadUInt32(*cases[i].map, cases[i].name), cases[i].expected) << "case " << i;

    // Linked again, a map asks its new parent (or none).
    leaf->SetParent(static_cast<CMyStrURLIEx*>(nullptr));
    // With no parent, root's "Ab" is out of reach and leaf's own "BA", 8, is no longer hidden.
    // Under root it stays 8, because root has no "BA", while "ROAD" is found again.
    EXPECT_EQ(ReadUInt32(*leaf, u"Ab"), -1);
    EXPECT_EQ(ReadUInt32(*leaf, u"BA"), 8);
    leaf->SetParent(root.Get());
    EXPECT_EQ(ReadUInt32(*leaf, u"BA"), 8);
    EXPECT_EQ(ReadUInt32(*leaf, u"ROAD"), 2);
    EXPECT_GT(foreign.asked, 0);
}

TEST(ValueMaps, NamesCompareExactlyAndAnEmptyMapHasNothing)
{
    CValueMapPtr map = MakeMyUnk<CMyURLStrExImpl>();
    CMyUnkPtr<CRDataType> value;
    EXPECT_EQ(map->Get(u"X", value), 0);
    EXPECT_EQ(map->GetNameCount(), 0u);
    // "Side" and "side" differ only in case and must not share an entry.
    map->SetUInt32(u"Side", 3);
    EXPECT_EQ(ReadUInt32(*map, u"side"), -1);
    EXPECT_EQ(ReadUInt32(*map, u"Side"), 3);
}

TEST(ValueMaps, SettingANameTwiceKeepsItsIdAndReplacesTheValue)
{
    CValueMapPtr map = MakeMyUnk<CMyURLStrExImpl>();
    map->SetUInt32(u"A", 1);
    // Keeps the first value object alive across the second store. The store has to put a new
    // object under the name: writing 2 into the old one would change what this holder sees.
    CMyUnkPtr<CRDataType> first;
    ASSERT_EQ(map->Get(u"A", first), 1);
    map->SetUInt32(u"A", 2);
    EXPECT_EQ(map->GetNameCount(), 1u);
    EXPECT_EQ(ReadUInt32(*map, u"A"), 2);
    EXPECT_EQ(static_cast<CRUINT32Type*>(first.Get())->GetValue(), 1u)
        << "a value already handed out is not changed in place";
}

TEST(ValueMaps, The4097thNameFailsAndLeavesTheMapUnchanged)
{
    CValueMapPtr map = MakeMyUnk<CMyURLStrExImpl>();
    // Fills the map to exactly its limit, with each name's number as its value, so the first and
    // last entries can be checked after the refused store.
    for (std::uint32_t i = 0; i < kValueMapMaxNames; ++i)
        map->SetUInt32(Name(i).c_str(), i);
    EXPECT_THROW(map->SetUInt32(u"one too many", 1), std::bad_alloc);
    EXPECT_EQ(map->GetNameCount(), kValueMapMaxNames);
    EXPECT_EQ(ReadUInt32(*map, u"one too many"), -1);
    EXPECT_EQ(ReadUInt32(*map, Name(0).c_str()), 0);
    EXPECT_EQ(ReadUInt32(*map, Name(4095).c_str()), 4095);
    // Existing names can still be set.
    map->SetUInt32(Name(7).c_str(), 70);
    EXPECT_EQ(ReadUInt32(*map, Name(7).c_str()), 70);
}

TEST(ValueMaps, FailedStoreRollsBackTheNewNameAndGivesItsIdBack)
{
    CValueMapPtr map = MakeMyUnk<CMyURLStrExImpl>();
    // Stops one short of the limit, leaving a single free id. The failed store must return that
    // id; if it were lost, storing "last" would throw.
    for (std::uint32_t i = 0; i + 1 < kValueMapMaxNames; ++i)
        map->SetUInt32(Name(i).c_str(), i);
    CFailingHandle failing;
    EXPECT_THROW(map->SetObject(u"broken", &failing), std::bad_alloc);
    EXPECT_EQ(map->GetNameCount(), kValueMapMaxNames - 1);
    CMyUnkPtr<CRDataType> value;
    EXPECT_EQ(map->Get(u"broken", value), 0);
    // The last free id came back: one more name fits, and then none.
    map->SetUInt32(u"last", 1);
    EXPECT_EQ(ReadUInt32(*map, u"last"), 1);
    EXPECT_THROW(map->SetUInt32(u"beyond", 1), std::bad_alloc);
}

TEST(ValueMaps, FailedStoreUnderAnExistingNameKeepsTheOldValue)
{
    CValueMapPtr map = MakeMyUnk<CMyURLStrExImpl>();
    map->SetUInt32(u"GenerateData", 5);
    CFailingHandle failing;
    // The clone fails before the old value is given up, so 5 is still there afterwards.
    EXPECT_THROW(map->SetObject(u"GenerateData", &failing), std::bad_alloc);
    EXPECT_EQ(ReadUInt32(*map, u"GenerateData"), 5);
}

TEST(ValueMaps, ObjectValuesHoldTheirObjectUntilTheMapDies)
{
    CMyUnkPtr<CPayload> payload = MakeMyUnk<CPayload>();
    {
        CValueMapPtr map = MakeMyUnk<CMyURLStrExImpl>();
        {
            CVoidHndlVImp handle(payload, false);
            map->SetObject(u"GenerateData", &handle);
        }
        EXPECT_EQ(payload.GetUnk()->GetRefCount(), 2u);

        CMyUnkPtr<CRDataType> value;
        ASSERT_EQ(map->Get(u"GenerateData", value), 1);
        EXPECT_EQ(value->GetTypeId(), kRDTypeVoid);
        // A plain pointer to the handle inside the value; it is used only while value and the map
        // are alive.
        CVoidHndlVInt* handle = nullptr;
        ASSERT_EQ(static_cast<CRVoidType*>(value.Get())->GetValue(handle), 1);
        EXPECT_STREQ(handle->GetTypeName(), "BM::CVoidHndlVInt");
        CMyUnkPtr<CPayload> back;
        ASSERT_TRUE(handle->Get(back));
        EXPECT_EQ(back.Get(), payload.Get());
    }
    // The map, the value and back are gone by now, so the count is down to the test's own pointer.
    // A higher number would mean a leaked reference.
    EXPECT_EQ(payload.GetUnk()->GetRefCount(), 1u);
}

TEST(ValueMaps, HeapHandleDiesWithItsLastReference)
{
    CMyUnkPtr<CPayload> payload = MakeMyUnk<CPayload>();
    CVoidHndlVImp inside(payload, false);
    CMyUnkPtr<CVoidHndlVInt> clone;
    ASSERT_EQ(inside.Clone(clone), 1);
    EXPECT_EQ(clone.GetUnk()->GetRefCount(), 1u);
    // One reference each for payload, inside and the clone. Releasing the clone, whose own count
    // is 1, destroys it and gives back its share, leaving 2.
    EXPECT_EQ(payload.GetUnk()->GetRefCount(), 3u);
    clone.Release();
    EXPECT_EQ(payload.GetUnk()->GetRefCount(), 2u);
}

TEST(IdentifiersCache, NumbersTextsDenselyInOrderOfFirstUse)
{
    CMyUnkPtr<CIdentifiersCache> cache = MakeMyUnk<CIdentifiersCache>();
    EXPECT_EQ(cache->GetId(u"Turn"), 0u);
    EXPECT_EQ(cache->GetId(u"Fork"), 1u);
    EXPECT_EQ(cache->GetId(u"Ramp"), 2u);
    EXPECT_EQ(cache->GetId(u"Turn"), 0u);
    EXPECT_EQ(cache->GetId(u"turn"), 3u) << "exact comparison";
    EXPECT_EQ(cache->GetCount(), 4u);

    // 99 is an id the cache has not given out, so it shows whether Find wrote to the out
    // parameter: 2 on a hit, still 99 on a miss.
    std::uint32_t id = 99;
    EXPECT_TRUE(cache->Find(u"Ramp", id));
    EXPECT_EQ(id, 2u);
    id = 99;
    EXPECT_FALSE(cache->Find(u"Exit", id));
    EXPECT_EQ(id, 99u);
    EXPECT_EQ(cache->GetCount(), 4u) << "Find enters nothing";
    // A null text and an empty one count as the same text, whichever of the two calls runs first.
    EXPECT_EQ(cache->GetId(nullptr), cache->GetId(u""));
}

TEST(StringCache, AppendAnswersTheIndexAndEmptyClears)
{
    // Unlike the identifiers cache, this one keeps duplicates: the same text appended twice gets
    // indexes 0 and 1. A null text takes a place too and reads back as empty, while an index past
    // the end gives a null pointer. After Empty, numbering starts again at 0.
    CMyUnkPtr<CStringCache> cache = MakeMyUnk<CStringCache>();
    EXPECT_EQ(cache->Append(u"City Hall"), 0u);
    EXPECT_EQ(cache->Append(u"City Hall"), 1u);
    EXPECT_EQ(cache->Append(nullptr), 2u);
    EXPECT_EQ(std::u16string(cache->GetAt(1)), u"City Hall");
    EXPECT_EQ(std::u16string(cache->GetAt(2)), u"");
    EXPECT_EQ(cache->GetAt(3), nullptr);
    cache->Empty();
    EXPECT_EQ(cache->GetCount(), 0u);
    EXPECT_EQ(cache->Append(u"Park"), 0u);
}

} // namespace
