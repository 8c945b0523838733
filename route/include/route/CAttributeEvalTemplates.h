#pragma once

// The caching evaluators: each turns one value source T into a CAttributeEvalI that computes a
// value the first time an element is asked and keeps it per element until the next SetPath or
// Clear (the cache rule of CValueCache). Operations a template does not answer throw
// "Not implemented"; a failed computation caches nothing.
//
// T is a counted object held through CMyUnkPtr<T>; it offers, by the template:
//   CAttributeEvalInt:        std::int32_t GetInt(std::uint32_t i)
//   CAttributeEvalFloat:      double GetDouble(std::uint32_t i)
//   CAttributeEvalStr:        const char16_t* GetString(std::uint32_t i)    (null counts as "")
//   CAttributeEvalShp:        void GetShape(std::uint32_t i, CMyUnkPtr<CDirShapeI>& shape)
//   CAttributeEvalStrArray:   const CMyVector<CMyString>* GetStringArray(std::uint32_t i)
//   CAttributeEvalFloatArray: const CMyVector<double>* GetDoubleArray(std::uint32_t i)
// and, each, void SetPath(const CMyUnkPtr<CPathI>& path) and void Clear() to bind itself to a
// path and to drop its per-route state. Any CAttributeEvalI qualifies.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CValueCache.h"
#include "route/CAttributeEvalBase.h"
#include "route/CDirShapeI.h"
#include "route/CPathI.h"

#include <cstdint>
#include <utility>

// x rounded half away from zero (x >= 0: truncate x + 0.5, else truncate x - 0.5). Values beyond
// the i32 range answer its nearest end, NaN answers 0.
std::int32_t RoundHalfAwayFromZero(double x) noexcept;

namespace rovadel::route::detail
{

// The element count of path, 0 for no path.
inline std::uint32_t ElementCountOf(const CMyUnkPtr<CPathI>& path)
{
    return path ? path->GetElementCount() : 0u;
}

// The fields and the binding shared by the four caching templates.
template <class V, class T> class CCachingEvalBase : public CAttributeEvalBase
{
  public:
    void SetPath(const CMyUnkPtr<CPathI>& path) override
    {
        const std::uint32_t count = ElementCountOf(path);
        m_cache.Clear();
        m_cache.sizeHint = count;
        m_source->SetPath(path);
    }
    void Clear() override
    {
        m_cache.Clear();
        m_source->Clear();
    }

    // The source, for owners that configure it after creation.
    const CMyUnkPtr<T>& GetSource() const noexcept { return m_source; }

  protected:
    explicit CCachingEvalBase(CMyUnkPtr<T> source) : m_source(std::move(source)) {}
    ~CCachingEvalBase() override = default;

    CValueCache<V> m_cache;
    CMyUnkPtr<T> m_source;
};

// The binding of the two list templates: they keep nothing, the list belongs to T.
template <class T> class CListEvalBase : public CAttributeEvalBase
{
  public:
    void SetPath(const CMyUnkPtr<CPathI>&) override {}
    void Clear() override { m_source->Clear(); }

    const CMyUnkPtr<T>& GetSource() const noexcept { return m_source; }

  protected:
    explicit CListEvalBase(CMyUnkPtr<T> source) : m_source(std::move(source)) {}
    ~CListEvalBase() override = default;

    CMyUnkPtr<T> m_source;
};

} // namespace rovadel::route::detail

// Integer values: answers the integer, its double and its text ("%i").
template <class T>
class CAttributeEvalInt : public rovadel::route::detail::CCachingEvalBase<std::int32_t, T>
{
    using Base = rovadel::route::detail::CCachingEvalBase<std::int32_t, T>;

  public:
    explicit CAttributeEvalInt(CMyUnkPtr<T> source) : Base(std::move(source)) {}

    double GetDouble(std::uint32_t i) override { return static_cast<double>(GetInt(i)); }
    // No value of its own: 0 with status 1.
    std::int32_t GetIntWithStatus(std::uint32_t, std::uint32_t& status) override
    {
        status = 1;
        return 0;
    }
    std::int32_t GetInt(std::uint32_t i) override
    {
        if (const std::int32_t* cached = this->m_cache.Find(i))
            return *cached;
        const std::int32_t value = this->m_source->GetInt(i);
        IntValueCacheSet(this->m_cache, i, value);
        return value;
    }
    const char16_t* GetString(std::uint32_t i) override
    {
        const std::int32_t value = GetInt(i);
        m_text.Format(u"%i", static_cast<int>(value));
        return m_text.GetText();
    }
    void Clear() override
    {
        m_text.Empty();
        Base::Clear();
    }

  protected:
    ~CAttributeEvalInt() override = default;

  private:
    CMyString m_text;
};

// Double values: answers the double and its integer rounded half away from zero; SetDouble puts
// a value in.
template <class T>
class CAttributeEvalFloat : public rovadel::route::detail::CCachingEvalBase<double, T>
{
    using Base = rovadel::route::detail::CCachingEvalBase<double, T>;

  public:
    explicit CAttributeEvalFloat(CMyUnkPtr<T> source) : Base(std::move(source)) {}

    double GetDouble(std::uint32_t i) override
    {
        if (const double* cached = this->m_cache.Find(i))
            return *cached;
        const double value = this->m_source->GetDouble(i);
        this->m_cache.Set(i, value);
        return value;
    }
    std::int32_t GetInt(std::uint32_t i) override { return RoundHalfAwayFromZero(GetDouble(i)); }
    void SetDouble(std::uint32_t i, double value) override { this->m_cache.Set(i, value); }

  protected:
    ~CAttributeEvalFloat() override = default;
};

// Text values: answers the text ("" for an empty or absent one); SetString puts a text in.
template <class T>
class CAttributeEvalStr : public rovadel::route::detail::CCachingEvalBase<CMyString, T>
{
    using Base = rovadel::route::detail::CCachingEvalBase<CMyString, T>;

  public:
    explicit CAttributeEvalStr(CMyUnkPtr<T> source) : Base(std::move(source)) {}

    const char16_t* GetString(std::uint32_t i) override
    {
        if (const CMyString* cached = this->m_cache.Find(i))
            return TextOf(*cached);
        const char16_t* text = this->m_source->GetString(i);
        this->m_cache.Set(i, CMyString(text != nullptr ? text : u""));
        return TextOf(*this->m_cache.Find(i));
    }
    void SetString(std::uint32_t i, const char16_t* text) override
    {
        this->m_cache.Set(i, CMyString(text != nullptr ? text : u""));
    }

  protected:
    ~CAttributeEvalStr() override = default;

  private:
    static const char16_t* TextOf(const CMyString& text) noexcept
    {
        return text.IsNull() ? u"" : text.GetText();
    }
};

// Shapes: answers a new reference to the cached shape (an empty reference when T has none).
template <class T>
class CAttributeEvalShp : public rovadel::route::detail::CCachingEvalBase<CMyUnkPtr<CDirShapeI>, T>
{
    using Base = rovadel::route::detail::CCachingEvalBase<CMyUnkPtr<CDirShapeI>, T>;

  public:
    explicit CAttributeEvalShp(CMyUnkPtr<T> source) : Base(std::move(source)) {}

    void GetShape(std::uint32_t i, CMyUnkPtr<CDirShapeI>& shape) override
    {
        if (const CMyUnkPtr<CDirShapeI>* cached = this->m_cache.Find(i))
        {
            shape = *cached;
            return;
        }
        CMyUnkPtr<CDirShapeI> computed;
        this->m_source->GetShape(i, computed);
        this->m_cache.Set(i, computed);
        shape = std::move(computed);
    }

  protected:
    ~CAttributeEvalShp() override = default;
};

// Lists of texts: answers T's list for the element.
template <class T> class CAttributeEvalStrArray : public rovadel::route::detail::CListEvalBase<T>
{
    using Base = rovadel::route::detail::CListEvalBase<T>;

  public:
    explicit CAttributeEvalStrArray(CMyUnkPtr<T> source) : Base(std::move(source)) {}

    const CMyVector<CMyString>* GetStringArray(std::uint32_t i) override
    {
        return this->m_source->GetStringArray(i);
    }

  protected:
    ~CAttributeEvalStrArray() override = default;
};

// Lists of doubles: answers T's list for the element.
template <class T> class CAttributeEvalFloatArray : public rovadel::route::detail::CListEvalBase<T>
{
    using Base = rovadel::route::detail::CListEvalBase<T>;

  public:
    explicit CAttributeEvalFloatArray(CMyUnkPtr<T> source) : Base(std::move(source)) {}

    const CMyVector<double>* GetDoubleArray(std::uint32_t i) override
    {
        return this->m_source->GetDoubleArray(i);
    }

  protected:
    ~CAttributeEvalFloatArray() override = default;
};
