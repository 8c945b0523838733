#include "setup/CDirShieldDescIm.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

bool CDirShieldDescIm::FindDescription(const char16_t* type, const char16_t*& description)
{
    const char16_t* wanted = type != nullptr ? type : u"";
    for (const SPair& pair : m_pairs)
        if (u_strcasecmp(pair.type.GetText(), wanted, U_FOLD_CASE_DEFAULT) == 0)
        {
            description = pair.description.GetText();
            return true;
        }
    return false;
}

void CDirShieldDescIm::Add(const char16_t* type, const char16_t* description)
{
    SPair pair;
    pair.type = type;
    pair.description = description;
    m_pairs.Add(std::move(pair));
}
