#pragma once

// PersistedResult: what the persisted result classes share. A class names its faces and its
// constants, keeps what its stream and XML forms hold in one Fields value, and writes the forms;
// the base answers the persistence and version interfaces around them:
//
//   class RVThing final : public PersistedResult<RVThing, RVThingFields, IRVThing, IRVThingImpl>
//   {
//     public:
//       static constexpr const CLSID& kClassId = CLSID_RVThing;
//       static constexpr char16_t kClassName[] = u"RVThing";
//       static constexpr char16_t kErrorSource[] = u"\"tovuRovadel.RVThing\"";
//       // The oldest document version (and so namespace) the class is written to.
//       static constexpr std::int32_t kMinimumVersion = 3;
//       // Whether IsDirty tells the dirty flag (true) or always answers dirty (false).
//       static constexpr bool kTracksDirty = true;
//
//       // The whole stream form, version included, written at stream's document version.
//       HRESULT WriteForm(IStream* stream, std::int32_t clearDirty);
//       // The stream form read into read, a copy of the fields held (rows a form lacks keep them).
//       HRESULT ReadForm(IStream* stream, Fields& read);
//       // The XML form, type name included, and its reading into a copy of the fields held.
//       HRESULT WriteXml(IXMLSerializeData* data);
//       HRESULT ReadXml(IXMLSerializeData* data, Fields& read);
//   };
//
// Reads take only whole forms: Load and Deserialize read into a copy of the fields and take it
// when the reader succeeded; a failure is answered and changes nothing. A complete Load, and a Save
// asked to clear, make the object clean; writes of the class set m_dirty; Deserialize leaves the
// flag as it was.

#include "ResultPersistence.h"
#include "com/Unknown.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>
#include <utility>

namespace rovadel::com
{
template <class Derived, class Fields, class... Faces>
class PersistedResult : public UnknownObject<Faces...,
                                             IPersistStream,
                                             IXMLSerialize,
                                             IDocumentVersionSupport,
                                             IXMLVersionSupport>
{
    using Base = UnknownObject<Faces...,
                               IPersistStream,
                               IXMLSerialize,
                               IDocumentVersionSupport,
                               IXMLVersionSupport>;

  public:
    const char16_t* GetClassName() override { return Derived::kClassName; }
    HRESULT GetClassID(CLSID* classId) override { return CopyClassId(Derived::kClassId, classId); }
    const char16_t* GetErrorSource() override { return Derived::kErrorSource; }

    // --- IPersistStream: GetSizeMax answers 2 ---
    HRESULT IsDirty() override { return !Derived::kTracksDirty || m_dirty ? S_OK : S_FALSE; }

    HRESULT Save(IStream* stream, std::int32_t clearDirty) override
    {
        if (stream == nullptr)
            return E_POINTER;
        return RunAtBoundary(
            [&]
            {
                const HRESULT hr = Self().WriteForm(stream, clearDirty);
                if (SUCCEEDED(hr) && clearDirty != 0)
                    m_dirty = false;
                return hr;
            });
    }

    HRESULT Load(IStream* stream) override
    {
        if (stream == nullptr)
            return E_POINTER;
        return RunAtBoundary(
            [&]
            {
                Fields read = m_fields;
                const HRESULT hr = Self().ReadForm(stream, read);
                if (SUCCEEDED(hr))
                {
                    m_fields = std::move(read);
                    m_dirty = false;
                }
                return hr;
            });
    }

    HRESULT GetSizeMax(ULARGE_INTEGER* size) override { return ResultSizeMax(size); }

    // --- IXMLSerialize ---
    HRESULT Serialize(IXMLSerializeData* data) override
    {
        if (data == nullptr)
            return E_POINTER;
        return RunAtBoundary([&] { return Self().WriteXml(data); });
    }

    HRESULT Deserialize(IXMLSerializeData* data) override
    {
        if (data == nullptr)
            return E_POINTER;
        return RunAtBoundary(
            [&]
            {
                Fields read = m_fields;
                const HRESULT hr = Self().ReadXml(data, read);
                if (SUCCEEDED(hr))
                    m_fields = std::move(read);
                return hr;
            });
    }

    // --- IDocumentVersionSupport, IXMLVersionSupport: from kMinimumVersion and its namespace ---
    HRESULT IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported) override
    {
        return SupportedFromVersion(Derived::kMinimumVersion, version, supported);
    }

    HRESULT ConvertToSupportedObject(std::int32_t, IUnknown** converted) override
    {
        return NoSupportedObject(converted);
    }

    HRESULT GetMinNamespace(BSTR* uri) override
    {
        return PutText(uri, XmlNamespaceUtil::MapVersionToNamespace(Derived::kMinimumVersion));
    }

  protected:
    PersistedResult() noexcept = default;

    // Derived::kClassName, the XML type name, as a BSTR that needs no allocation.
    static BSTR XmlTypeName() noexcept
    {
        static constexpr ConstBstr name(Derived::kClassName);
        return name;
    }

    // IPersist answers the IPersistStream face.
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IidOf<IPersist>())
            return Unknown::AnswerFace(static_cast<IPersistStream*>(this), ppv);
        return Base::InternalQueryInterface(riid, ppv);
    }

    Fields m_fields;
    bool m_dirty = false;

  private:
    Derived& Self() noexcept { return static_cast<Derived&>(*this); }
};
} // namespace rovadel::com
