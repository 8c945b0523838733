#pragma once

// CDirShieldDescIm: shield descriptions by shield type, in the order read (the first of equal
// types wins). Created with MakeMyUnk<CDirShieldDescIm>().

#include "config/CDirSetupI.h"
#include "core/CMyArray.h"
#include "core/CMyString.h"

class CDirShieldDescIm : public CDirShieldDescI
{
  public:
    CDirShieldDescIm() = default;
    ~CDirShieldDescIm() override = default;
    CDirShieldDescIm(const CDirShieldDescIm&) = delete;
    CDirShieldDescIm& operator=(const CDirShieldDescIm&) = delete;

    bool FindDescription(const char16_t* type, const char16_t*& description) override;
    void Add(const char16_t* type, const char16_t* description);

  private:
    struct SPair
    {
        CMyString type;
        CMyString description;
    };
    CMyArray<SPair> m_pairs;
};
