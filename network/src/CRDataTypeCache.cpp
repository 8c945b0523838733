/*
 * Boxes numbers and texts as counted value objects, reusing one built-in holder per type while its
 * reference count is 0 and allocating otherwise. The Make methods release the caller's old value
 * first, then fill and hand out a holder or a fresh object. The null values come from separate
 * holders that are shared by all callers and that no method here sets.
 */
#include "CRDataTypeCache.h"

#include <exception>
#include <new>
#include <utility>

namespace
{
template <class T> void HandOut(CMyUnkWrap<T>& holder, CMyUnkPtr<CRDataType>& value)
{
    // The pair joins the counting face with the value face of the same holder, so a held value
    // shows up in the count tested before reuse.
    value = CMyUnkPtr<CRDataType>(holder.GetUnknown(), static_cast<CRDataType*>(&holder));
}

// The cache's holder when nobody holds it, else a new value object of the same type.
template <class T, class N>
int MakeNumber(CMyUnkWrap<T>& holder, N number, CMyUnkPtr<CRDataType>& value) noexcept
{
    // The out pair may hold this very holder: releasing it first lets the holder be reused.
    value.Release();
    try
    {
        if (holder.GetUnknown()->GetRefCount() == 0)
        {
            holder.SetValue(number);
            HandOut(holder, value);
            return 1;
        }
        // The holder is still in use, and writing to it would change a value someone is reading.
        CMyUnkPtr<T> fresh = MakeMyUnk<T>();
        fresh->SetValue(number);
        value = CMyUnkPtr<CRDataType>(fresh.GetUnk(), static_cast<CRDataType*>(fresh.Get()));
        return 1;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

template <class T> void AttachToCache(CMyUnkWrap<T>& holder, CMyUnknownI* cache) noexcept
{
    holder.GetMember().SetStatic(true);
    holder.GetMember().SetParent(cache);
}
} // namespace

CRDataTypeCache::CRDataTypeCache() = default;

CRDataTypeCache::~CRDataTypeCache() = default;

void CRDataTypeCache::AttachHolders()
{
    // GetUnknown is pure virtual in this class, so this cannot be done in the constructor.
    CMyUnknownI* const self = GetUnknown();
    AttachToCache(m_int32, self);
    AttachToCache(m_float64, self);
    AttachToCache(m_string, self);
    AttachToCache(m_nullInt32, self);
    AttachToCache(m_nullFloat64, self);
    AttachToCache(m_nullString, self);
}

int CRDataTypeCache::MakeInt32(std::int32_t number, CMyUnkPtr<CRDataType>& value)
{
    return MakeNumber(m_int32, number, value);
}

int CRDataTypeCache::MakeFloat64(double number, CMyUnkPtr<CRDataType>& value)
{
    return MakeNumber(m_float64, number, value);
}

int CRDataTypeCache::MakeString(const char16_t* text, CMyUnkPtr<CRDataType>& value)
{
    if (text == nullptr || text[0] == 0)
    {
        GetNullString(value);
        return 1;
    }
    value.Release();
    try
    {
        // A text that ends in a printable ASCII letter has nothing to trim: it is stored as it is.
        const char16_t* last = text;
        // Reading last[1] is valid because empty text has already returned above.
        while (last[1] != 0)
            ++last;
        const char16_t* stored = text;
        // "Main St" is stored directly, while "Main St " ends in a space and is copied and
        // trimmed. Characters above '~' also take the slow path, as they may be white space
        // outside ASCII.
        if (*last <= u' ' || *last > u'~')
        {
            m_scratch.Assign(text);
            m_scratch.TrimRight();
            stored = m_scratch.GetText();
        }
        if (m_string.GetUnknown()->GetRefCount() == 0)
        {
            // A zero result becomes an exception so that it ends in the same return 0, with value
            // already empty.
            if (m_string.SetValue(stored) == 0)
                throw std::bad_alloc();
            HandOut(m_string, value);
            return 1;
        }
        CMyUnkPtr<CStringTypeImpl> fresh = MakeMyUnk<CStringTypeImpl>();
        if (fresh->SetValue(stored) == 0)
            throw std::bad_alloc();
        value = CMyUnkPtr<CRDataType>(fresh.GetUnk(), static_cast<CRDataType*>(fresh.Get()));
        return 1;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

void CRDataTypeCache::GetNullInt32(CMyUnkPtr<CRDataType>& value) { HandOut(m_nullInt32, value); }

void CRDataTypeCache::GetNullFloat64(CMyUnkPtr<CRDataType>& value)
{
    HandOut(m_nullFloat64, value);
}

void CRDataTypeCache::GetNullString(CMyUnkPtr<CRDataType>& value) { HandOut(m_nullString, value); }

void CreateDataTypeCache(CMyUnkPtr<CRDataTypeCache>& cache)
{
    CMyUnkPtr<CRDataTypeCache> created = MakeMyUnk<CRDataTypeCache>();
    // Has to happen before the cache is handed out, so that the first value taken already counts
    // it.
    created->AttachHolders();
    cache = std::move(created);
}
