#pragma once

// CLngStringGeneratorIm: generates one token tree into a string.

#include "core/CMyUnkPtr.h"
#include "language/CLngStringGeneratorI.h"

class CLngTokenI;

class CLngStringGeneratorIm : public CLngStringGeneratorI
{
  public:
    explicit CLngStringGeneratorIm(CMyUnkPtr<CLngTokenI> root) noexcept;
    ~CLngStringGeneratorIm() override;

    // Generates the root token from the starting context of callerData.
    void Generate(void* callerData, CMyUnkPtr<CLngStringI>& string) override;

  private:
    CMyUnkPtr<CLngTokenI> m_root;
};
