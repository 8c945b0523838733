/*
 * Answers an integer attribute for element i of a route with the id recognized on the element
 * before it, or with the default when nothing applies there. SetPath has to run first, because
 * GetInt relies on the path and element count it stores and the recognizer needs the same path;
 * Clear drops both again.
 */
#include "route/CManeuverAttrEvaluator.h"

#include <stdexcept>
#include <utility>

CManeuverAttrEvaluator::CManeuverAttrEvaluator(CMyUnkPtr<CSignpostRecognize> recognizer,
                                               CMyUnkPtr<CAttributeEvalI> signpostFlag,
                                               std::int32_t defaultValue)
    : m_bound(recognizer ? 1u : 0u), m_recognizer(std::move(recognizer)),
      m_signpostFlag(std::move(signpostFlag)), m_default(defaultValue)
{
}

std::int32_t CManeuverAttrEvaluator::GetInt(std::uint32_t i)
{
    // With 5 elements, i = 1 to 4 ask about elements 0 to 3; i = 0 has no predecessor.
    if (m_bound == 0 || i == 0 || i >= m_count || !m_path)
        return m_default;
    if (m_signpostFlag && m_signpostFlag->GetDouble(i - 1) == 0.0)
        return m_default;
    CMyUnkPtr<CPathElementI> element;
    if (!m_path->GetElement(i - 1, element) || !element)
        throw std::runtime_error("Not implemented");
    std::uint32_t id = 0;
    if (!m_recognizer->Recognize(i - 1, *element, id))
        return m_default;
    return static_cast<std::int32_t>(id);
}

void CManeuverAttrEvaluator::SetPath(const CMyUnkPtr<CPathI>& path)
{
    m_path = path;
    m_count = path ? path->GetElementCount() : 0u;
    if (m_recognizer)
        m_recognizer->SetPath(path);
}

void CManeuverAttrEvaluator::Clear()
{
    if (m_recognizer)
        m_recognizer->Clear();
    m_path.Release();
    m_count = 0;
}
