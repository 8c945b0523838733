#pragma once

// The length tokens: the route's total length, the item's length, the length a stop adds and the
// length covered so far, each said through the distance format of its definition. Lengths are in
// miles.

#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstdint>

class CDirectionsNetworkI;

// "TotalLength" and "ItemLength": LENGTH sums of the route, said when longer than the minimal
// length.
class CLengthSumTokenBase : public CLngTokenI
{
  protected:
    CLengthSumTokenBase(CMyUnkPtr<CLngTokenI> format,
                        double minimal,
                        CMyUnkPtr<CDirectionsNetworkI> network,
                        std::uint32_t lengthAttribute,
                        CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CLengthSumTokenBase() override;

    // The format's result for length, or the empty result when it is no longer than minimal.
    void
    Say(const CLngGenerationContext* context, double length, CMyUnkPtr<CLngTokenResultI>& result);

    CMyUnkPtr<CLngTokenI> m_format;
    double m_minimal;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_length;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "TotalLength": LENGTH over every path element plus every stop's extra length, kept in the
// caller's length cache as the route total.
class CTotalDistanceToken : public CLengthSumTokenBase
{
  public:
    using CLengthSumTokenBase::CLengthSumTokenBase;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;
};

// "ItemLength": LENGTH from the item's position to the next item's, kept in the caller's length
// cache entry of the item (the entry the directions output fills too).
class CItemDistanceToken : public CLengthSumTokenBase
{
  public:
    using CLengthSumTokenBase::CLengthSumTokenBase;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;
};

// "StopLength": the current stop's extra length, said when longer than the minimal length;
// nothing without a current stop.
class CStopDistanceToken : public CLngTokenI
{
  public:
    CStopDistanceToken(CMyUnkPtr<CLngTokenI> format,
                       double minimal,
                       CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CStopDistanceToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenI> m_format;
    double m_minimal;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "CumulativeDistance": the length from the route start to the item being written, always said;
// nothing outside an item, where the caller record holds no such length.
class CCumulativeDistanceToken : public CLngTokenI
{
  public:
    CCumulativeDistanceToken(CMyUnkPtr<CLngTokenI> format,
                             CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CCumulativeDistanceToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenI> m_format;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};
