/*
 * Looks up shield texts in the source's descriptions, treating a null text as empty and failing
 * when there are no descriptions.
 */
#include "names/CNameValueMapIm.h"

#include "config/CDirSetupI.h"

#include <utility>

CNameValueMapIm::CNameValueMapIm(CMyUnkPtr<CDirShieldDescI> descriptions)
    : m_descriptions(std::move(descriptions))
{
}

CNameValueMapIm::~CNameValueMapIm() = default;

bool CNameValueMapIm::Lookup(const char16_t* text, const char16_t*& found)
{
    return m_descriptions && m_descriptions->FindDescription(text != nullptr ? text : u"", found);
}
