/*
 * Stores the facts and recognizers of a style as plain values: setters fill an object, and the
 * interface getters read it back. The two list classes add nothing of their own and take their
 * behaviour from the shared list template.
 */
#pragma once

// Facts and recognizers of a style.

#include "config/CDirConfigFactsI.h"
#include "model/DirConfigModelHelpers.h"

class CDirConfigFactsIm
    : public rovadel::config::detail::CDirConfigListIm<CDirConfigFactsI, CDirConfigFactI>
{
};

class CDirConfigRecognitionIm
    : public rovadel::config::detail::CDirConfigListIm<CDirConfigRecognitionI,
                                                       CDirConfigRecognizerI>
{
};

class CDirConfigFactIm : public CDirConfigFactI
{
  public:
    const char16_t* GetId() override { return m_id.GetText(); }
    const char16_t* GetRule() override { return m_rule.GetText(); }

    void SetId(const char16_t* id) { m_id = id; }
    void SetRule(const char16_t* rule) { m_rule = rule; }

  private:
    CMyString m_id;
    CMyString m_rule;
};

// Beyond the id and rule that a fact has, a recognizer carries a numeric type and texts keyed by a
// numeric id.
class CDirConfigRecognizerIm : public CDirConfigRecognizerI
{
  public:
    const char16_t* GetId() override { return m_id.GetText(); }
    std::uint32_t GetType() override { return m_type; }
    std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) override
    {
        return m_params.Lookup(id, value);
    }
    std::uint32_t GetRule(const char16_t*& rule) override
    {
        // Unlike a fact's GetRule, which returns its text even when empty, this one passes the
        // rule through TextIfNotEmpty.
        return rovadel::config::detail::TextIfNotEmpty(m_rule, rule);
    }

    void SetId(const char16_t* id) { m_id = id; }
    void SetType(std::uint32_t type) noexcept { m_type = type; }
    void SetParam(std::uint32_t id, const char16_t* value) { m_params.Set(id, value); }
    void SetRule(const char16_t* rule) { m_rule = rule; }
    // The rule text as held (empty when none).
    const CMyString& GetRuleText() const noexcept { return m_rule; }

  private:
    CMyString m_id;
    // A recognizer whose type is not set reports 0.
    std::uint32_t m_type = 0;
    rovadel::config::detail::CDirKeyedTexts m_params;
    CMyString m_rule;
};
