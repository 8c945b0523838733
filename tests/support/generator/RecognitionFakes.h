#pragma once

// Recognition sections a test lists, and the results of a recognition run written one line each,
// so that tables can state them:
//
//   "3 (2, 0)-(2, 0) stop 1 {5=1}"   recognizer number, begin-end, stop index, data by id
//   "0 (2, 0)-(3, 0) stop 0 {6=2} part 1 {4=3}"   with the numbered parts of a composite bag
//
// Header-only, so that fuzz targets and benchmarks can use it too.

#include "config/CDirConfigFactsI.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnkWrap.h"
#include "generator/CRecognitionResultI.h"
#include "generator/RecognitionData.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::test
{
// One Recognizer: id, type, parameters by id and an optional rule.
class FakeRecognizerConfig : public CDirConfigRecognizerI
{
  public:
    FakeRecognizerConfig(std::u16string id, std::uint32_t type) : m_id(std::move(id)), m_type(type)
    {
    }
    FakeRecognizerConfig& Param(std::uint32_t param, std::u16string value)
    {
        m_params[param] = std::move(value);
        return *this;
    }
    FakeRecognizerConfig& Rule(std::u16string rule)
    {
        m_rule = std::move(rule);
        return *this;
    }

    const char16_t* GetId() override { return m_id.c_str(); }
    std::uint32_t GetType() override { return m_type; }
    std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) override
    {
        const auto found = m_params.find(id);
        if (found == m_params.end())
            return 0;
        value = found->second.c_str();
        return 1;
    }
    std::uint32_t GetRule(const char16_t*& rule) override
    {
        if (m_rule.empty())
            return 0;
        rule = m_rule.c_str();
        return 1;
    }
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    std::u16string m_id;
    std::uint32_t m_type;
    std::map<std::uint32_t, std::u16string> m_params;
    std::u16string m_rule;
};

// The Recognizers of a style, in the order they were added.
class FakeRecognition : public CDirConfigRecognitionI
{
  public:
    FakeRecognizerConfig& Add(std::u16string id, std::uint32_t type)
    {
        auto* item = new CMyUnkWrap<FakeRecognizerConfig>(std::move(id), type);
        m_items.emplace_back(item->GetUnknown(), static_cast<CDirConfigRecognizerI*>(item));
        return *item;
    }

    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_items.size()); }
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigRecognizerI>& recognizer) override
    {
        if (index >= 0 && static_cast<std::size_t>(index) < m_items.size())
            recognizer = m_items[static_cast<std::size_t>(index)];
        else
            recognizer = nullptr;
    }
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    std::vector<CMyUnkPtr<CDirConfigRecognizerI>> m_items;
};

inline CMyUnkPtr<CDirConfigRecognitionI> AsRecognition(const CMyUnkPtr<FakeRecognition>& fake)
{
    return CMyUnkPtr<CDirConfigRecognitionI>(fake.GetUnk(), fake.Get());
}

// "recognizer (e, f)-(e, f) stop s {id=value, ...}" with the data in id order.
inline std::string DescribeResult(CRecognitionResultI& result)
{
    std::ostringstream out;
    SPathPosition begin;
    SPathPosition end;
    result.GetBegin(begin);
    result.GetEnd(end);
    out << result.GetRecognizerId() << " (" << begin.element << ", " << begin.fraction << ")-("
        << end.element << ", " << end.fraction << ") stop " << result.GetStopIndex() << " {";
    const auto describeBag = [&out](const CRecognitionData& bag)
    {
        std::vector<std::pair<std::uint32_t, double>> values;
        bag.ForEachValue([&values](std::uint32_t id, double value)
                         { values.emplace_back(id, value); });
        std::sort(values.begin(), values.end());
        for (std::size_t k = 0; k < values.size(); ++k)
            out << (k == 0 ? "" : ", ") << values[k].first << "=" << values[k].second;
    };
    CMyUnkPtr<CRecognitionDataI> data;
    std::vector<std::pair<std::uint32_t, const CRecognitionData*>> parts;
    if (result.GetData(data))
    {
        if (auto* bag = dynamic_cast<CRecognitionData*>(data.Get()))
            describeBag(*bag);
        else if (auto* composite = dynamic_cast<CRecognitionDataEx*>(data.Get()))
        {
            if (const CRecognitionData* own = composite->FindPart(kRecognitionOwnPart))
                describeBag(*own);
            composite->ForEachPart(
                [&parts](std::uint32_t part, const CRecognitionData& partBag)
                {
                    if (part != kRecognitionOwnPart)
                        parts.emplace_back(part, &partBag);
                });
            std::sort(parts.begin(), parts.end());
        }
    }
    out << "}";
    for (const auto& [part, bag] : parts)
    {
        out << " part " << part << " {";
        describeBag(*bag);
        out << "}";
    }
    return out.str();
}

// Every result of a collection, one line each, in collection order.
inline std::vector<std::string> DescribeResults(CRecognitionResultCollI& results)
{
    std::vector<std::string> lines;
    CMyUnkPtr<CRecognitionResultI> result;
    for (std::uint32_t k = 0; k < results.GetCount(); ++k)
        if (results.GetItem(result, k))
            lines.push_back(DescribeResult(*result));
    return lines;
}
} // namespace rovadel::test
