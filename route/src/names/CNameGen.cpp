/*
 * Presents the fields of one source as a single numbered list: the shield at index 0 when there is
 * one, then the name sets. Init builds the list and must come first; the other methods translate a
 * list index and a component key or position into what the source setup holds.
 */
#include "names/CNameGen.h"

#include "config/CDirSetupI.h"
#include "core/CMyUnkWrap.h"
#include "core/TextFormat.h"
#include "names/CNameValueMapIm.h"

namespace
{
constexpr std::uint32_t kKinds[8] = {2, 3, 3, 4, 2, 2, 2, 2};
// The keys of a name field in component order, and of the two shield fields.
constexpr std::uint32_t kNameKeys[8] = {2, 0, 1, 3, 4, 5, 6, 7};
constexpr std::uint32_t kShieldTypeKeys[2] = {2, 1};
constexpr std::uint32_t kShieldKey = 2;
constexpr std::uint32_t kShieldTypeKey = 1;
} // namespace

CNameGen::CNameGen() = default;
CNameGen::~CNameGen() = default;

void CNameGen::Init(const CMyUnkPtr<CDirSourceSetupI>& setup)
{
    m_setup = setup;
    m_fieldNames.RemoveAll();
    m_shieldKind = setup ? setup->GetShieldFieldsKind() : 0u;
    m_hasShield = m_shieldKind != 0 ? 1u : 0u;
    m_shieldField = kNoNameField;
    if (m_hasShield != 0)
    {
        m_shieldField = 0;
        m_fieldNames.Add(CMyString(u"Shield"));
    }
    m_firstNameField = static_cast<std::uint32_t>(m_fieldNames.GetSize());
    const std::uint32_t sets = setup ? setup->GetNameCount() : 0u;
    // With a shield and three name sets the list is Shield, Name, Name1, Name2.
    for (std::uint32_t n = 0; n < sets; ++n)
        m_fieldNames.Add(n == 0 ? CMyString(u"Name") : FormatInvariantString(u"Name%lu", n));
}

std::uint32_t CNameGen::GetComponentKind(std::uint32_t k) { return k < 8 ? kKinds[k] : 0u; }

std::uint32_t CNameGen::GetFieldCount()
{
    return static_cast<std::uint32_t>(m_fieldNames.GetSize());
}

void CNameGen::GetFieldName(std::uint32_t f, CMyString& name)
{
    if (f < GetFieldCount())
        name = m_fieldNames[static_cast<std::int32_t>(f)];
    else
        name.Empty();
}

std::uint32_t CNameGen::GetComponentCount() { return 8; }

// The value is emptied first, so an unknown field, an unused key or a failed setup call leaves it
// empty rather than stale.
void CNameGen::GetComponentValue(std::uint32_t f, std::uint32_t k, CMyString& value)
{
    value.Empty();
    if (!m_setup || f >= GetFieldCount())
        return;
    const char16_t* text = nullptr;
    bool found = false;
    // The setup counts name sets without the shield, so m_hasShield is taken off the index: with a
    // shield, field 1 is name set 0.
    if (IsShieldField(f))
    {
        if (k == kShieldTypeKey && m_shieldKind == 2)
            found = m_setup->GetShieldTypeField(text);
        else if (k == kShieldKey)
            found = m_shieldKind == 2 ? m_setup->GetShieldNumberField(text)
                                      : m_setup->GetShieldField(text);
    }
    else
        found = m_setup->GetNameField(static_cast<std::int32_t>(f - m_hasShield), k, text);
    if (found && text != nullptr)
        value = text;
}

std::uint32_t CNameGen::GetFieldComponentCount(std::uint32_t f)
{
    if (f >= GetFieldCount())
        return 0;
    if (IsShieldField(f))
        return m_shieldKind == 2 ? 2u : 1u;
    return 8;
}

// Turns a position into a component key: position 1 of a name field is key 0. A shield answers two
// positions whatever its kind; GetFieldComponentCount is what limits other kinds than 2 to one.
std::uint32_t CNameGen::GetComponentID(std::uint32_t f, std::uint32_t p)
{
    if (IsShieldField(f))
        return p < 2 ? kShieldTypeKeys[p] : kNoNameField;
    return p < 8 ? kNameKeys[p] : kNoNameField;
}

// Only the type component of a kind 2 shield has a map; otherwise the caller's pointer is left as
// it was. A nonzero shield kind implies that m_setup is set.
bool CNameGen::GetValueMap(std::uint32_t f, std::uint32_t k, CMyUnkPtr<CNameValueMapI>& map)
{
    if (!IsShieldField(f) || m_shieldKind != 2 || k != kShieldTypeKey)
        return false;
    CMyUnkPtr<CDirShieldDescI> descriptions;
    if (!m_setup->GetShieldDesc(descriptions) || !descriptions)
        return false;
    map = MakeMyUnk<CNameValueMapIm>(descriptions);
    return true;
}

std::uint32_t CNameGen::GetFieldCountForSlot(std::uint32_t) { return GetFieldCount(); }

std::uint32_t CNameGen::MapFieldIndex(std::uint32_t slot, std::uint32_t position)
{
    // Slot 0 tries the shield first, later slots the main name: Shield, Name, Name1 is read by
    // slot 1 as Name, Shield, Name1.
    if (slot != 0 && m_hasShield != 0 && GetFieldCount() >= 2 && position < 2)
        return position == 0 ? 1u : 0u;
    return position;
}

void CNameGen::GetMappedFieldName(std::uint32_t slot, std::uint32_t position, CMyString& name)
{
    GetFieldName(MapFieldIndex(slot, position), name);
}
