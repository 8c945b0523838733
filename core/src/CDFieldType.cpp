/*
 * Each factory makes a new field object, copies its own settings into it where it has some, and
 * hands it back through the base pointer.
 */
#include "core/CDFieldType.h"

#include "core/CMyUnkWrap.h"

#include <utility>

void CFLOAT64FFact::Create(CMyUnkPtr<CDFieldType>& field) const
{
    field = CMyUnkPtr<CDFieldType>(MakeMyUnk<CFLOAT64FieldImpl>());
}

void CINT32FFact::Create(CMyUnkPtr<CDFieldType>& field) const
{
    // Held by its concrete type first, because the settings are written before the pointer is
    // converted to the base type.
    CMyUnkPtr<CINT32FieldImpl> made = MakeMyUnk<CINT32FieldImpl>();
    made->m_property = m_property;
    field = CMyUnkPtr<CDFieldType>(std::move(made));
}

void CStringFFact::Create(CMyUnkPtr<CDFieldType>& field) const
{
    CMyUnkPtr<CStringFieldImpl> made = MakeMyUnk<CStringFieldImpl>();
    made->m_length = m_length;
    field = CMyUnkPtr<CDFieldType>(std::move(made));
}

void CShpF64FFact::Create(CMyUnkPtr<CDFieldType>& field) const
{
    CMyUnkPtr<CShapeF64FieldImpl> made = MakeMyUnk<CShapeF64FieldImpl>();
    made->m_geometryKind = m_geometryKind;
    made->m_property2 = m_property2;
    made->m_property3 = m_property3;
    made->m_property4 = m_property4;
    field = CMyUnkPtr<CDFieldType>(std::move(made));
}
