#pragma once

// Unknown: the base of every public COM class of the module.
//
// An object has two IUnknown faces:
//   - its own, non-delegating face ITOVUInternalUnknown, which counts and answers QueryInterface;
//   - the IUnknown part of each public interface, which forwards unchanged to the controlling
//     unknown (the outer object when aggregated, else the object's own face).
//
// Writing a class:
//
//   class RVThing final : public UnknownObject<IRVThing, IPersistStream>
//   {
//     public:
//       const char16_t* GetClassName() override { return u"RVThing"; }
//       HRESULT GetClassID(CLSID* out) override { return CopyClassId(kClsid, out); }
//       const char16_t* GetErrorSource() override { return u"\"tovuRovadel.RVThing\""; }
//
//     protected:
//       // Only to answer further IIDs (IPersist, base interfaces): answer them, then fall back.
//       HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;
//
//       // IRVThing and IPersistStream methods, without QueryInterface, AddRef and Release.
//   };
//
// A class never declares QueryInterface, AddRef or Release itself: the faces get theirs from the
// base (they are final). GetClassID serves both the internal face and IPersist::GetClassID.

#include "platform/com/Guid.h"
#include "platform/com/IUnknown.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace rovadel::com
{
template <class T> struct ClassFactory;

// The object's own face: counting, the class's interfaces, its name and class id.
struct ITOVUInternalUnknown : IUnknown
{
    // The class name: "Unknown" in the base, each class its own.
    virtual const char16_t* GetClassName() = 0;
    // The class's CLSID. E_POINTER for a null out pointer; a class without a CLSID answers
    // E_NOTIMPL with GUID_NULL written.
    virtual HRESULT GetClassID(CLSID* classId) = 0;
    // Runs once when the last reference goes, before the object is destroyed.
    virtual void FinalRelease() = 0;
};

// Error information of an object: where its errors come from and how they are reported.
class UnknownErrorBase
{
  public:
    // The error source: the class's ProgID in double quotes, or null for a class that offers no
    // error information (the base; the array classes).
    virtual const char16_t* GetErrorSource();
    // The help file of every error: two double-quote characters.
    virtual const char16_t* GetHelpFile();

    // Sets the calling thread's error information and answers hr unchanged. The description is
    // text when given (an empty text too), else message id of the module's message catalogue.
    // Source = GetErrorSource(), help file = GetHelpFile(), help context 0, GUID = iid.
    // When there is nothing to report (no error source, or an id the catalogue does not hold) the
    // thread's error information is cleared, so that no older, unrelated error is read instead.
    HRESULT ReportError(HRESULT hr, std::uint32_t id, const char16_t* text, REFIID iid);
    HRESULT ReportErrorById(HRESULT hr, std::uint32_t id, REFIID iid);
    HRESULT ReportErrorText(HRESULT hr, const char16_t* text, REFIID iid);

  protected:
    UnknownErrorBase() = default;
    UnknownErrorBase(const UnknownErrorBase&) = default;
    UnknownErrorBase& operator=(const UnknownErrorBase&) = default;
    virtual ~UnknownErrorBase() = default;
};

// Allocates an object, throwing std::bad_alloc when memory runs out.
template <class T, class... Args> T* AllocOrThrow(Args&&... args)
{
    return new T(std::forward<Args>(args)...);
}
// Allocates bytes from the C heap (free with std::free), throwing std::bad_alloc when it cannot.
void* AllocOrThrow(std::size_t bytes);

// Copies classId to *out: S_OK, or E_POINTER for a null out.
HRESULT CopyClassId(const CLSID& classId, CLSID* out) noexcept;

class Unknown : public ITOVUInternalUnknown, public UnknownErrorBase
{
  public:
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    // The non-delegating face (IUnknown of the object's own identity).
    HRESULT QueryInterface(REFIID riid, void** ppv) final;
    ULONG AddRef() final;
    ULONG Release() final;

    const char16_t* GetClassName() override;
    HRESULT GetClassID(CLSID* classId) override;
    void FinalRelease() override;

    // What every public interface's IUnknown part does: forward to the controlling unknown.
    HRESULT DelegateQueryInterface(REFIID riid, void** ppv);
    ULONG DelegateAddRef();
    ULONG DelegateRelease();

    ITOVUInternalUnknown* InternalUnknown() noexcept { return this; }
    IUnknown* ControllingUnknown() const noexcept { return m_controlling; }
    std::uint32_t RefCount() const noexcept { return m_count.load(); }

  protected:
    // Count 1, controlling unknown the object itself; adds the object to the module's live count.
    Unknown() noexcept;
    ~Unknown() override;

    // The class's interfaces, asked by QueryInterface (ppv is not null). The base answers IUnknown,
    // ISupportErrorInfo (only with an error source) and IClassID; anything else gets null and
    // E_NOINTERFACE. A class answers its own IIDs and falls back on its base class.
    virtual HRESULT InternalQueryInterface(REFIID riid, void** ppv);

    // Hands out face after an AddRef through it (reaching the controlling unknown).
    template <class I> static HRESULT AnswerFace(I* face, void** ppv) noexcept
    {
        face->AddRef();
        *ppv = face;
        return S_OK;
    }

  private:
    template <class T> friend struct ClassFactory;

    void SetControllingUnknown(IUnknown* outer) noexcept
    {
        m_controlling = outer ? outer : static_cast<ITOVUInternalUnknown*>(this);
    }

    IUnknown* m_controlling;
    std::atomic<std::uint32_t> m_count{1};
};

// The IUnknown part of public interface I of class Owner: forwards to the controlling unknown.
template <class Owner, class I> struct DelegatingFace : I
{
    HRESULT QueryInterface(REFIID riid, void** ppv) final
    {
        return static_cast<Owner*>(this)->DelegateQueryInterface(riid, ppv);
    }
    ULONG AddRef() final { return static_cast<Owner*>(this)->DelegateAddRef(); }
    ULONG Release() final { return static_cast<Owner*>(this)->DelegateRelease(); }
};

// Unknown with public interfaces, answered by their own IIDs in the listed order.
template <class... Interfaces>
class UnknownObject : public Unknown,
                      public DelegatingFace<UnknownObject<Interfaces...>, Interfaces>...
{
  public:
    // The first public interface, through which the class factory asks for the requested IID.
    using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    FirstInterface* FirstFace() noexcept { return static_cast<FirstInterface*>(this); }

  protected:
    UnknownObject() noexcept = default;

    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override
    {
        HRESULT hr = E_NOINTERFACE;
        ((hr == E_NOINTERFACE && riid == IidOf<Interfaces>()
              ? (hr = AnswerFace(static_cast<Interfaces*>(this), ppv))
              : hr),
         ...);
        if (hr == E_NOINTERFACE)
            return Unknown::InternalQueryInterface(riid, ppv);
        return hr;
    }
};
} // namespace rovadel::com
