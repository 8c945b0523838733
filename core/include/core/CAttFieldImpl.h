#pragma once

// The description of one table field: its name, a u32 property (the table layer keeps the
// field's index among the host table's fields there) and its field type.

#include "core/CDFieldType.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

class CAttFieldI
{
  public:
    virtual ~CAttFieldI() = default;

    // Copies the name into buffer, which has room for n units plus the NUL, by whole characters;
    // no name gives the empty text. Answers the units copied.
    virtual std::uint32_t GetName(char16_t* buffer, std::uint32_t n) const = 0;
    // The name ("" when none); valid while the field lives unchanged.
    virtual const char16_t* GetNamePtr() const = 0;
    virtual int GetProperty(std::uint32_t& property) const = 0;
    // The field type, counted into type: 1, or 0 when none is set.
    virtual int GetFieldType(CMyUnkPtr<CDFieldType>& type) const = 0;
    // Fields live inside their table and share its face: null here.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CAttFieldI() = default;
    CAttFieldI(const CAttFieldI&) = default;
    CAttFieldI& operator=(const CAttFieldI&) = default;
};

class CAttFieldImpl final : public CAttFieldI
{
  public:
    CAttFieldImpl() = default;
    CAttFieldImpl(const CAttFieldImpl&) = default;
    CAttFieldImpl(CAttFieldImpl&&) noexcept = default;
    CAttFieldImpl& operator=(const CAttFieldImpl&) = default;
    CAttFieldImpl& operator=(CAttFieldImpl&&) noexcept = default;
    ~CAttFieldImpl() override = default;

    std::uint32_t GetName(char16_t* buffer, std::uint32_t n) const override;
    const char16_t* GetNamePtr() const override;
    int GetProperty(std::uint32_t& property) const override;
    int GetFieldType(CMyUnkPtr<CDFieldType>& type) const override;
    CMyUnknownI* GetUnknown() override;

    // The table layer fills the description.
    void SetName(const char16_t* name);
    void SetProperty(std::uint32_t property) noexcept
    {
        m_property = property;
    }
    void SetFieldType(const CMyUnkPtr<CDFieldType>& type) noexcept
    {
        m_type = type;
    }

  private:
    CMyString m_name;
    std::uint32_t m_property = 0;
    CMyUnkPtr<CDFieldType> m_type;
};
