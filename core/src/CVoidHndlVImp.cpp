/*
 * Keeps an object pointer, its type and an accompanying interface, hands them out together, and
 * clones itself onto the heap; a failed allocation returns 0 and leaves clone untouched.
 */
#include "core/CVoidHndlVImp.h"

#include <new>

CVoidHndlVImp::CVoidHndlVImp(const CVoidHndlVImp& other, bool onHeap)
    : m_face(this, nullptr, !onHeap), m_object(other.m_object), m_type(other.m_type),
      m_objectFace(other.m_objectFace)
{
}

CVoidHndlVImp::~CVoidHndlVImp() = default;

const char* CVoidHndlVImp::GetTypeName() const
{
    return kVoidHandleTypeName;
}

int CVoidHndlVImp::Clone(CMyUnkPtr<CVoidHndlVInt>& clone)
{
    auto* const copy = new (std::nothrow) CVoidHndlVImp(*this, true);
    if (copy == nullptr)
        return 0;
    clone = CMyUnkPtr<CVoidHndlVInt>(copy->GetUnknown(), copy);
    return 1;
}

void CVoidHndlVImp::GetRaw(CMyUnknownIPtr& face, void*& object, const std::type_info*& type)
{
    face = m_objectFace;
    // Object and type are given out only along with a face; without one, all three come out null.
    object = m_objectFace ? m_object : nullptr;
    type = m_objectFace ? m_type : nullptr;
}

CMyUnknownI* CVoidHndlVImp::GetUnknown()
{
    return &m_face;
}
