#pragma once

// Double dispatch for visitable families: a leaf class T answers Accept by calling the visitor's
// slot for its own kind, unless the visitor is older than the value kind.
//
// A family is an interface I whose Accept takes a visitor V; V answers its version with
// GetVersion(). T derives from CVexLeaf<T, I, V> and supplies Dispatch(V&), which calls the one
// visit of V that belongs to T.

#include <cstdint>

// The version every value and field kind of the system answers; an older visitor is refused.
inline constexpr std::uint32_t kVexVersion = 1;

template <class V> class CVexBase
{
  protected:
    // 1 when the visitor is present and at least as new as the visited kind.
    static bool CanVisit(const V* visitor) noexcept
    {
        return visitor != nullptr && visitor->GetVersion() >= kVexVersion;
    }
};

template <class T, class I, class V> class CVexLeaf : public I, public CVexBase<V>
{
  public:
    // Visits this value with visitor: 1 visited, 0 refused (no visitor, or one too old).
    int Accept(V* visitor) override
    {
        if (!CVexBase<V>::CanVisit(visitor))
            return 0;
        static_cast<T*>(this)->Dispatch(*visitor);
        return 1;
    }
};
