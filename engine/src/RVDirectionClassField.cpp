/*
 * Describes one column of an output class and ties it to a real field list. A descriptor either
 * finds its column in an existing class through Locate or creates it through AddDefinition; both
 * record the column's position in m_index, where -1 means that there is no column to write to. The
 * detail functions extend these two for columns with a coded-value domain: LocateCodedField also
 * demands such a domain on the stored field, and AddCodedFieldDefinition finds or makes the domain
 * and attaches it. One of the two paths has to run before the index is used for writing.
 */
#include "engine/RVDirectionClassField.h"

#include "platform/com/ClassFactory.h"

using rovadel::com::CreateRunningObject;
using rovadel::host::ICodedValueDomain;
using rovadel::host::IDomain;
using rovadel::host::IField;
using rovadel::host::IFieldEdit;
using rovadel::host::IFields;
using rovadel::host::IFieldsEdit;
using rovadel::host::IWorkspaceDomains;
namespace ids = rovadel::host::ids;

RVDirectionClassField::RVDirectionClassField(std::int32_t type,
                                             const char16_t* name,
                                             const char16_t* alias,
                                             std::int32_t length,
                                             bool included)
    : m_type(type), m_name(name), m_alias(alias), m_included(included), m_length(length)
{
}

RVDirectionClassField::~RVDirectionClassField() = default;

// S_OK means found or deliberately left out, S_FALSE means missing or of another type, and a
// failure code comes from reading the field that was found. The index is cleared first, so no
// early return leaves a position from an earlier class behind.
HRESULT RVDirectionClassField::Locate(IFields* fields)
{
    m_index = -1;
    if (!m_included)
        return S_OK;
    std::int32_t found = -1;
    if (fields->FindField(m_name, &found) != S_OK || found < 0)
        return S_FALSE;
    ComPtr<IField> field;
    HRESULT hr = fields->get_Field(found, field.Put());
    if (FAILED(hr))
        return hr;
    if (!field)
        return E_UNEXPECTED;
    std::int32_t type = -1;
    hr = field->get_Type(&type);
    if (FAILED(hr))
        return hr;
    if (type != m_type)
        return S_FALSE;
    m_index = found;
    return S_OK;
}

HRESULT RVDirectionClassField::AddDefinition(IWorkspaceDomains*, IFieldsEdit* fields)
{
    if (!m_included)
        return S_OK;
    ComPtr<IFieldEdit> field;
    HRESULT hr = CreateRunningObject(ids::CLSID_Field, field);
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = field->put_Name(m_name)) || FAILED(hr = field->put_AliasName(m_alias)) ||
        FAILED(hr = field->put_Type(m_type)))
        return hr;
    if (m_length > 0 && FAILED(hr = field->put_Length(m_length)))
        return hr;
    ComPtr<IField> definition;
    if (FAILED(hr = field.As(definition)))
        return hr;
    // The count before the add is the position of the appended field: with 5 fields present, the
    // new one becomes index 5. It has to be read before AddField and is stored only on S_OK.
    std::int32_t count = -1;
    fields->get_FieldCount(&count);
    hr = fields->AddField(definition.Get());
    if (hr == S_OK)
        m_index = count;
    return hr;
}

ComPtr<ICodedValueDomain> CreateCodedValueDomain()
{
    ComPtr<ICodedValueDomain> domain;
    CreateRunningObject(ids::CLSID_CodedValueDomain, domain);
    return domain;
}

namespace rovadel::engine::detail
{
void SetCodedValueSlot(CodedValueSlot& slot, std::int32_t code, const char16_t* name)
{
    slot.name = name;
    VARIANT* value = slot.code.Put();
    value->vt = VT_I4;
    value->lVal = code;
}

HRESULT LocateCodedField(RVDirectionClassField& field, IFields* fields)
{
    // The qualified call binds to the base version, so an override that uses this helper does not
    // call itself again. Failure codes are folded into S_FALSE here as well.
    if (field.RVDirectionClassField::Locate(fields) != S_OK)
    {
        field.SetIndex(-1);
        return S_FALSE;
    }
    // An excluded field also gets S_OK from Locate but has index -1, so it must leave before the
    // domain lookup.
    if (!field.IsIncluded())
        return S_OK;
    ComPtr<IField> stored;
    ComPtr<IDomain> domain;
    ComPtr<ICodedValueDomain> coded;
    if (FAILED(fields->get_Field(field.Index(), stored.Put())) || !stored ||
        FAILED(stored->get_Domain(domain.Put())) || !domain || FAILED(domain.As(coded)) || !coded)
    {
        field.SetIndex(-1);
        return S_FALSE;
    }
    return S_OK;
}

namespace
{
// A new coded-value domain named like the field, of its type, holding every named slot in slot
// order.
HRESULT MakeFieldDomain(const RVDirectionClassField& field,
                        std::span<const CodedValueSlot> slots,
                        ComPtr<IDomain>& out)
{
    ComPtr<ICodedValueDomain> coded;
    HRESULT hr = CreateRunningObject(ids::CLSID_CodedValueDomain, coded);
    if (FAILED(hr))
        return hr;
    ComPtr<IDomain> domain;
    if (FAILED(hr = coded.As(domain)) || FAILED(hr = domain->put_Name(field.Name())) ||
        FAILED(hr = domain->put_FieldType(field.Type())))
        return hr;
    for (const CodedValueSlot& slot : slots)
    {
        // VT_EMPTY is 0 and VT_NULL is 1, so slots without a code are passed over; VT_I4, which is
        // 3, goes on.
        if (slot.code->vt <= VT_NULL || slot.name.Get() == nullptr)
            continue;
        if (FAILED(hr = coded->AddCode(*slot.code, slot.name)))
            return hr;
    }
    out = std::move(domain);
    return S_OK;
}
} // namespace

HRESULT AddCodedFieldDefinition(RVDirectionClassField& field,
                                std::span<const CodedValueSlot> slots,
                                IWorkspaceDomains* domains,
                                IFieldsEdit* fields)
{
    HRESULT hr = field.RVDirectionClassField::AddDefinition(domains, fields);
    if (FAILED(hr))
        return hr;
    if (domains == nullptr || !field.IsIncluded())
        return S_OK;
    ComPtr<IDomain> domain;
    if (FAILED(hr = domains->get_DomainByName(field.Name(), domain.Put())))
        return hr;
    // A domain that already has this name is reused as it stands, and the slots are then ignored.
    if (!domain)
    {
        if (FAILED(hr = MakeFieldDomain(field, slots, domain)))
            return hr;
        std::int32_t id = 0;
        if (FAILED(hr = domains->AddDomain(domain.Get(), &id)))
            return hr;
    }
    ComPtr<IField> added;
    if (FAILED(hr = fields->get_Field(field.Index(), added.Put())))
        return hr;
    ComPtr<IFieldEdit> edit;
    // When get_Field succeeds without giving a field, hr is still a success code, hence
    // E_UNEXPECTED.
    if (!added || FAILED(hr = added.As(edit)))
        return FAILED(hr) ? hr : E_UNEXPECTED;
    return edit->putref_Domain(domain.Get());
}
} // namespace rovadel::engine::detail
