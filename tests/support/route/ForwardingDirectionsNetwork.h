/*
 * Places a thin layer before an inner network and hands its answers back unchanged, so element and
 * attribute indices mean the same on both sides. Value requests other than GetReservedValue first
 * pass through Armed, which may throw, and only then reach the inner network. The configuration
 * calls raise their counter before passing on, so a call that fails inside the inner network is
 * still counted.
 */
#pragma once

// ForwardingDirectionsNetwork: a directions network in front of another that passes every request
// on, counts the configuration calls (Configure, SetRoute, ResetCaches) and, once armed, throws
// a chosen exception from the next value request (GetDoubleValue, GetIntValue, ...) so that a test
// can fail a run part way. Make it with MakeMyUnk<ForwardingDirectionsNetwork>(inner).
//
//   auto network = MakeMyUnk<ForwardingDirectionsNetwork>(route.NetworkPtr());
//   network->ThrowOnNextValue([] { throw dirgen_data_error("bad"); });

#include "core/CMyUnkPtr.h"
#include "route/CDirectionsNetworkI.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace rovadel::test
{
// GetUnknown stays pure here, which keeps the class abstract: it cannot be created directly, only
// through a type that supplies that method.
class ForwardingDirectionsNetwork : public CDirectionsNetworkI
{
  public:
    // The inner pointer must not be null, since the forwarding methods use it without a check.
    explicit ForwardingDirectionsNetwork(CMyUnkPtr<CDirectionsNetworkI> inner)
        : m_inner(std::move(inner))
    {
    }

    // The next value request calls thrower (which throws); later requests pass on again.
    void ThrowOnNextValue(std::function<void()> thrower) { m_thrower = std::move(thrower); }

    // These counts cover calls made through this object only; calls made straight on the inner
    // network are not seen.
    std::uint32_t ConfigureCount() const noexcept { return m_configures; }
    std::uint32_t SetRouteCount() const noexcept { return m_routes; }
    std::uint32_t ResetCount() const noexcept { return m_resets; }

    void GetRouteElement(std::uint32_t i, SNetworkElement& record) override
    {
        m_inner->GetRouteElement(i, record);
    }
    // The inner network may add the record if it is new to it, as FakeDirectionsNetwork does, so
    // this is not a mere read.
    std::uint32_t FindElement(const SNetworkElement& record, std::uint32_t& index) override
    {
        return m_inner->FindElement(record, index);
    }
    std::uint32_t GetAttributeCount() override { return m_inner->GetAttributeCount(); }
    bool GetAttribute(std::uint32_t a, CMyUnkPtr<CNetworkAttributeI>& attribute) override
    {
        return m_inner->GetAttribute(a, attribute);
    }
    bool FindAttribute(const char16_t* name, std::uint32_t& a) override
    {
        return m_inner->FindAttribute(name, a);
    }
    double GetDoubleValue(std::uint32_t i, std::uint32_t a) override
    {
        // Armed comes first so that a failed request never reaches the inner network. With a
        // FakeDirectionsNetwork inside, its ValueRequests count does not rise for the request that
        // threw.
        Armed();
        return m_inner->GetDoubleValue(i, a);
    }
    std::int32_t
    GetNullableIntValue(std::uint32_t i, std::uint32_t a, std::uint32_t& status) override
    {
        Armed();
        return m_inner->GetNullableIntValue(i, a, status);
    }
    std::int32_t GetIntValue(std::uint32_t i, std::uint32_t a) override
    {
        Armed();
        return m_inner->GetIntValue(i, a);
    }
    const char16_t* GetStringValue(std::uint32_t i, std::uint32_t a) override
    {
        Armed();
        return m_inner->GetStringValue(i, a);
    }
    CMyUnkPtr<CDirShapeI> GetShapeValue(std::uint32_t i, std::uint32_t a) override
    {
        Armed();
        return m_inner->GetShapeValue(i, a);
    }
    const CMyVector<double>* GetDoubleListValue(std::uint32_t i, std::uint32_t a) override
    {
        Armed();
        return m_inner->GetDoubleListValue(i, a);
    }
    void GetReservedValue(std::uint32_t i, std::uint32_t a) override
    {
        // No Armed call here: this request leaves a waiting thrower in place for the next value
        // request.
        m_inner->GetReservedValue(i, a);
    }
    const CMyVector<CMyString>* GetStringListValue(std::uint32_t i, std::uint32_t a) override
    {
        Armed();
        return m_inner->GetStringListValue(i, a);
    }
    void GetEdgeJunctions(std::uint32_t i,
                          std::uint32_t& fromJunction,
                          std::uint32_t& toJunction) override
    {
        m_inner->GetEdgeJunctions(i, fromJunction, toJunction);
    }
    bool GetAdjacencies(std::uint32_t i,
                        std::uint32_t atToEnd,
                        std::uint32_t restricted,
                        CMyUnkPtr<CAdjBrowserI>& browser) override
    {
        return m_inner->GetAdjacencies(i, atToEnd, restricted, browser);
    }
    bool GetAdjacenciesEx(std::uint32_t i,
                          std::uint32_t sourceId,
                          std::uint32_t atToEnd,
                          std::uint32_t restricted,
                          CMyUnkPtr<CAdjBrowserI>& browser) override
    {
        // Goes to the inner network's own Ex method and not to GetAdjacencies above, so the inner
        // network decides how the source id is used.
        return m_inner->GetAdjacenciesEx(i, sourceId, atToEnd, restricted, browser);
    }
    bool GetCoveredElements(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser) override
    {
        return m_inner->GetCoveredElements(i, browser);
    }
    bool ResolveElement(std::uint32_t i, SNetworkElement& record) override
    {
        return m_inner->ResolveElement(i, record);
    }
    bool GetEdgeTurns(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser) override
    {
        return m_inner->GetEdgeTurns(i, browser);
    }
    bool GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& setup) override
    {
        return m_inner->GetLandmarksSetup(setup);
    }
    bool GetTables(CMyUnkPtr<CDistanceCalculatorI>& tables) override
    {
        return m_inner->GetTables(tables);
    }
    void ResetCaches() override
    {
        // Raised first, as in Configure and SetRoute, because a throw from the inner call would
        // skip any statement after it.
        ++m_resets;
        m_inner->ResetCaches();
    }
    void Configure(const CMyUnkPtr<CDirConfigNetworkI>& network) override
    {
        ++m_configures;
        m_inner->Configure(network);
    }
    void SetRoute(const CMyUnkPtr<CPathI>& path) override
    {
        ++m_routes;
        m_inner->SetRoute(path);
    }
    CMyUnknownI* GetUnknown() override = 0;

  private:
    // Fires the waiting thrower at most once. After one ThrowOnNextValue, the first GetIntValue
    // throws and the second passes on as usual.
    void Armed()
    {
        if (!m_thrower)
            return;
        // The member is emptied before the call because the call is expected to leave by an
        // exception, after which nothing more here would run and every later request would throw
        // too. Holding the function in a local also lets the thrower arm the network again without
        // destroying itself while it runs.
        const std::function<void()> thrower = std::exchange(m_thrower, nullptr);
        // A thrower that returns normally is allowed: the request then goes on to the inner
        // network.
        thrower();
    }

    CMyUnkPtr<CDirectionsNetworkI> m_inner;
    std::function<void()> m_thrower;
    std::uint32_t m_configures = 0;
    std::uint32_t m_routes = 0;
    std::uint32_t m_resets = 0;
};
} // namespace rovadel::test
