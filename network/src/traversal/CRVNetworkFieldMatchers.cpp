/*
 * Decides which table fields hold attribute values, and under what attribute name. One matcher
 * strips a fixed prefix, the other looks for a known restriction name inside the field name.
 */
#include "host/geodatabase/Fields.h"
#include "network/CRVNetworkFieldMatcherI.h"

#include <string_view>

namespace
{
constexpr std::u16string_view kCumulativePrefix = u"Cumul_";

bool ReadFieldName(rovadel::host::IField* field, qm::BString* name)
{
    return field != nullptr && SUCCEEDED(field->get_Name(name->Put()));
}
} // namespace

bool CRVCumulativeAttributesMatcher::Match(rovadel::host::IField* field, qm::BString* attributeName)
{
    qm::BString name;
    if (!ReadFieldName(field, &name))
        return false;
    // "Cumul_Time" yields "Time"; "Cumul_" alone is refused because no name would remain.
    if (name.Find(kCumulativePrefix) != 0 || name.Length() <= kCumulativePrefix.size())
        return false;
    *attributeName = name.View().substr(kCumulativePrefix.size());
    return true;
}

bool CRVSoftRestrictionAttributesMatcher::Match(rovadel::host::IField* field,
                                                qm::BString* attributeName)
{
    qm::BString name;
    if (!ReadFieldName(field, &name))
        return false;
    const qm::BString* best = nullptr;
    for (const qm::BString& restriction : m_names)
    {
        // An empty name would be contained in every field.
        if (restriction.IsEmpty() || name.Find(restriction.View()) < 0)
            continue;
        // The longest name wins, so with "Toll" and "Toll Road" a field containing "Toll Road"
        // goes to the latter.
        if (best == nullptr || restriction.Length() > best->Length())
            best = &restriction;
    }
    if (best == nullptr)
        return false;
    *attributeName = *best;
    return true;
}
