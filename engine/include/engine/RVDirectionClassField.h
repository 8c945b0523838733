#pragma once

// The field descriptors of the output tables' schemas. A descriptor is one field of a table: its
// host type, name, alias and string length, whether the schema includes it, and its position in
// the class once it is located or created. A coded field also carries the names of its codes and
// is created with the coded-value domain of its own name.
//
// Positions are the host's, which count the object-id field (0) and the shape field (1); a
// descriptor that is not located has the position -1.

#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Workspace.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/BString.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

class RVDirectionClassField
{
  public:
    // A descriptor of the host field type `type` (rovadel::host::FieldType). A length of 0 leaves
    // a string field's length to the host. Throws std::bad_alloc.
    RVDirectionClassField(std::int32_t type,
                          const char16_t* name,
                          const char16_t* alias,
                          std::int32_t length = 0,
                          bool included = true);
    virtual ~RVDirectionClassField();
    RVDirectionClassField(const RVDirectionClassField&) = delete;
    RVDirectionClassField& operator=(const RVDirectionClassField&) = delete;

    // Finds the field by name (ignoring case) among the fields of a class. S_OK with its position
    // when it is there with the descriptor's type; S_FALSE and unlocated when it is absent or of
    // another type (a value is never written into a field of another type); the HRESULT of a
    // failed host call, unlocated. An excluded descriptor answers S_OK at once and stays
    // unlocated.
    virtual HRESULT Locate(rovadel::host::IFields* fields);
    // Appends a new field of the descriptor's name, alias, type and length to fields and takes
    // its position there; the HRESULT of adding it (or of a failed host call). An excluded
    // descriptor adds nothing and answers S_OK. domains (the workspace's, or null) serve coded
    // fields. Throws std::bad_alloc.
    virtual HRESULT AddDefinition(rovadel::host::IWorkspaceDomains* domains,
                                  rovadel::host::IFieldsEdit* fields);

    std::int32_t Type() const noexcept { return m_type; }
    BSTR Name() const noexcept { return m_name; }
    BSTR Alias() const noexcept { return m_alias; }
    // The string length given to a created field; 0: the host's default.
    std::int32_t Length() const noexcept { return m_length; }
    bool IsIncluded() const noexcept { return m_included; }
    // The host position of the field in the bound or created class; -1 when unlocated.
    std::int32_t Index() const noexcept { return m_index; }
    void SetIndex(std::int32_t index) noexcept { m_index = index; }

  private:
    std::int32_t m_type;
    qm::BString m_name;
    qm::BString m_alias;
    std::int32_t m_index = -1;
    bool m_included;
    std::int32_t m_length;
};

// One code of a coded field: slot i holds code i when the field's table names it, else no code
// (an empty variant and a null name).
struct CodedValueSlot
{
    rovadel::com::VariantOwner code;
    qm::BString name;
};

namespace rovadel::engine::detail
{
// Gives slot the integer code and its name. Throws std::bad_alloc.
void SetCodedValueSlot(CodedValueSlot& slot, std::int32_t code, const char16_t* name);
// The coded field's Locate: the descriptor's, and then only a field with a coded-value domain
// counts as found (S_FALSE and unlocated otherwise, whatever failed).
HRESULT LocateCodedField(RVDirectionClassField& field, rovadel::host::IFields* fields);
// The coded field's AddDefinition: the descriptor's; then, with workspace domains, the domain of
// the field's name is attached: the workspace's own when it has one (unchanged, whatever its
// codes), else a new coded-value domain of every named slot in slot order, added to the
// workspace first.
HRESULT AddCodedFieldDefinition(RVDirectionClassField& field,
                                std::span<const CodedValueSlot> slots,
                                rovadel::host::IWorkspaceDomains* domains,
                                rovadel::host::IFieldsEdit* fields);
} // namespace rovadel::engine::detail

// An integer field whose values are the codes of the enumeration E, with N code slots (codes 0 to
// N - 1) of which the table given names some.
template <class E, std::size_t N>
class RVDirectionClassCodedField final : public RVDirectionClassField
{
  public:
    struct Code
    {
        E code;
        const char16_t* name;
    };
    static constexpr std::size_t kSlotCount = N;

    // codes: a table that outlives the field.
    RVDirectionClassCodedField(const char16_t* name,
                               const char16_t* alias,
                               std::span<const Code> codes)
        : RVDirectionClassField(rovadel::host::kFieldInteger, name, alias), m_codes(codes)
    {
        for ([[maybe_unused]] const Code& c : codes)
            assert(static_cast<std::size_t>(c.code) < N);
    }

    HRESULT Locate(rovadel::host::IFields* fields) override
    {
        return rovadel::engine::detail::LocateCodedField(*this, fields);
    }
    HRESULT AddDefinition(rovadel::host::IWorkspaceDomains* domains,
                          rovadel::host::IFieldsEdit* fields) override
    {
        // The slots only where a class is made: a schema that writes rows needs none.
        try
        {
            const std::unique_ptr<CodedValueSlot[]> slots = Slots();
            return rovadel::engine::detail::AddCodedFieldDefinition(*this, {slots.get(), N},
                                                                    domains, fields);
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
    }

    // Slot i holds code i where the field's table names it. Throws std::bad_alloc.
    std::unique_ptr<CodedValueSlot[]> Slots() const
    {
        auto slots = std::make_unique<CodedValueSlot[]>(N);
        for (const Code& c : m_codes)
        {
            const auto i = static_cast<std::size_t>(c.code);
            rovadel::engine::detail::SetCodedValueSlot(slots[i], static_cast<std::int32_t>(i),
                                                       c.name);
        }
        return slots;
    }

  private:
    std::span<const Code> m_codes;
};

// A new, empty host coded-value domain; null when it cannot be made.
ComPtr<rovadel::host::ICodedValueDomain> CreateCodedValueDomain();
