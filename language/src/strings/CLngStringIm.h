#pragma once

// CLngStringIm: a generated string, the plain concatenation of a token result's pieces.

#include "core/CMyUnkPtr.h"
#include "language/CLngStringI.h"

class CLngTokenResultI;

class CLngStringIm : public CLngStringI
{
  public:
    // Joins the pieces of result in order (none gives ""); the variable flag plays no part.
    explicit CLngStringIm(const CMyUnkPtr<CLngTokenResultI>& result);
    CLngStringIm(const CLngStringIm&) = delete;
    CLngStringIm& operator=(const CLngStringIm&) = delete;
    ~CLngStringIm() override;

    const char16_t* GetText() override { return m_text; }

  private:
    char16_t* m_text;
};
