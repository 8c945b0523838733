#pragma once

// CLandmarkSourceI implementation: one landmark table of a network source, opened by name through
// the shared data sources. Created with MakeMyUnk<CLandmarkSourceIm>(values).

#include "config/CDirSetupI.h"
#include "core/CMyString.h"

#include <cstdint>

class CDataSourceCollection;

class CLandmarkSourceIm : public CLandmarkSourceI
{
  public:
    struct SValues
    {
        CMyUnkPtr<CDataSourceCollection> dataSources;
        CMyString tableName;
        std::uint32_t flag = 1;
        CMyString secondText;
        CMyString thirdText;
        double searchDistance = 0.0;
        double mapUnitsPerMile = 0.0;
        std::uint32_t sourceId = 0;
    };

    explicit CLandmarkSourceIm(SValues values);
    ~CLandmarkSourceIm() override;
    CLandmarkSourceIm(const CLandmarkSourceIm&) = delete;
    CLandmarkSourceIm& operator=(const CLandmarkSourceIm&) = delete;

    std::uint32_t GetSourceId() override;
    bool GetTable(CMyUnkPtr<CTableI>& table) override;
    std::uint32_t GetFlag() override;
    const char16_t* GetSecondText() override;
    const char16_t* GetThirdText() override;
    void GetDistances(double& searchDistance, double& mapUnitsPerMile) override;
    const char16_t* GetTableName() const noexcept { return m_values.tableName.GetText(); }

  private:
    std::uint32_t m_built = 1;
    SValues m_values;
};
