#pragma once

// The items evaluator: turns the recognition results of one route into route items, choosing per
// result among the style's instructions for the result's recognizer the first one (or, for a
// multiple evaluator, every one) whose rule holds.

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirConfigEvaluatorI;
class CDirConfigInstructionCollI;
class CDirConfigStyleI;
class CFactsAccessI;
class CGenericBrkI;
class CIdentifiersCache;
class CItemsCollectionI;
class CItemsCollectionImpl;
class CLngStringGeneratorI;
class CLngTextGenFactoryI;
class CMyURLStrExImpl;
class CMyUnknownI;
class CPathI;
class CRecognitionDataI;
class CRecognitionResultCollI;
class CRecognitionResultI;
class CRuleEvaluatorFactory;
class CTokenEvaluatorI;

// Evaluator types of the style's Instructions section.
enum EDirEvaluatorType : std::uint32_t
{
    eETSingle = 0,
    eETMultiple = 1,
    eETStop = 2
};

class CItemsEvaluatorI
{
  public:
    virtual void Prepare(const CMyUnkPtr<CPathI>& path) = 0;
    virtual void Evaluate(const CMyUnkPtr<CRecognitionResultI>& result,
                          CItemsCollectionImpl& items) = 0;
    virtual void Finish() = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CItemsEvaluatorI() = default;
};

// One loaded instruction.
struct SItemInstruction
{
    CMyUnkPtr<CLngStringGeneratorI> text;
    CMyUnkPtr<CLngStringGeneratorI> format;
    CMyUnkPtr<CTokenEvaluatorI> rule;
    std::uint32_t kind = 0;
    std::uint32_t code = 0;
    std::uint32_t role = 0;
};

class CGeneralEvaluator : public CItemsEvaluatorI
{
  public:
    CGeneralEvaluator() = default;
    ~CGeneralEvaluator() override;

    // The instructions of the collection in order; an instruction whose General string the
    // language lacks is left out. Throws "Not implemented" (no General resource, a string that
    // does not compile, type 12 or above 14) and the rule language's errors.
    static void LoadInstructions(CLngTextGenFactoryI& factory,
                                 const CMyUnkPtr<CFactsAccessI>& facts,
                                 CRuleEvaluatorFactory& rules,
                                 CDirConfigInstructionCollI& instructions,
                                 CMyArray<SItemInstruction>& entries);
    // The road references the data holds, as UINT32 values.
    static void SetRoadReferences(CRecognitionDataI& data, CMyURLStrExImpl& values);

    void Setup(std::uint32_t multiple,
               std::uint32_t recognizerNumber,
               CMyArray<SItemInstruction>&& instructions) noexcept;

    void Prepare(const CMyUnkPtr<CPathI>& path) override;
    void Evaluate(const CMyUnkPtr<CRecognitionResultI>& result,
                  CItemsCollectionImpl& items) override;
    void Finish() override;

  private:
    std::uint32_t m_multiple = 0;
    std::uint32_t m_recognizerNumber = 0xFFFFFFFFu;
    CMyArray<SItemInstruction> m_instructions;
    std::uint32_t m_initialised = 0;
    CMyUnkPtr<CPathI> m_path;
};

// An evaluator for a single or multiple Evaluator whose recognizer the cache numbers; false
// (no evaluator) otherwise.
bool CreateGeneralEvaluator(CLngTextGenFactoryI& factory,
                            CDirConfigEvaluatorI& evaluator,
                            CIdentifiersCache& identifiers,
                            const CMyUnkPtr<CFactsAccessI>& facts,
                            CRuleEvaluatorFactory& rules,
                            CMyUnkPtr<CItemsEvaluatorI>& result);

// The stop (route part) index of a path element; "Not implemented" when it cannot be read.
std::uint32_t GetElementStopIndex(std::uint32_t element, CPathI& path);

class CItemsEvaluator
{
  public:
    CItemsEvaluator() = default;
    CItemsEvaluator(const CItemsEvaluator&) = delete;
    CItemsEvaluator& operator=(const CItemsEvaluator&) = delete;
    virtual ~CItemsEvaluator();

    void Init(const CMyUnkPtr<CLngTextGenFactoryI>& factory,
              const CMyUnkPtr<CFactsAccessI>& facts,
              const CMyUnkPtr<CDirConfigStyleI>& style,
              const CMyUnkPtr<CIdentifiersCache>& identifiers,
              const CMyUnkPtr<CRuleEvaluatorFactory>& rules);
    // The items of the results, sorted by position; when the breaker reports cancellation the
    // out pair stays as it was. Every evaluator receives Finish, also when an exception passes.
    void Evaluate(const CMyUnkPtr<CRecognitionResultCollI>& results,
                  const CMyUnkPtr<CPathI>& path,
                  CGenericBrkI* breaker,
                  CMyUnkPtr<CItemsCollectionI>& items);

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    void FinishAll() noexcept;

    std::uint32_t m_initialised = 0;
    CMyArray<CMyUnkPtr<CItemsEvaluatorI>> m_evaluators;
    CMyUnkPtr<CIdentifiersCache> m_identifiers;
};
