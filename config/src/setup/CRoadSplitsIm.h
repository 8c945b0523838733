#pragma once

// CRoadSplitsIm: the road splits of a setup, one table. Created with MakeMyUnk<CRoadSplitsIm>().

#include "config/CDirSetupI.h"

class CRoadSplitsIm : public CRoadSplitsI
{
  public:
    CRoadSplitsIm();
    ~CRoadSplitsIm() override;
    CRoadSplitsIm(const CRoadSplitsIm&) = delete;
    CRoadSplitsIm& operator=(const CRoadSplitsIm&) = delete;

    bool GetTable(CMyUnkPtr<CTableI>& table) override;
    void SetTable(const CMyUnkPtr<CTableI>& table);

  private:
    CMyUnkPtr<CTableI> m_table;
};
