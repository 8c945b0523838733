#include "route/CConcreetValencyAttrEvaluator.h"

#include <stdexcept>
#include <utility>

CValencyState::CValencyState(CMyUnkPtr<CLLValencyAttrEvaluatorI> calculator)
    : m_calculator(std::move(calculator))
{
}

std::int32_t CValencyState::ValencyAtEnd(std::uint32_t i, std::uint32_t start)
{
    CMyUnkPtr<CPathElementI> held;
    const CPathElementI* element = m_path ? ElementAt(*m_path, i, held) : nullptr;
    if (element == nullptr)
        throw std::runtime_error("Not implemented");
    const bool atEdgeEnd =
        start != 0 ? element->GetFromPosition() == 0.0 : element->GetToPosition() == 100.0;
    if (!atEdgeEnd || !m_calculator)
        return 1;
    const std::uint32_t valency =
        start != 0 ? m_calculator->GetFromValency(i) : m_calculator->GetToValency(i);
    if (valency == 0)
        return 1;
    return static_cast<std::int32_t>(valency);
}

std::int32_t CValencyState::GetValency(std::uint32_t i, std::uint32_t start)
{
    if (start == 0 && i >= m_count)
        return 1;
    const std::uint32_t junction = start != 0 ? i : i + 1;
    if (const std::int32_t* cached = m_cache.Find(junction))
        return *cached;
    std::int32_t valency = ValencyAtEnd(i, start);
    if (valency == 1)
    {
        // The neighbour that shares the junction may end there at its edge's end.
        if (start != 0 && i > 0 && i - 1 < m_count)
            valency = ValencyAtEnd(i - 1, 0);
        else if (start == 0 && i + 1 < m_count)
            valency = ValencyAtEnd(i + 1, 1);
    }
    IntValueCacheSet(m_cache, junction, valency);
    return valency;
}

void CValencyState::Bind(const CMyUnkPtr<CPathI>& path)
{
    m_path = path;
    m_count = path ? path->GetElementCount() : 0u;
    m_cache.Clear();
    m_cache.sizeHint = m_count + 1;
    if (m_calculator)
        m_calculator->ResetMemo();
}

void CValencyState::Unbind()
{
    m_cache.Clear();
    m_count = 0;
    m_path.Release();
    if (m_calculator)
        m_calculator->ResetMemo();
}

CConcreetValencyAttrEvaluator::CConcreetValencyAttrEvaluator(CMyUnkPtr<CValencyState> state,
                                                             std::uint32_t startFlag)
    : m_state(std::move(state)), m_start(startFlag != 0 ? 1u : 0u)
{
}

std::int32_t CConcreetValencyAttrEvaluator::GetInt(std::uint32_t i)
{
    return m_state->GetValency(i, m_start);
}

double CConcreetValencyAttrEvaluator::GetDouble(std::uint32_t i)
{
    return static_cast<double>(GetInt(i));
}

void CConcreetValencyAttrEvaluator::SetPath(const CMyUnkPtr<CPathI>& path) { m_state->Bind(path); }

void CConcreetValencyAttrEvaluator::Clear() { m_state->Unbind(); }
