#pragma once

// FakeFactsAccess: facts whose names and occurrences a test lists, counting how often each fact
// is searched, so that a rule's operands can be made true or false at a position and a test can
// see which of them were evaluated. Header-only, so that fuzz targets can use it too.
// Make it with MakeMyUnk<FakeFactsAccess>().

#include "core/CMyUnkPtr.h"
#include "generator/CFactsAccessI.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class FakeFactsAccess : public CFactsAccessI
{
  public:
    // Adds a fact called name; answers its index.
    std::uint32_t AddFact(const std::u16string& name)
    {
        m_facts.push_back(SFact{name, {}, 0});
        return static_cast<std::uint32_t>(m_facts.size() - 1);
    }
    // Adds an occurrence of fact, with the value its SFactPosition carries; occurrences are kept
    // in route order.
    void AddOccurrence(std::uint32_t fact,
                       const SPathPosition& position,
                       std::uint32_t value = kFactNoValue)
    {
        std::vector<SOccurrence>& positions = m_facts.at(fact).positions;
        positions.push_back(SOccurrence{position, value});
        std::stable_sort(positions.begin(), positions.end(),
                         [](const SOccurrence& a, const SOccurrence& b)
                         { return a.position < b.position; });
    }
    // The data GetFactValue answers for (value, key).
    void SetFactValue(std::uint32_t value, std::uint32_t key, std::uint32_t data)
    {
        m_values.push_back(SValue{value, key, data});
    }
    // Drops every occurrence and count.
    void Clear()
    {
        for (SFact& fact : m_facts)
        {
            fact.positions.clear();
            fact.searches = 0;
        }
    }
    // How often the fact's first occurrence was asked for.
    std::uint32_t GetSearchCount(std::uint32_t fact) const { return m_facts.at(fact).searches; }

    bool GetFactIndex(const char16_t* name, std::uint32_t& index) override
    {
        for (std::size_t i = 0; i < m_facts.size(); ++i)
            if (m_facts[i].name == name)
            {
                index = static_cast<std::uint32_t>(i);
                return true;
            }
        return false;
    }
    void Reset(const CMyUnkPtr<CPathI>&) override { Clear(); }
    bool GetFactValue(std::uint32_t value, std::uint32_t key, std::uint32_t& data) override
    {
        for (const SValue& entry : m_values)
            if (entry.value == value && entry.key == key)
            {
                data = entry.data;
                return true;
            }
        return false;
    }
    bool
    FindFactPosition(std::uint32_t element, std::uint32_t fact, SFactPosition& position) override
    {
        SFact& entry = m_facts.at(fact);
        ++entry.searches;
        for (std::size_t i = 0; i < entry.positions.size(); ++i)
            if (entry.positions[i].position.element >= element)
                return Answer(fact, i, position);
        return false;
    }
    bool FindNextFactPosition(const SFactPosition& current, SFactPosition& next) override
    {
        const std::size_t i = std::size_t{current.occurrence} + 1;
        if (i >= m_facts.at(current.fact).positions.size())
            return false;
        return Answer(current.fact, i, next);
    }

  private:
    struct SOccurrence
    {
        SPathPosition position;
        std::uint32_t value;
    };
    struct SFact
    {
        std::u16string name;
        std::vector<SOccurrence> positions;
        std::uint32_t searches;
    };
    struct SValue
    {
        std::uint32_t value;
        std::uint32_t key;
        std::uint32_t data;
    };

    bool Answer(std::uint32_t fact, std::size_t i, SFactPosition& position) const
    {
        position.occurrence = static_cast<std::uint32_t>(i);
        position.fact = fact;
        position.value = m_facts[fact].positions[i].value;
        position.position = m_facts[fact].positions[i].position;
        return true;
    }

    std::vector<SFact> m_facts;
    std::vector<SValue> m_values;
};
