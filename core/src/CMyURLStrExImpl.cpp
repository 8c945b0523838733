/*
 * Keeps typed values under numeric ids and, in the derived class, under names as well. Both stores
 * are made on first use, so an object without values holds neither. Setters wrap the raw number or
 * handle in a new value object and put it in place of the old one. A lookup by name asks the
 * parent before this object's own store, so a parent's value hides a local one of the same name.
 */
#include "core/CMyURLStrExImpl.h"

#include "core/CMyUnkWrap.h"
#include "core/CRDataTypeImpl.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
// The names a store has room for before it first grows.
constexpr std::size_t kFirstNames = 4;
} // namespace

// A name prepared for lookup. It points at the caller's text and copies nothing, so it must not
// outlive that text.
struct SValueKey
{
    const char16_t* name;
    std::size_t units;
    std::uint32_t hash;
};

// The named values of a map, made on the first store. A map holds a few names (an item's), so
// they are found by a scan of their hashes rather than through tables of their own; the names
// keep the order they were first stored in.
class CValueStore
{
  public:
    using SKey = SValueKey;
    struct SEntry
    {
        std::uint32_t hash;
        std::u16string name;
        CMyUnkPtr<CRDataType> value;
    };

    // Hashes and measures the name in one pass, taking null as the empty name. For "ab" the hash
    // is 97 * 33 + 98 = 3299; longer names wrap around in 32 bits.
    static SKey KeyOf(const char16_t* name) noexcept
    {
        SKey key{name != nullptr ? name : u"", 0, 0};
        const char16_t* c = key.name;
        for (; *c != 0; ++c)
            key.hash = key.hash * 33u + static_cast<std::uint32_t>(*c);
        key.units = static_cast<std::size_t>(c - key.name);
        return key;
    }

    // The hash and length rule out most entries cheaply; the units are still compared, as
    // different names can share a hash. The pointer holds only until the next entry is added.
    SEntry* Find(const SKey& key) noexcept
    {
        for (SEntry& entry : m_entries)
            if (entry.hash == key.hash && entry.name.size() == key.units &&
                std::memcmp(entry.name.data(), key.name, key.units * sizeof(char16_t)) == 0)
                return &entry;
        return nullptr;
    }

    std::vector<SEntry> m_entries;
};

CMyURLExImpl::CMyURLExImpl() noexcept = default;

CMyURLExImpl::~CMyURLExImpl() = default;

// Returns 0 and leaves value alone when the id has nothing stored.
int CMyURLExImpl::Get(std::uint32_t id, CMyUnkPtr<CRDataType>& value)
{
    if (m_values == nullptr)
        return 0;
    const CMyUnkPtr<CRDataType>* const found = m_values->FindValue(id);
    if (found == nullptr)
        return 0;
    value.Assign(*found);
    return 1;
}

void CMyURLExImpl::EnsureValueMap()
{
    if (m_values == nullptr)
        m_values = std::make_unique<CMyIntMap<CMyUnkPtr<CRDataType>>>(17, 10);
}

void CMyURLExImpl::Store(std::uint32_t id, CMyUnkPtr<CRDataType>&& value)
{
    EnsureValueMap();
    // The slot is made (and may throw) before the old value is replaced.
    CMyUnkPtr<CRDataType>& slot = (*m_values)[id];
    slot = std::move(value);
}

void CMyURLExImpl::SetUInt32ById(std::uint32_t id, std::uint32_t value)
{
    CMyUnkPtr<CUINT32TypeImpl> made = MakeMyUnk<CUINT32TypeImpl>();
    made->SetValue(value);
    Store(id, CMyUnkPtr<CRDataType>(std::move(made)));
}

// MakeVoidTypeValue clones the handle, so the stored value has its own copy. A null handle stores
// a null value; it does not remove the id.
void CMyURLExImpl::SetObjectById(std::uint32_t id, CVoidHndlVInt* handle)
{
    CMyUnkPtr<CRDataType> made;
    MakeVoidTypeValue(handle, made);
    Store(id, std::move(made));
}

void CMyURLExImpl::RemoveById(std::uint32_t id) noexcept
{
    if (m_values != nullptr)
        m_values->RemoveKey(id);
}

// With any other kind of parent m_parentMap stays null, and lookups go through the parent's public
// Get.
CMyURLStrExImpl::CMyURLStrExImpl(CMyStrURLIEx* parent) noexcept
    : m_parent(parent), m_parentMap(nullptr)
{
}

CMyURLStrExImpl::CMyURLStrExImpl(CMyURLStrExImpl* parent) noexcept
    : m_parent(parent), m_parentMap(parent)
{
}

CMyURLStrExImpl::~CMyURLStrExImpl() = default;

int CMyURLStrExImpl::Get(const char16_t* name, CMyUnkPtr<CRDataType>& value)
{
    return GetKeyed(name, CValueStore::KeyOf(name), value);
}

// Passes the finished key up a chain of parents of this class, so the name is hashed once however
// long the chain is. If a parent has "id" as 1 and this object stores 2, the result is 1.
int CMyURLStrExImpl::GetKeyed(const char16_t* name,
                              const SValueKey& key,
                              CMyUnkPtr<CRDataType>& value)
{
    if (m_parentMap != nullptr)
    {
        if (m_parentMap->GetKeyed(name, key, value) != 0)
            return 1;
    }
    else if (m_parent != nullptr && m_parent->Get(name, value) != 0)
        return 1;
    if (m_store == nullptr)
        return 0;
    const CValueStore::SEntry* const entry = m_store->Find(key);
    if (entry == nullptr)
        return 0;
    value.Assign(entry->value);
    return 1;
}

// Makes the store of names; the map of ids is made by EnsureValueMap.
void CMyURLStrExImpl::EnsureIdMap()
{
    if (m_store == nullptr)
        m_store = std::make_unique<CValueStore>();
}

// Counts this object's own names, not those found through a parent.
std::uint32_t CMyURLStrExImpl::GetNameCount() const noexcept
{
    return m_store != nullptr ? static_cast<std::uint32_t>(m_store->m_entries.size()) : 0;
}

// Replaces the value of a known name in its place, or adds the name at the end. The make callable
// runs here, after the key is ready.
template <class MakeValue> void CMyURLStrExImpl::SetNamed(const char16_t* name, MakeValue&& make)
{
    EnsureIdMap();
    CValueStore& store = *m_store;
    const CValueStore::SKey key = CValueStore::KeyOf(name);
    // The value is made (and may throw) before anything changes.
    CMyUnkPtr<CRDataType> value = make();
    if (CValueStore::SEntry* const entry = store.Find(key))
    {
        entry->value = std::move(value);
        return;
    }
    // The limit holds for new names only; a full store still lets known names change.
    if (store.m_entries.size() >= kValueMapMaxNames)
        throw std::bad_alloc();
    if (store.m_entries.empty())
        store.m_entries.reserve(kFirstNames);
    store.m_entries.push_back(
        CValueStore::SEntry{key.hash, std::u16string(key.name, key.units), std::move(value)});
}

void CMyURLStrExImpl::SetUInt32(const char16_t* name, std::uint32_t value)
{
    SetNamed(name,
             [value]
             {
                 CMyUnkPtr<CUINT32TypeImpl> made = MakeMyUnk<CUINT32TypeImpl>();
                 made->SetValue(value);
                 return CMyUnkPtr<CRDataType>(std::move(made));
             });
}

void CMyURLStrExImpl::SetObject(const char16_t* name, CVoidHndlVInt* handle)
{
    SetNamed(name,
             [handle]
             {
                 CMyUnkPtr<CRDataType> made;
                 MakeVoidTypeValue(handle, made);
                 return made;
             });
}
