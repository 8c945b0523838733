#pragma once

// The counting face of every internal object, and its two plain implementations.
//
// Internal objects are counted through CMyUnknownI, which is separate from the COM IUnknown that
// only the public objects use. Counts are plain 32-bit values: objects belong to one thread.

#include <cstdint>

class CMyUnknownI
{
  public:
    // Adds one reference; answers the count (or the parent's answer, see CMyUnkMember).
    virtual std::uint32_t AddRef() = 0;
    // Drops one reference; may destroy the object. Callers use no result.
    virtual std::uint32_t Release() = 0;
    // The current count.
    virtual std::uint32_t GetRefCount() const = 0;

  protected:
    CMyUnknownI() = default;
    CMyUnknownI(const CMyUnknownI&) = default;
    CMyUnknownI& operator=(const CMyUnknownI&) = default;
    virtual ~CMyUnknownI() = default;
};

// A count that never deletes anything: the face of objects whose storage belongs to someone else.
class CMyUnknownSmpl : public CMyUnknownI
{
  public:
    CMyUnknownSmpl() = default;
    // A copied object is a new object: it starts without references.
    CMyUnknownSmpl(const CMyUnknownSmpl&) noexcept : CMyUnknownI() {}
    CMyUnknownSmpl& operator=(const CMyUnknownSmpl&) noexcept { return *this; }
    ~CMyUnknownSmpl() override = default;

    std::uint32_t AddRef() override { return ++m_count; }
    std::uint32_t Release() override { return --m_count; }
    std::uint32_t GetRefCount() const override { return m_count; }

  protected:
    std::uint32_t m_count = 0;
};

// Intermediate base of the faces that own their object (CMyUnkMember<T>).
class CMyUnknownImpl : public CMyUnknownSmpl
{
  protected:
    CMyUnknownImpl() = default;
    ~CMyUnknownImpl() override = default;
};
