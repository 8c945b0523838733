/*
 * Wraps a street direction event so that JSON code can write and read it, through COM aggregation.
 * JsonEvent answers for its own identity and IJSONObject and passes other interface requests to
 * the inner event, which keeps the data; ToJSON and FromJSON reach that data through the object's
 * own QueryInterface. ScopedJsonEventType makes the class creatable and ties the JSON type name to
 * it, so it must be alive while JSON is turned into events by type name.
 */
#pragma once

// A JSON face for street direction events, for the JSON form of the event arrays: an object that
// aggregates an RVStreetDirectionEvent and adds the host's IJSONObject, writing
// {"ETA": 2.5, "Strings": ["Turn left"], "StringTypes": [0]} and reading it back. While a
// ScopedJsonEventType lives it is the JSON type "RVStreetDirectionEvent" (the event arrays' element
// type), so that ReadArray makes events from JSON. Header-only: the including target links
// rovadel::com and rovadel::host.

#include "com/ClassIds.h"
#include "com/IRVStreetDirectionEvent.h"
#include "host/Json.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

#include <atomic>
#include <cstdint>

namespace rovadel::test
{
inline constexpr CLSID kClsidJsonEvent = com::ParseGuid("4C0E3A71-9B2D-4E85-A1F6-7D3B2C9E0A51");

// The outer object of the aggregate. Its reference count governs the lifetime of both halves, and
// it holds no copy of the event's values.
class JsonEvent final : public host::IJSONObject
{
  public:
    // The class's creation routine (no aggregation of its own).
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv)
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* object = new JsonEvent();
        // The new object is passed as the outer unknown. COM aggregation requires asking for
        // IUnknown here, which yields the inner object's own, non-delegating face.
        HRESULT hr = QmCreateInstance(com::CLSID_RVStreetDirectionEvent, object, CLSCTX_ALL,
                                      IidOf<IUnknown>(), object->m_inner.PutVoid());
        if (SUCCEEDED(hr))
            hr = object->QueryInterface(riid, ppv);
        // Drops the count of 1 the object was born with. After success the caller's reference from
        // QueryInterface remains; after a failure this deletes the object, and the inner event
        // with it.
        object->Release();
        return hr;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        // IUnknown must be answered here and not by the inner event, so that the aggregate has one
        // COM identity.
        if (riid == IidOf<IUnknown>() || riid == IidOf<host::IJSONObject>())
        {
            AddRef();
            *ppv = static_cast<host::IJSONObject*>(this);
            return S_OK;
        }
        // m_inner is still null while the inner event is being created, so a request arriving then
        // gets E_NOINTERFACE.
        return m_inner ? m_inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        const std::uint32_t count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

    // Writes ETA, then two parallel arrays in which index i of each describes the same string. The
    // first failure skips the remaining steps and is returned, which can leave an array open in
    // the writer.
    HRESULT ToJSON(host::IJSONWriter* writer) override
    {
        ComPtr<host::IJSONWriter2> out;
        ComPtr<IRVStreetDirectionEvent> event;
        HRESULT hr = QueryInterfaceAs(writer, out.Put());
        // Goes through this object's own QueryInterface, which forwards to the inner event.
        if (SUCCEEDED(hr))
            hr = QueryInterfaceAs(static_cast<IUnknown*>(this), event.Put());
        double eta = 0.0;
        std::int32_t count = 0;
        if (SUCCEEDED(hr))
            hr = event->get_ETA(&eta);
        if (SUCCEEDED(hr))
            hr = out->WriteDouble(com::BstrOwner(u"ETA"), eta);
        if (SUCCEEDED(hr))
            hr = event->get_StringCount(&count);
        if (SUCCEEDED(hr))
            hr = out->StartArray(com::BstrOwner(u"Strings"));
        for (std::int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
        {
            com::BstrOwner text;
            hr = event->get_String(i, text.Put());
            if (SUCCEEDED(hr))
                hr = out->WriteString(nullptr, text);
        }
        if (SUCCEEDED(hr))
            hr = out->EndArray();
        if (SUCCEEDED(hr))
            hr = out->StartArray(com::BstrOwner(u"StringTypes"));
        for (std::int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
        {
            std::int32_t type = 0;
            hr = event->get_StringType(i, &type);
            if (SUCCEEDED(hr))
                hr = out->WriteInteger(nullptr, type);
        }
        return SUCCEEDED(hr) ? out->EndArray() : hr;
    }

    // Reads all members before changing the event, so a missing array leaves it untouched. Strings
    // are then added one by one, and those added before a failure stay.
    HRESULT FromJSON(host::IJSONReader* reader) override
    {
        ComPtr<IRVStreetDirectionEventImpl> event;
        HRESULT hr = QueryInterfaceAs(static_cast<IUnknown*>(this), event.Put());
        std::int32_t at = -1;
        double eta = 0.0;
        ComPtr<host::IJSONReader> texts;
        ComPtr<host::IJSONReader> types;
        // FindMember's S_OK means the member is there; another success code skips the read. A
        // missing ETA therefore stays 0.
        if (SUCCEEDED(hr) && (hr = reader->FindMember(com::BstrOwner(u"ETA"), &at)) == S_OK)
            hr = reader->GetDouble(at, &eta);
        if (SUCCEEDED(hr) && (hr = reader->FindMember(com::BstrOwner(u"Strings"), &at)) == S_OK)
            hr = reader->GetReader(at, texts.Put());
        if (SUCCEEDED(hr) && (hr = reader->FindMember(com::BstrOwner(u"StringTypes"), &at)) == S_OK)
            hr = reader->GetReader(at, types.Put());
        if (FAILED(hr))
            return hr;
        // Unlike ETA, both arrays are required, even when they are empty.
        if (!texts || !types)
            return E_FAIL;
        event->put_ETA(eta);
        std::int32_t count = 0;
        hr = texts->get_Count(&count);
        // The length of Strings sets the number of rounds, so surplus entries in StringTypes are
        // ignored.
        for (std::int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
        {
            com::BstrOwner text;
            std::int32_t type = 0;
            hr = texts->GetString(i, text.Put());
            if (SUCCEEDED(hr))
                hr = types->GetInteger(i, &type);
            if (SUCCEEDED(hr))
                hr = event->AddString(text, type);
        }
        return hr;
    }

  private:
    JsonEvent() = default;
    ~JsonEvent() override = default;

    // Holds the non-delegating IUnknown. A delegating interface kept here would count on this
    // object itself and keep it alive for good.
    ComPtr<IUnknown> m_inner; // the event's own face
    std::atomic<std::uint32_t> m_count{1};
};

// The class and its JSON type "RVStreetDirectionEvent", registered while it lives.
class ScopedJsonEventType
{
  public:
    // The class is registered before the JSON name that refers to it. On destruction the body
    // removes the name first and the member then removes the class, so the name does not outlive
    // its class.
    ScopedJsonEventType() : m_class(kClsidJsonEvent, u"Test.JsonEvent", &JsonEvent::Create)
    {
        host::RegisterJsonType(u"RVStreetDirectionEvent", kClsidJsonEvent);
    }
    ~ScopedJsonEventType() { host::UnregisterJsonType(u"RVStreetDirectionEvent"); }
    ScopedJsonEventType(const ScopedJsonEventType&) = delete;
    ScopedJsonEventType& operator=(const ScopedJsonEventType&) = delete;

  private:
    com::ScopedClassRegistration m_class;
};
} // namespace rovadel::test
