#pragma once

// Configuration model: conflict rules and instructions of a style.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirConfigConflictI;
class CDirConfigEvaluatorI;
class CDirConfigInstructionI;
class CDirConfigInstructionCollI;

// The conflict rules of a style in document order.
class CDirConfigConflictResolverI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // An index outside 0..count-1 gives an empty reference.
    virtual void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigConflictI>& conflict) = 0;

  protected:
    virtual ~CDirConfigConflictResolverI() = default;
};

// One rule for a pair of recognizers.
class CDirConfigConflictI
{
  public:
    virtual const char16_t* GetPrimary() = 0;
    virtual const char16_t* GetSecondary() = 0;
    virtual std::uint32_t GetAction() = 0;
    virtual std::int32_t GetPriority() = 0;
    // Found when the result text is not empty.
    virtual std::uint32_t GetResult(const char16_t*& result) = 0;
    // Found when the origin text is not empty.
    virtual std::uint32_t GetOrigin(const char16_t*& origin) = 0;
    // Found when the rule gave a distance threshold.
    virtual std::uint32_t GetDistanceThreshold(double& threshold) = 0;

  protected:
    virtual ~CDirConfigConflictI() = default;
};

// The evaluators of a style in document order.
class CDirConfigInstructionsI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // An index outside 0..count-1 gives an empty reference.
    virtual void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigEvaluatorI>& evaluator) = 0;

  protected:
    virtual ~CDirConfigInstructionsI() = default;
};

// The instructions that turn the items of one recognizer into texts.
class CDirConfigEvaluatorI
{
  public:
    virtual const char16_t* GetRecognizerId() = 0;
    virtual std::uint32_t GetType() = 0;
    virtual std::uint32_t GetInstructionCount() = 0;
    // Adds, in document order, every instruction of the group to the collection; the collection
    // is not emptied first.
    virtual void CollectInstructions(std::uint32_t groupId,
                                     CMyUnkPtr<CDirConfigInstructionCollI>& collection) = 0;

  protected:
    virtual ~CDirConfigEvaluatorI() = default;
};

// One instruction: group, type, optional rule and resource string ids by key.
class CDirConfigInstructionI
{
  public:
    virtual std::uint32_t GetGroupId() = 0;
    virtual std::uint32_t GetType() = 0;
    // Found when the instruction has a rule.
    virtual std::uint32_t GetRule(const char16_t*& rule) = 0;
    // The number of distinct resource keys.
    virtual std::uint32_t GetResourceCount() = 0;
    virtual std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) = 0;

  protected:
    virtual ~CDirConfigInstructionI() = default;
};

// A working list of instructions, filled through CDirConfigEvaluatorI::CollectInstructions.
class CDirConfigInstructionCollI
{
  public:
    // Appends the instruction; answers the index of the new entry.
    virtual std::uint32_t Add(const CMyUnkPtr<CDirConfigInstructionI>& instruction) = 0;
    // Releases every entry and frees the storage.
    virtual void Clear() = 0;
    virtual std::uint32_t GetCount() = 0;
    // An index outside 0..count-1 gives an empty reference.
    virtual void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigInstructionI>& instruction) = 0;

  protected:
    virtual ~CDirConfigInstructionCollI() = default;
};

// A new empty instruction collection.
CMyUnkPtr<CDirConfigInstructionCollI> CreateDirConfigInstructionColl();
