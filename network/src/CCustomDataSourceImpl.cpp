/*
 * Answers queries about a data source from plain members that CreateCustomDataSource fills in. The
 * field description pairs each index with a flag, and the flag alone decides whether the index is
 * reported.
 */
#include "CCustomDataSourceImpl.h"

#include "core/CMyUnkWrap.h"

bool CFieldsDescStaticImpl::GetFirstFieldIndex(std::uint32_t& index)
{
    // The caller's index stays untouched when there is no such field.
    if (hasFirst == 0)
        return false;
    index = first;
    return true;
}

bool CFieldsDescStaticImpl::GetSecondFieldIndex(std::uint32_t& index)
{
    if (hasSecond == 0)
        return false;
    index = second;
    return true;
}

const char16_t* CCustomDataSourceImpl::GetName() { return name.GetText(); }

bool CCustomDataSourceImpl::GetTable(CMyUnkPtr<CTableI>& out)
{
    // Returns true even for an empty table pointer, so the pointer itself has to be tested.
    out = table;
    return true;
}

bool CCustomDataSourceImpl::GetFieldsDesc(CMyUnkPtr<CDataSourceFieldsDescI>& description)
{
    description = fieldsDesc;
    return true;
}

CMyUnkPtr<CCustomDataSourceI> CreateCustomDataSource(const char16_t* name,
                                                     const CMyUnkPtr<CTableI>& table)
{
    CMyUnkPtr<CCustomDataSourceImpl> source = MakeMyUnk<CCustomDataSourceImpl>();
    source->name = name != nullptr ? name : u"";
    source->table = table;
    // Both flags of a new description are 0, so it reports no fields until someone sets them.
    source->fieldsDesc = MakeMyUnk<CFieldsDescStaticImpl>();
    return source;
}
