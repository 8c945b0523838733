#pragma once

// ListedNamesSetup: a road-name field setup with the families a test lists, each with its four
// field names (name, "BASE_" + name, name + "_TYPE", name + "_DIRECTION"). Create it with
// MakeMyUnk<ListedNamesSetup>(families).

#include "config/CNamesSetupI.h"
#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnknown.h"

#include <string>
#include <vector>

namespace rovadel::test
{
class ListedNamesSetup : public CNamesSetupI
{
  public:
    explicit ListedNamesSetup(const std::vector<std::u16string>& families)
    {
        for (const std::u16string& f : families)
        {
            m_fields.Add(CMyString(f.c_str()));
            m_fields.Add(CMyString((u"BASE_" + f).c_str()));
            m_fields.Add(CMyString((f + u"_TYPE").c_str()));
            m_fields.Add(CMyString((f + u"_DIRECTION").c_str()));
        }
    }
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_fields.GetSize()) / 4; }
    const CMyString& GetFieldName(std::uint32_t family, std::uint32_t field) override
    {
        if (family >= GetCount() || field >= 4)
            return m_empty;
        return m_fields[static_cast<std::int32_t>(family * 4 + field)];
    }
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyArray<CMyString> m_fields;
    CMyString m_empty;
};
} // namespace rovadel::test
