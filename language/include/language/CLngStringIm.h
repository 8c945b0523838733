#pragma once

// CLngStringIm: a generated string, the plain concatenation of a token result's pieces, or a
// copy of a given text.

#include "core/CMyUnkPtr.h"
#include "language/CLngStringI.h"

class CLngTokenResultI;

class CLngStringIm : public CLngStringI
{
  public:
    // Joins the pieces of result in order (none gives ""); the variable flag plays no part.
    explicit CLngStringIm(const CMyUnkPtr<CLngTokenResultI>& result);
    // A copy of text (null gives "").
    explicit CLngStringIm(const char16_t* text);
    CLngStringIm(const CLngStringIm&) = delete;
    CLngStringIm& operator=(const CLngStringIm&) = delete;
    ~CLngStringIm() override;

    const char16_t* GetText() override { return m_text; }

  private:
    char16_t* m_text;
};
