#include "setup/CRoadSplitsIm.h"

CRoadSplitsIm::CRoadSplitsIm() = default;
CRoadSplitsIm::~CRoadSplitsIm() = default;

bool CRoadSplitsIm::GetTable(CMyUnkPtr<CTableI>& table)
{
    if (m_table.IsEmpty())
        return false;
    table = m_table;
    return true;
}

void CRoadSplitsIm::SetTable(const CMyUnkPtr<CTableI>& table) { m_table = table; }
