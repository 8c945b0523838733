#pragma once

// The evaluators that the network itself provides: the edge azimuths at either end, the road
// group from the road-class attribute, the one-way flag by the restricted adjacency searcher and
// the values of the network's own attributes (cost attributes scaled to miles or seconds and to
// the share of the edge that a path element covers).
//
// Failed host reads of element data throw dirgen_data_error, failed set-up reads std::runtime_error
// "Generic exception"; std::bad_alloc stands only for memory (a host read answering
// E_OUTOFMEMORY).

#include "core/CMyUnkPtr.h"
#include "host/network/NetworkQuery.h"
#include "network/CNetworkElementsStorage.h"
#include "platform/com/ComPtr.h"
#include "route/CAttributeEvalBase.h"
#include "route/CPathI.h"

#include <cstdint>

namespace rovadel::network::detail
{
// Throws for a failed host call: std::bad_alloc for E_OUTOFMEMORY, else dirgen_data_error when
// dataError is set, else std::runtime_error "Generic exception".
[[noreturn]] void ThrowHostFailure(HRESULT hr, bool dataError);
} // namespace rovadel::network::detail

// The factor that brings a cost attribute's values into miles (lengths) or seconds (times): false
// for units without one (the value is used unchanged), code 0 (unknown) included.
bool CostUnitsFactor(std::int32_t units, double& factor) noexcept;

// FROMAZIMUTH (from end 1) or TOAZIMUTH (from end 0) of the edge as the route runs along it; the
// to-end azimuth turned round to look back along the edge. Answers GetDouble only, keeps no cache.
class CRVAzimuthEvaluator : public CAttributeEvalBase
{
  public:
    CRVAzimuthEvaluator(CMyUnkPtr<CNetworkElementsStorage> storage, std::uint32_t fromEnd);

    double GetDouble(std::uint32_t i) override;
    void SetPath(const CMyUnkPtr<CPathI>&) override {}
    void Clear() override {}

  protected:
    ~CRVAzimuthEvaluator() override = default;

  private:
    CMyUnkPtr<CNetworkElementsStorage> m_storage;
    std::uint32_t m_fromEnd;
};

// ROADGROUP (value source of CAttributeEvalInt): the road class mapped to the directions' road
// groups; -1 without a road-class evaluator.
class CRVRoadGroupEvaluator
{
  public:
    explicit CRVRoadGroupEvaluator(CMyUnkPtr<CAttributeEvalI> roadClass);
    CRVRoadGroupEvaluator(const CRVRoadGroupEvaluator&) = delete;
    CRVRoadGroupEvaluator& operator=(const CRVRoadGroupEvaluator&) = delete;

    std::int32_t GetInt(std::uint32_t i);
    void SetPath(const CMyUnkPtr<CPathI>&) {}
    void Clear() {}

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRVRoadGroupEvaluator() = default;

  private:
    CMyUnkPtr<CAttributeEvalI> m_roadClass;
};

// ONE_WAY (value source of CAttributeEvalInt): 1 when the restricted searcher prohibits travel
// along the element's edge against the route's direction, else 0.
class CRVOneWayEvaluator
{
  public:
    CRVOneWayEvaluator(ComPtr<rovadel::host::INetworkOneWay> oneWay,
                       CMyUnkPtr<CNetworkElementsStorage> storage);
    CRVOneWayEvaluator(const CRVOneWayEvaluator&) = delete;
    CRVOneWayEvaluator& operator=(const CRVOneWayEvaluator&) = delete;

    // Throws "Generic exception" when the edge cannot be loaded or the searcher cannot answer.
    std::int32_t GetInt(std::uint32_t i);
    void SetPath(const CMyUnkPtr<CPathI>&) {}
    void Clear() {}

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRVOneWayEvaluator() = default;

  private:
    ComPtr<rovadel::host::INetworkOneWay> m_oneWay;
    CMyUnkPtr<CNetworkElementsStorage> m_storage;
};

// Data types of CRVAttributeEvaluator.
inline constexpr std::uint32_t kNetworkDataInteger = 0;
inline constexpr std::uint32_t kNetworkDataSingle = 1;
inline constexpr std::uint32_t kNetworkDataDouble = 2;
inline constexpr std::uint32_t kNetworkDataBoolean = 3;

// The value of one network attribute for an element, times the factor when it has one. A boolean
// answers 1.0 for true (the value of a restriction in force) and 0.0 for false.
class CRVAttributeEvaluator
{
  public:
    CRVAttributeEvaluator(std::uint32_t attributeId,
                          CMyUnkPtr<CNetworkElementsStorage> storage,
                          std::uint32_t dataType,
                          std::uint32_t hasFactor = 0,
                          double factor = 1.0);
    CRVAttributeEvaluator(const CRVAttributeEvaluator&) = delete;
    CRVAttributeEvaluator& operator=(const CRVAttributeEvaluator&) = delete;

    void SetFactor(double factor) noexcept
    {
        m_hasFactor = 1;
        m_factor = factor;
    }
    bool HasFactor() const noexcept { return m_hasFactor != 0; }
    double GetFactor() const noexcept { return m_factor; }

    // Throws "Generic exception" when the element cannot be loaded, dirgen_data_error when its
    // value cannot be read, "Not implemented" for a value of another type than the data type.
    double GetDouble(std::uint32_t i);
    void SetPath(const CMyUnkPtr<CPathI>&) {}
    void Clear() {}

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CRVAttributeEvaluator() = default;

  private:
    std::uint32_t m_id;
    CMyUnkPtr<CNetworkElementsStorage> m_storage;
    std::uint32_t m_dataType;
    std::uint32_t m_hasFactor;
    double m_factor;
};

// A cost attribute's value over the share of its edge that a path element covers: v x (to - from)
// / 100 for the bound path's elements, v beyond them.
template <class T> class CCostAttributeEval
{
  public:
    explicit CCostAttributeEval(CMyUnkPtr<T> source) : m_source(std::move(source)) {}
    CCostAttributeEval(const CCostAttributeEval&) = delete;
    CCostAttributeEval& operator=(const CCostAttributeEval&) = delete;

    double GetDouble(std::uint32_t i)
    {
        const double value = m_source->GetDouble(i);
        CMyUnkPtr<CPathElementI> held;
        const CPathElementI* element =
            i < m_count && m_path ? ElementAt(*m_path, i, held) : nullptr;
        if (element != nullptr)
            return value * (element->GetToPosition() - element->GetFromPosition()) / 100.0;
        return value;
    }
    void SetPath(const CMyUnkPtr<CPathI>& path)
    {
        m_source->SetPath(path);
        m_path = path;
        m_count = path ? path->GetElementCount() : 0u;
    }
    void Clear()
    {
        m_source->Clear();
        m_path.Release();
        m_count = 0;
    }
    const CMyUnkPtr<T>& GetSource() const noexcept { return m_source; }

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CCostAttributeEval() = default;

  private:
    CMyUnkPtr<T> m_source;
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_count = 0;
};
