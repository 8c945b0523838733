/*
 * Holds two lists in memory: conflicts, and evaluators with their instructions. An evaluator keeps
 * its instructions and, through CollectInstructions, adds those of one group to a collection such
 * as CDirConfigInstructionCollIm, which the caller can clear and fill again. The objects are
 * filled through setters and read through their interfaces, where an optional value comes back as
 * a return flag plus an out parameter.
 */
#pragma once

// Conflict rules, evaluators and instructions of a style, and the instruction working list.

#include "config/CDirConfigInstructionsI.h"
#include "model/DirConfigModelHelpers.h"

class CDirConfigConflictResolverIm
    : public rovadel::config::detail::CDirConfigListIm<CDirConfigConflictResolverI,
                                                       CDirConfigConflictI>
{
};

class CDirConfigInstructionsIm
    : public rovadel::config::detail::CDirConfigListIm<CDirConfigInstructionsI,
                                                       CDirConfigEvaluatorI>
{
};

class CDirConfigConflictIm : public CDirConfigConflictI
{
  public:
    const char16_t* GetPrimary() override { return m_primary.GetText(); }
    const char16_t* GetSecondary() override { return m_secondary.GetText(); }
    std::uint32_t GetAction() override { return m_action; }
    std::int32_t GetPriority() override { return m_priority; }
    // Result and origin have no flag of their own: whether there is one is decided from the text
    // itself, unlike the rule of an instruction.
    std::uint32_t GetResult(const char16_t*& result) override
    {
        return rovadel::config::detail::TextIfNotEmpty(m_result, result);
    }
    std::uint32_t GetOrigin(const char16_t*& origin) override
    {
        return rovadel::config::detail::TextIfNotEmpty(m_origin, origin);
    }
    // With no threshold set the caller gets -1.0 and a return of 0, so the return value has to be
    // tested before the number is compared with a distance.
    std::uint32_t GetDistanceThreshold(double& threshold) override
    {
        threshold = m_distanceThreshold;
        return m_hasDistanceThreshold;
    }

    void SetPrimary(const char16_t* text) { m_primary = text; }
    void SetSecondary(const char16_t* text) { m_secondary = text; }
    void SetAction(std::uint32_t action) noexcept { m_action = action; }
    void SetPriority(std::int32_t priority) noexcept { m_priority = priority; }
    void SetResult(const char16_t* text) { m_result = text; }
    void SetOrigin(const char16_t* text) { m_origin = text; }
    void SetDistanceThreshold(double threshold) noexcept
    {
        m_distanceThreshold = threshold;
        m_hasDistanceThreshold = 1;
    }

  private:
    CMyString m_primary;
    CMyString m_secondary;
    std::uint32_t m_action = 0;
    // A conflict whose priority was never set reports -1, and nothing else marks it as unset.
    std::int32_t m_priority = -1;
    CMyString m_result;
    CMyString m_origin;
    double m_distanceThreshold = -1.0;
    std::uint32_t m_hasDistanceThreshold = 0;
};

class CDirConfigEvaluatorIm : public CDirConfigEvaluatorI
{
  public:
    const char16_t* GetRecognizerId() override { return m_recognizerId.GetText(); }
    std::uint32_t GetType() override { return m_type; }
    std::uint32_t GetInstructionCount() override { return m_instructions.GetCount(); }
    void CollectInstructions(std::uint32_t groupId,
                             CMyUnkPtr<CDirConfigInstructionCollI>& collection) override;

    void SetRecognizerId(const char16_t* id) { m_recognizerId = id; }
    void SetType(std::uint32_t type) noexcept { m_type = type; }
    void AddInstruction(const CMyUnkPtr<CDirConfigInstructionI>& instruction)
    {
        m_instructions.Add(instruction);
    }

  private:
    CMyString m_recognizerId;
    std::uint32_t m_type = 0;
    // Kept in the order of AddInstruction, which is also the order in which CollectInstructions
    // passes them on.
    rovadel::config::detail::CDirItemList<CDirConfigInstructionI> m_instructions;
};

class CDirConfigInstructionIm : public CDirConfigInstructionI
{
  public:
    std::uint32_t GetGroupId() override { return m_groupId; }
    std::uint32_t GetType() override { return m_type; }
    std::uint32_t GetRule(const char16_t*& rule) override
    {
        rule = m_rule.GetText();
        return m_hasRule;
    }
    std::uint32_t GetResourceCount() override { return m_resources.GetCount(); }
    std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) override
    {
        return m_resources.Lookup(key, stringId);
    }

    void SetGroupId(std::uint32_t groupId) noexcept { m_groupId = groupId; }
    void SetType(std::uint32_t type) noexcept { m_type = type; }
    // Sets the flag whatever the text is, so an instruction given an empty rule still answers
    // GetRule with 1. One never given a rule answers 0.
    void SetRule(const char16_t* rule)
    {
        m_rule = rule;
        m_hasRule = 1;
    }
    void SetResource(std::uint32_t key, const char16_t* stringId)
    {
        m_resources.Set(key, stringId);
    }
    // Asks the same table as GetResource but is const and drops the text, for callers that only
    // need to know whether a key is set.
    bool HasResource(std::uint32_t key) const noexcept
    {
        const char16_t* ignored = nullptr;
        return m_resources.Lookup(key, ignored) != 0;
    }

  private:
    std::uint32_t m_groupId = 0;
    std::uint32_t m_type = 0;
    CMyString m_rule;
    std::uint32_t m_hasRule = 0;
    rovadel::config::detail::CDirKeyedTexts m_resources;
};

// Works on references to instructions, so Clear empties this list and leaves the evaluator's own
// list as it was.
class CDirConfigInstructionCollIm : public CDirConfigInstructionCollI
{
  public:
    std::uint32_t Add(const CMyUnkPtr<CDirConfigInstructionI>& instruction) override
    {
        return static_cast<std::uint32_t>(m_items.Add(instruction));
    }
    void Clear() override { m_items.Clear(); }
    std::uint32_t GetCount() override { return m_items.GetCount(); }
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigInstructionI>& instruction) override
    {
        m_items.GetItem(index, instruction);
    }

  private:
    rovadel::config::detail::CDirItemList<CDirConfigInstructionI> m_items;
};
