#pragma once

// FakeNamesSetup: road-name field families that a test lists by family name ("NAME" gives the
// fields "NAME", "BASE_NAME", "NAME_TYPE", "NAME_DIRECTION"). Header-only.
// Make it with MakeMyUnk<FakeNamesSetup>(std::vector<std::u16string>{u"NAME", u"ALT_NAME"}).

#include "config/CNamesSetupI.h"
#include "core/CMyString.h"

#include <string>
#include <vector>

class FakeNamesSetup : public CNamesSetupI
{
  public:
    explicit FakeNamesSetup(const std::vector<std::u16string>& families)
    {
        for (const std::u16string& family : families)
            for (const std::u16string& field :
                 {family, u"BASE_" + family, family + u"_TYPE", family + u"_DIRECTION"})
                m_fields.emplace_back(field.c_str());
    }

    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_fields.size() / 4); }
    const CMyString& GetFieldName(std::uint32_t family, std::uint32_t field) override
    {
        if (family >= GetCount() || field >= 4)
            return m_empty;
        return m_fields[std::size_t{family} * 4 + field];
    }

  private:
    std::vector<CMyString> m_fields;
    CMyString m_empty;
};
