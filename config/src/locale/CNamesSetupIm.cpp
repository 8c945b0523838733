/*
 * Keeps field names in one flat array, four to a family, so that field 1 of family 2 is at 2 * 4 +
 * 1 = 9. Families are added whole or not at all, which keeps the array's size a multiple of four,
 * as the count and the lookup require.
 */
#include "locale/CNamesSetupIm.h"

#include "core/TextFormat.h"

namespace
{

constexpr std::uint32_t kFieldsPerFamily = 4;

CMyString Joined(const char16_t* first, const char16_t* second)
{
    // Field names are machine text: no locale takes part.
    return FormatInvariantString(u"%s%s", first, second);
}

} // namespace

std::uint32_t CNamesSetupIm::GetCount()
{
    return static_cast<std::uint32_t>(m_fields.GetSize()) / kFieldsPerFamily;
}

const CMyString& CNamesSetupIm::GetFieldName(std::uint32_t family, std::uint32_t field)
{
    // Static because the result is a reference, which must outlive the call.
    static const CMyString kEmpty;
    if (family >= GetCount() || field >= kFieldsPerFamily)
        return kEmpty;
    return m_fields[static_cast<std::int32_t>(family * kFieldsPerFamily + field)];
}

void CNamesSetupIm::AddFamily(const char16_t* name)
{
    // Built aside first so that a failure leaves no partial family behind.
    CMyString fields[kFieldsPerFamily] = {CMyString(name), Joined(u"BASE_", name),
                                          Joined(name, u"_TYPE"), Joined(name, u"_DIRECTION")};
    const std::int32_t size = m_fields.GetSize();
    try
    {
        for (CMyString& text : fields)
            m_fields.Add(std::move(text));
    }
    catch (...)
    {
        // Removes the fields already added, so that later families stay aligned.
        while (m_fields.GetSize() > size)
            m_fields.RemoveAt(m_fields.GetSize() - 1);
        throw;
    }
}
