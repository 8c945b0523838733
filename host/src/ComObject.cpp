/*
 * Lets host objects deny chosen interfaces, either one object through its own IInterfaceRefusal or
 * a whole class while a ScopedClassRefusal lives. The scopes share one process-wide list of class
 * and interface pairs under a mutex. An atomic count mirrors its length, so IsRefusedByClass takes
 * no lock while the list is empty.
 */
#include "host/ComObject.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace rovadel::host
{
namespace
{
struct ClassRefusals
{
    std::mutex lock;
    std::vector<std::pair<CLSID, IID>> entries;
};

ClassRefusals& Refusals()
{
    // Built on first use, so static initializers elsewhere can already call this.
    static ClassRefusals refusals;
    return refusals;
}
} // namespace

HRESULT RefuseInterface(IUnknown* object, REFIID iid)
{
    if (object == nullptr)
        return E_POINTER;
    ComPtr<IInterfaceRefusal> control;
    const HRESULT hr = object->QueryInterface(IidOf<IInterfaceRefusal>(), control.PutVoid());
    if (FAILED(hr))
        return hr;
    return control->RefuseInterface(iid);
}

ScopedClassRefusal::ScopedClassRefusal(REFCLSID clsid, REFIID iid) : m_clsid(clsid), m_iid(iid)
{
    ClassRefusals& r = Refusals();
    std::lock_guard<std::mutex> guard(r.lock);
    // Duplicates are kept on purpose: two scopes on one pair add two entries, and each destructor
    // erases one, so the refusal lasts until the second ends.
    r.entries.emplace_back(clsid, iid);
    detail::g_classRefusals.fetch_add(1, std::memory_order_release);
}

ScopedClassRefusal::~ScopedClassRefusal()
{
    ClassRefusals& r = Refusals();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it =
        std::find_if(r.entries.begin(), r.entries.end(),
                     [this](const auto& e) { return e.first == m_clsid && e.second == m_iid; });
    if (it != r.entries.end())
    {
        r.entries.erase(it);
        detail::g_classRefusals.fetch_sub(1, std::memory_order_release);
    }
}

namespace detail
{
std::atomic<int> g_classRefusals{0};

bool IsRefusedByClass(REFCLSID clsid, REFIID iid) noexcept
{
    ClassRefusals& r = Refusals();
    // GUID_NULL is never refused, even when listed.
    if (g_classRefusals.load(std::memory_order_acquire) == 0 || clsid == GUID_NULL)
        return false;
    std::lock_guard<std::mutex> guard(r.lock);
    return std::any_of(r.entries.begin(), r.entries.end(),
                       [&](const auto& e) { return e.first == clsid && e.second == iid; });
}
} // namespace detail
} // namespace rovadel::host
