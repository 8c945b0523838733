/*
 * Ties a style list and a language list together under one root object, which gets both at
 * construction and has no setter to change them.
 */
#pragma once

// The configuration root and the style list.

#include "config/CDirConfigI.h"
#include "model/DirConfigModelHelpers.h"

class CDirConfigIm : public CDirConfigI
{
  public:
    CDirConfigIm(const CMyUnkPtr<CDirConfigStylesI>& styles,
                 const CMyUnkPtr<CDirLanguagesI>& languages);

    void GetStyles(CMyUnkPtr<CDirConfigStylesI>& styles) override;
    void GetLanguages(CMyUnkPtr<CDirLanguagesI>& languages) override;

  private:
    CMyUnkPtr<CDirConfigStylesI> m_styles;
    CMyUnkPtr<CDirLanguagesI> m_languages;
};

class CDirConfigStylesIm : public CDirConfigStylesI
{
  public:
    std::uint32_t GetCount() override;
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigStyleI>& style) override;
    void GetDefaultStyle(CMyUnkPtr<CDirConfigStyleI>& style) override;

    // Appends a style; a default one also becomes the default style.
    void AddStyle(const CMyUnkPtr<CDirConfigStyleI>& style, bool isDefault);

  private:
    rovadel::config::detail::CDirItemList<CDirConfigStyleI> m_styles;
    // Refers to a style that is also in m_styles; empty until AddStyle is called with isDefault
    // true.
    CMyUnkPtr<CDirConfigStyleI> m_default;
};
