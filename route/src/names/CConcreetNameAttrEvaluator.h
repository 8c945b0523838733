#pragma once

// CConcreetNameAttrEvaluator: the evaluator of one road-name attribute (attribute j of the names
// data source, family j / 4). It answers texts, takes texts put in, and binds and clears the
// shared data source; every other request throws "Not implemented". Create it with
// MakeMyUnk<CConcreetNameAttrEvaluator>(source, j).

#include "core/CMyUnkPtr.h"
#include "names/CDataNameGen.h"
#include "route/CAttributeEvalBase.h"

#include <cstdint>

class CConcreetNameAttrEvaluator : public CAttributeEvalBase
{
  public:
    CConcreetNameAttrEvaluator(CMyUnkPtr<CDataNameGen> source, std::uint32_t attribute);

    const char16_t* GetString(std::uint32_t i) override;
    void SetString(std::uint32_t i, const char16_t* text) override;
    void SetPath(const CMyUnkPtr<CPathI>& path) override;
    void Clear() override;

  protected:
    ~CConcreetNameAttrEvaluator() override;

  private:
    CMyUnkPtr<CDataNameGen> m_source;
    std::uint32_t m_attribute;
};
