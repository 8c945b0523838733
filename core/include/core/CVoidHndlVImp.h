#pragma once

// Handles to one opaque counted object, the way value maps store object references.
//
// The held object is a counted pair of any interface type. A handle remembers that type, and Get
// hands the object back only as the same type, so a reader cannot take it for something else.

#include "core/CMyUnkMember.h"
#include "core/CMyUnkPtr.h"

#include <typeinfo>

// The type name every object handle answers.
inline constexpr const char* kVoidHandleTypeName = "BM::CVoidHndlVInt";

class CVoidInt
{
  public:
    virtual ~CVoidInt() = default;

    // The handle kind's name, "BM::CVoidHndlVInt" for object handles.
    virtual const char* GetTypeName() const = 0;

  protected:
    CVoidInt() = default;
    CVoidInt(const CVoidInt&) = default;
    CVoidInt& operator=(const CVoidInt&) = default;
};

class CVoidHndlVInt : public CVoidInt
{
  public:
    // A new handle on the heap holding the same object: 1 and the counted pair, or 0 (clone
    // untouched) when memory fails.
    virtual int Clone(CMyUnkPtr<CVoidHndlVInt>& clone) = 0;
    // The held object's face and pointer, counted into face, and the type it was stored as.
    // Empty (null face and object) when the handle holds nothing.
    virtual void GetRaw(CMyUnknownIPtr& face, void*& object, const std::type_info*& type) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

    // The held object as a pair of T: true when it was stored as CMyUnkPtr<T>; false (object
    // emptied) when the handle holds nothing or an object of another type.
    template <class T> bool Get(CMyUnkPtr<T>& object)
    {
        CMyUnknownIPtr face;
        void* raw = nullptr;
        const std::type_info* type = nullptr;
        GetRaw(face, raw, type);
        if (face.Get() == nullptr || raw == nullptr || type == nullptr || *type != typeid(T))
        {
            object.Release();
            return false;
        }
        object = CMyUnkPtr<T>(face.Get(), static_cast<T*>(raw));
        return true;
    }
};

class CVoidHndlVImp final : public CVoidHndlVInt
{
  public:
    // A handle holding object. onHeap: the handle was made with new and its last Release deletes
    // it; otherwise it lives inside its owner and is never deleted through its face.
    template <class T>
    CVoidHndlVImp(const CMyUnkPtr<T>& object, bool onHeap)
        : m_face(this, nullptr, !onHeap), m_object(object.Get()), m_type(&typeid(T)),
          m_objectFace(object.GetUnk())
    {
        if (m_object == nullptr)
            m_type = nullptr;
    }
    CVoidHndlVImp(const CVoidHndlVImp&) = delete;
    CVoidHndlVImp& operator=(const CVoidHndlVImp&) = delete;
    ~CVoidHndlVImp() override;

    const char* GetTypeName() const override;
    int Clone(CMyUnkPtr<CVoidHndlVInt>& clone) override;
    void GetRaw(CMyUnknownIPtr& face, void*& object, const std::type_info*& type) override;
    CMyUnknownI* GetUnknown() override;

  private:
    // A copy of other's object on the heap.
    CVoidHndlVImp(const CVoidHndlVImp& other, bool onHeap);

    CMyUnkMember<CVoidHndlVImp> m_face;
    void* m_object;
    const std::type_info* m_type;
    CMyUnknownIPtr m_objectFace;
};
