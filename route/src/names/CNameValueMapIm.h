#pragma once

// CNameValueMapIm: the shield descriptions of a source as a value map: a shield type code is
// replaced by its description. Create it with MakeMyUnk<CNameValueMapIm>(descriptions).

#include "core/CMyUnkPtr.h"
#include "route/CNameGenI.h"

class CDirShieldDescI;

class CNameValueMapIm : public CNameValueMapI
{
  public:
    explicit CNameValueMapIm(CMyUnkPtr<CDirShieldDescI> descriptions);
    ~CNameValueMapIm() override;

    bool Lookup(const char16_t* text, const char16_t*& found) override;

  private:
    CMyUnkPtr<CDirShieldDescI> m_descriptions;
};
