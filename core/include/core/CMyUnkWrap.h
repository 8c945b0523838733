#pragma once

// CMyUnkWrap<T>: a class T extended by its own counting face, so that object and face share one
// heap block and die together.
//
// T's main interface declares the face accessor as its last operation:
//     virtual CMyUnknownI* GetUnknown() = 0;
// and the wrapper supplies it. Create objects with MakeMyUnk<T>(args...), which hands out the
// counted pair (count 1); the last release of that pair deletes the whole block. The blocks come
// from the calling thread's kept blocks (core/ObjectBlocks.h) and go back there.

#include "core/CMyUnkMember.h"
#include "core/CMyUnkPtr.h"
#include "core/ObjectBlocks.h"

#include <cstddef>
#include <new>
#include <utility>

template <class T> class CMyUnkWrap final : public T
{
  public:
    template <class... Args>
    explicit CMyUnkWrap(Args&&... args) : T(std::forward<Args>(args)...), m_unk(this)
    {
    }
    CMyUnkWrap(const CMyUnkWrap&) = delete;
    CMyUnkWrap& operator=(const CMyUnkWrap&) = delete;
    ~CMyUnkWrap() = default;

    static void* operator new(std::size_t size)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        return rovadel::core::TakeObjectBlock(size);
    }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        rovadel::core::GiveObjectBlock(block, size);
    }

    // The embedded counting face. It overrides the GetUnknown that T's interface declares.
    virtual CMyUnknownI* GetUnknown() { return &m_unk; }
    // The face itself, for owners that set a parent or the static flag before handing it out.
    CMyUnkMember<CMyUnkWrap>& GetMember() noexcept { return m_unk; }

  private:
    CMyUnkMember<CMyUnkWrap> m_unk;
};

// Allocates and constructs a counted T and answers the first counted reference to it.
template <class T, class... Args> CMyUnkPtr<T> MakeMyUnk(Args&&... args)
{
    auto* object = new CMyUnkWrap<T>(std::forward<Args>(args)...);
    return CMyUnkPtr<T>(object->GetUnknown(), static_cast<T*>(object));
}
