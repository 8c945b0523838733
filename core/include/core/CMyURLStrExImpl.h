#pragma once

// Named value maps: an open set of named values (numbers and object references) kept per item.
// A name maps to a small id (from a pool of 4096) and the id to a counted typed value. A map may
// have a parent that is asked first, so an item sees the values of its owner.

#include "core/CMyIntMap.h"
#include "core/CMyUnkPtr.h"
#include "core/CRDataType.h"

#include <cstdint>
#include <memory>

class CVoidHndlVInt;

// The most distinct names one map holds.
inline constexpr std::uint32_t kValueMapMaxNames = 4096;

// Value map by id.
class CMyURLIEx
{
  public:
    virtual ~CMyURLIEx() = default;

    // The value stored under id, counted into value: 1, or 0 (value untouched) when absent.
    virtual int Get(std::uint32_t id, CMyUnkPtr<CRDataType>& value) = 0;

  protected:
    CMyURLIEx() = default;
    CMyURLIEx(const CMyURLIEx&) = default;
    CMyURLIEx& operator=(const CMyURLIEx&) = default;
};

// Value map by name.
class CMyStrURLIEx
{
  public:
    virtual ~CMyStrURLIEx() = default;

    // The value stored under name (exact comparison), counted into value: 1, or 0 (value
    // untouched) when absent. A parent map is asked first, and its value hides an own one.
    virtual int Get(const char16_t* name, CMyUnkPtr<CRDataType>& value) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CMyStrURLIEx() = default;
    CMyStrURLIEx(const CMyStrURLIEx&) = default;
    CMyStrURLIEx& operator=(const CMyStrURLIEx&) = default;
};

class CMyURLExImpl final : public CMyURLIEx
{
  public:
    CMyURLExImpl() noexcept;
    CMyURLExImpl(const CMyURLExImpl&) = delete;
    CMyURLExImpl& operator=(const CMyURLExImpl&) = delete;
    ~CMyURLExImpl() override;

    int Get(std::uint32_t id, CMyUnkPtr<CRDataType>& value) override;

    // Creates the id map on first use (17 buckets, blocks of 10 nodes).
    void EnsureValueMap();
    // Stores a UINT32 value under id, replacing the old value. Throws std::bad_alloc; on failure
    // the old value stays.
    void SetUInt32ById(std::uint32_t id, std::uint32_t value);
    // Stores a Void value holding a copy of handle under id, the same way.
    void SetObjectById(std::uint32_t id, CVoidHndlVInt* handle);
    // Drops the value of id (when any).
    void RemoveById(std::uint32_t id) noexcept;

  private:
    void Store(std::uint32_t id, CMyUnkPtr<CRDataType>&& value);

    std::unique_ptr<CMyIntMap<CMyUnkPtr<CRDataType>>> m_values;
};

class CValueStore;
struct SValueKey;

// Made as CMyUnkWrap<CMyURLStrExImpl> (MakeMyUnk<CMyURLStrExImpl>()). Empty until the first store.
class CMyURLStrExImpl : public CMyStrURLIEx
{
  public:
    // parent (not counted; it must outlive this map) is asked first; null for none.
    explicit CMyURLStrExImpl(CMyStrURLIEx* parent = nullptr) noexcept;
    // The same, for a parent that is a map of this kind: asked without hashing the name again.
    explicit CMyURLStrExImpl(CMyURLStrExImpl* parent) noexcept;
    CMyURLStrExImpl(const CMyURLStrExImpl&) = delete;
    CMyURLStrExImpl& operator=(const CMyURLStrExImpl&) = delete;
    ~CMyURLStrExImpl() override;

    int Get(const char16_t* name, CMyUnkPtr<CRDataType>& value) final;

    void SetParent(CMyStrURLIEx* parent) noexcept
    {
        m_parent = parent;
        m_parentMap = nullptr;
    }
    void SetParent(CMyURLStrExImpl* parent) noexcept
    {
        m_parent = parent;
        m_parentMap = parent;
    }
    CMyStrURLIEx* GetParent() const noexcept
    {
        return m_parent;
    }

    // Stores a UINT32 value under name (null: the empty name). A new name takes the lowest free
    // id; more than kValueMapMaxNames names, or memory failing, throw std::bad_alloc and leave the
    // map as it was (a new name and its id are given back; an existing name keeps its value).
    void SetUInt32(const char16_t* name, std::uint32_t value);
    // Stores a Void value holding a copy of handle under name, the same way. A handle that gives
    // no copy throws std::bad_alloc.
    void SetObject(const char16_t* name, CVoidHndlVInt* handle);

    // The number of names stored (the parent's not counted).
    std::uint32_t GetNameCount() const noexcept;

    // Creates the store once: 4096 free ids, no names, no values.
    void EnsureIdMap();

  private:
    template <class StoreById> void SetNamed(const char16_t* name, StoreById&& store);
    // Get with the name's key made once for the whole chain of parents.
    int GetKeyed(const char16_t* name, const SValueKey& key, CMyUnkPtr<CRDataType>& value);

    CMyStrURLIEx* m_parent;
    // m_parent when it is a map of this kind (whose Get is final), else null.
    CMyURLStrExImpl* m_parentMap;
    std::unique_ptr<CValueStore> m_store;
};
