/*
 * Binds one attribute index to the shared names source, so that callers only pass an element
 * index. SetPath and Clear reach the whole source: calling either through one evaluator drops the
 * values of the other attributes too.
 */
#include "names/CConcreetNameAttrEvaluator.h"

#include <utility>

CConcreetNameAttrEvaluator::CConcreetNameAttrEvaluator(CMyUnkPtr<CDataNameGen> source,
                                                       std::uint32_t attribute)
    : m_source(std::move(source)), m_attribute(attribute)
{
}

CConcreetNameAttrEvaluator::~CConcreetNameAttrEvaluator() = default;

const char16_t* CConcreetNameAttrEvaluator::GetString(std::uint32_t i)
{
    return m_source->GetString(i, m_attribute);
}

void CConcreetNameAttrEvaluator::SetString(std::uint32_t i, const char16_t* text)
{
    m_source->SetString(i, m_attribute, text);
}

void CConcreetNameAttrEvaluator::SetPath(const CMyUnkPtr<CPathI>& path) { m_source->SetPath(path); }

void CConcreetNameAttrEvaluator::Clear() { m_source->Clear(); }
