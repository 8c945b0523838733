#include "route/SourceClassTable.h"

#include "core/Ensure.h"
#include "network/CTableI.h"
#include "network/CTablesCollI.h"

void CSourceClassTable::Add(std::uint32_t sourceId, std::uint32_t classId)
{
    m_sourceIds.Add(sourceId);
    m_classIds.Add(classId);
}

bool CSourceClassTable::Find(std::uint32_t sourceId, std::uint32_t& classId) const noexcept
{
    const std::int32_t count = m_sourceIds.GetSize();
    if (sourceId < static_cast<std::uint32_t>(count) &&
        m_sourceIds[static_cast<std::int32_t>(sourceId)] == sourceId)
    {
        classId = m_classIds[static_cast<std::int32_t>(sourceId)];
        return true;
    }
    for (std::int32_t i = 0; i < count; ++i)
        if (m_sourceIds[i] == sourceId)
        {
            classId = m_classIds[i];
            return true;
        }
    return false;
}

void CSourceClassTable::Clear() noexcept
{
    m_sourceIds.Free();
    m_classIds.Free();
}

CSourceClassTable BuildSourceClassTable(CTablesCollI& tables)
{
    CSourceClassTable classes;
    const std::uint32_t count = tables.GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t sourceId = 0;
        std::uint32_t elementType = 0;
        CMyUnkPtr<CTableI> table;
        EnsureImplemented(tables.GetSourceInfo(i, sourceId, elementType) &&
                          tables.GetTable(sourceId, table) && table);
        classes.Add(sourceId, table->GetClassId());
    }
    return classes;
}
