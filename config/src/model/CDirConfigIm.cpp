/*
 * Keeps the styles and languages of a configuration and gives callers references to them through
 * CopyReference.
 */
#include "model/CDirConfigIm.h"

using rovadel::config::detail::CopyReference;

CDirConfigIm::CDirConfigIm(const CMyUnkPtr<CDirConfigStylesI>& styles,
                           const CMyUnkPtr<CDirLanguagesI>& languages)
    : m_styles(styles), m_languages(languages)
{
}

void CDirConfigIm::GetStyles(CMyUnkPtr<CDirConfigStylesI>& styles)
{
    CopyReference(m_styles, styles);
}

void CDirConfigIm::GetLanguages(CMyUnkPtr<CDirLanguagesI>& languages)
{
    CopyReference(m_languages, languages);
}

std::uint32_t CDirConfigStylesIm::GetCount() { return m_styles.GetCount(); }

void CDirConfigStylesIm::GetItem(std::int32_t index, CMyUnkPtr<CDirConfigStyleI>& style)
{
    m_styles.GetItem(index, style);
}

void CDirConfigStylesIm::GetDefaultStyle(CMyUnkPtr<CDirConfigStyleI>& style)
{
    CopyReference(m_default, style);
}

void CDirConfigStylesIm::AddStyle(const CMyUnkPtr<CDirConfigStyleI>& style, bool isDefault)
{
    m_styles.Add(style);
    // The style is in the list either way, so the default one is also counted and found by index.
    // When several are added as default, the last one wins.
    if (isDefault)
        m_default = style;
}
