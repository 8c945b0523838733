#include "setup/CLandmarkSourceIm.h"

#include "network/CDataSourceCollection.h"
#include "network/CTableI.h"

#include <utility>

CLandmarkSourceIm::CLandmarkSourceIm(SValues values) : m_values(std::move(values)) {}
CLandmarkSourceIm::~CLandmarkSourceIm() = default;

std::uint32_t CLandmarkSourceIm::GetSourceId() { return m_values.sourceId; }

bool CLandmarkSourceIm::GetTable(CMyUnkPtr<CTableI>& table)
{
    if (m_built == 0 || m_values.dataSources.IsEmpty())
        return false;
    try
    {
        std::uint32_t index = 0;
        if (!m_values.dataSources->Find(m_values.tableName.GetText(), index))
            return false;
        CMyUnkPtr<CCustomDataSourceI> source;
        if (!m_values.dataSources->GetItem(index, source) || source.IsEmpty())
            return false;
        CMyUnkPtr<CTableI> found;
        if (!source->GetTable(found) || found.IsEmpty())
            return false;
        table = std::move(found);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

std::uint32_t CLandmarkSourceIm::GetFlag() { return m_values.flag; }
const char16_t* CLandmarkSourceIm::GetSecondText() { return m_values.secondText.GetText(); }
const char16_t* CLandmarkSourceIm::GetThirdText() { return m_values.thirdText.GetText(); }

void CLandmarkSourceIm::GetDistances(double& searchDistance, double& mapUnitsPerMile)
{
    searchDistance = m_values.searchDistance;
    mapUnitsPerMile = m_values.mapUnitsPerMile;
}
