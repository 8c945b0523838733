#include "core/CMyURLStrExImpl.h"

#include "core/CMyBitSet.h"
#include "core/CMyStrMap.h"
#include "core/CMyUnkWrap.h"
#include "core/CRDataTypeImpl.h"

#include <new>
#include <utility>

// The parts of a named value map, made together on the first store.
class CValueStore
{
  public:
    CValueStore() : m_names(17, 10)
    {
        m_freeIds.Alloc(kValueMapMaxNames);
        m_freeIds.SetAll();
    }

    CMyBitSet m_freeIds; // a set bit is a free id
    CMyStrMap<std::uint32_t> m_names;
    CMyURLExImpl m_values;
};

CMyURLExImpl::CMyURLExImpl() noexcept = default;

CMyURLExImpl::~CMyURLExImpl() = default;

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

CMyURLStrExImpl::CMyURLStrExImpl(CMyStrURLIEx* parent) noexcept : m_parent(parent) {}

CMyURLStrExImpl::~CMyURLStrExImpl() = default;

int CMyURLStrExImpl::Get(const char16_t* name, CMyUnkPtr<CRDataType>& value)
{
    if (m_parent != nullptr && m_parent->Get(name, value) != 0)
        return 1;
    if (m_store == nullptr)
        return 0;
    const std::uint32_t* const id = m_store->m_names.FindValue(name != nullptr ? name : u"");
    if (id == nullptr)
        return 0;
    return m_store->m_values.Get(*id, value);
}

void CMyURLStrExImpl::EnsureIdMap()
{
    if (m_store == nullptr)
        m_store = std::make_unique<CValueStore>();
}

std::uint32_t CMyURLStrExImpl::GetNameCount() const noexcept
{
    return m_store != nullptr ? m_store->m_names.GetCount() : 0;
}

template <class StoreById> void CMyURLStrExImpl::SetNamed(const char16_t* name, StoreById&& store)
{
    if (name == nullptr)
        name = u"";
    EnsureIdMap();
    CValueStore& parts = *m_store;
    if (const std::uint32_t* const id = parts.m_names.FindValue(name))
    {
        store(parts.m_values, *id);
        return;
    }
    std::uint32_t id = 0;
    if (parts.m_freeIds.TakeLowestSetBit(id) == 0)
        throw std::bad_alloc();
    bool named = false;
    try
    {
        parts.m_names[name] = id;
        named = true;
        store(parts.m_values, id);
    }
    catch (...)
    {
        // Back to the state before the call: the id is free again and the name unknown.
        parts.m_values.RemoveById(id);
        if (named)
            parts.m_names.RemoveKey(name);
        parts.m_freeIds.SetBit(id);
        throw;
    }
}

void CMyURLStrExImpl::SetUInt32(const char16_t* name, std::uint32_t value)
{
    SetNamed(name, [value](CMyURLExImpl& values, std::uint32_t id) {
        values.SetUInt32ById(id, value);
    });
}

void CMyURLStrExImpl::SetObject(const char16_t* name, CVoidHndlVInt* handle)
{
    SetNamed(name, [handle](CMyURLExImpl& values, std::uint32_t id) {
        values.SetObjectById(id, handle);
    });
}
