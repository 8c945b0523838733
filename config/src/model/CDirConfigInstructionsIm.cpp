/*
 * Filters an evaluator's instructions by group and creates the list that can receive them.
 */
#include "model/CDirConfigInstructionsIm.h"

#include "core/CMyUnkWrap.h"

void CDirConfigEvaluatorIm::CollectInstructions(std::uint32_t groupId,
                                                CMyUnkPtr<CDirConfigInstructionCollI>& collection)
{
    if (!collection)
        return;
    // Matches are appended in stored order and nothing is cleared, so one collection can gather
    // from several evaluators.
    for (const CMyUnkPtr<CDirConfigInstructionI>& instruction : m_instructions)
        if (instruction->GetGroupId() == groupId)
            collection->Add(instruction);
}

CMyUnkPtr<CDirConfigInstructionCollI> CreateDirConfigInstructionColl()
{
    return MakeMyUnk<CDirConfigInstructionCollIm>();
}
