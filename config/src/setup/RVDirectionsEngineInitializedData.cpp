/*
 * Holds a network dataset and a source container and derives the directions setup, the data
 * sources and the directions configuration from what it holds, each on first demand. Initialize
 * records the dataset and marks the setup stale only when the network really differs.
 * CopyDirectionsSetup and GetDataSources both pass through EnsureSetup, so one successful build
 * serves both until the network changes. The source container must be set before the first of
 * these calls, because the build fails without one. The configuration comes from files, is cached
 * separately and survives a change of dataset.
 */
#include "config/RVDirectionsEngineInitializedData.h"

#include "com/ClassIds.h"
#include "config/CDirConfigI.h"
#include "config/CDirSetupIm.h"
#include "config/DirectionsConfigFiles.h"
#include "core/CMyUnkWrap.h"
#include "core/DirectionsWarning.h"
#include "core/dirgen_xml_error.h"
#include "host/NetworkIds.h"
#include "host/geometry/Geometry.h"
#include "host/network/NetworkDataset.h"
#include "network/CDataSourceCollection.h"
#include "platform/com/Boundary.h"
#include "platform/qm/String.h"
#include "platform/win/Crt.h"
#include "setup/DirectionsSetupBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace host = rovadel::host;

namespace
{
// Whether two datasets are the same network, through the host's comparison face.
HRESULT CompareDatasets(IUnknown* held, IUnknown* given, VARIANT_BOOL* equal)
{
    ComPtr<host::IClone> heldClone;
    ComPtr<host::IClone> givenClone;
    // A QueryInterface that succeeds but yields null counts as a failure too, so IsEqual is never
    // called through or with a null pointer.
    if (FAILED(held->QueryInterface(IidOf<host::IClone>(), heldClone.PutVoid())) || !heldClone ||
        FAILED(given->QueryInterface(IidOf<host::IClone>(), givenClone.PutVoid())) || !givenClone)
        return E_UNEXPECTED;
    return heldClone->IsEqual(givenClone.Get(), equal);
}

// The boundary of the methods that build or load: a failure inside the call, out of memory
// included, answers E_FAIL without error information; a thrown HRESULT is answered unchanged.
template <class Body> HRESULT AtBoundary(Body&& body) noexcept
{
    // The mapping turns only E_OUTOFMEMORY into E_FAIL; E_UNEXPECTED, for example, passes through
    // as it is.
    return rovadel::com::RunAtBoundary(std::forward<Body>(body), [](HRESULT hr) noexcept
                                       { return hr == E_OUTOFMEMORY ? E_FAIL : hr; });
}
} // namespace

RVDirectionsEngineInitializedData::RVDirectionsEngineInitializedData() = default;
RVDirectionsEngineInitializedData::~RVDirectionsEngineInitializedData() = default;

const char16_t* RVDirectionsEngineInitializedData::GetClassName()
{
    return u"RVDirectionsEngineInitializedData";
}

HRESULT RVDirectionsEngineInitializedData::GetClassID(CLSID* classId)
{
    return rovadel::com::CopyClassId(rovadel::com::CLSID_RVDirectionsEngineInitializedData,
                                     classId);
}

const char16_t* RVDirectionsEngineInitializedData::GetErrorSource()
{
    return u"\"tovuRovadel.RVDirectionsEngineInitializedData\"";
}

HRESULT RVDirectionsEngineInitializedData::InternalQueryInterface(REFIID riid, void** ppv)
{
    // The cast picks the IDirectionsEngineInitializedData part of the object, and that pointer
    // answers the IRVAgentInitializedData id. Other ids go to the base class.
    if (riid == IidOf<IRVAgentInitializedData>())
        return AnswerFace(static_cast<IDirectionsEngineInitializedData*>(this), ppv);
    return UnknownObject::InternalQueryInterface(riid, ppv);
}

HRESULT RVDirectionsEngineInitializedData::Initialize(IUnknown* networkDataset)
{
    if (networkDataset == nullptr)
        return E_INVALIDARG;
    // Cleared before the comparison, so a failed comparison leaves the object reporting
    // uninitialized although it still holds the earlier dataset.
    m_initialized = 0;
    if (m_networkDataset)
    {
        VARIANT_BOOL equal = VARIANT_FALSE;
        const HRESULT hr = CompareDatasets(m_networkDataset.Get(), networkDataset, &equal);
        if (FAILED(hr))
            return hr;
        // For an equal network the held pointer and m_setupBuilt stay as they are, which spares a
        // rebuild when the caller passes another object for the same network.
        if (equal == VARIANT_TRUE)
        {
            m_initialized = 1;
            return S_OK;
        }
    }
    m_networkDataset = networkDataset; // counted before the old one is released
    // Only the flag is reset: the old m_setup stays in place until the next successful build
    // replaces it.
    m_setupBuilt = 0;
    m_initialized = 1;
    return S_OK;
}

// Checks the object's state before the arguments: an uninitialized object answers E_UNEXPECTED
// even when both pointers are null.
HRESULT RVDirectionsEngineInitializedData::IsInitializedFor(IUnknown* networkDataset,
                                                            VARIANT_BOOL* result)
{
    if (m_initialized == 0)
        return E_UNEXPECTED;
    if (networkDataset == nullptr)
        return E_INVALIDARG;
    if (result == nullptr)
        return E_POINTER;
    if (!m_networkDataset)
    {
        *result = VARIANT_FALSE;
        return S_OK;
    }
    return CompareDatasets(m_networkDataset.Get(), networkDataset, result);
}

// Builds at most once per network. The flag is set only after success, so a failed or throwing
// build is tried again on the next call. The build can throw, so callers run this inside
// AtBoundary.
HRESULT RVDirectionsEngineInitializedData::EnsureSetup()
{
    if (m_setupBuilt != 0)
        return S_OK;
    SDirSetupBuildContext context;
    context.networkDataset = m_networkDataset.Get();
    context.sourceContainer = m_sourceContainer.Get();
    // Passed by address because the build itself creates or replaces the collection.
    context.dataSources = &m_dataSources;
    context.errors = this;
    const HRESULT hr = BuildDirectionsSetup(context, m_setup);
    if (FAILED(hr))
        return hr;
    m_setupBuilt = 1;
    return S_OK;
}

HRESULT RVDirectionsEngineInitializedData::CopyDirectionsSetup(CMyUnkPtr<CDirSetupI>& setup)
{
    return AtBoundary(
        [&]() -> HRESULT
        {
            const HRESULT hr = EnsureSetup();
            if (FAILED(hr))
                return hr;
            // The caller receives a separate object, not m_setup itself, and its pointer is
            // assigned only once CopyInto has finished. The cast is unchecked and relies on the
            // build storing a CDirSetupIm.
            CMyUnkPtr<CDirSetupIm> copy = MakeMyUnk<CDirSetupIm>();
            static_cast<CDirSetupIm*>(m_setup.Get())->CopyInto(*copy);
            setup = copy;
            return S_OK;
        });
}

namespace
{
// Each error recorded while the styles were read, as a warning: the item it names was left out or
// the entry passed over. The context "<file> :/Directions/..." becomes "<file>: /Directions/...".
void ReportParseErrors(const std::vector<SDirConfigParseError>& errors)
{
    for (const SDirConfigParseError& error : errors)
    {
        // For example, "a.xml :/Directions/X" has the marker at index 5; replacing two characters
        // there gives "a.xml: /Directions/X", and the message follows after another ": ". A
        // context without the marker is used unchanged.
        std::u16string place = error.context;
        if (const std::size_t at = place.find(u" :/"); at != std::u16string::npos)
            place.replace(at, 2, u": ");
        ReportDirectionsWarning(place + u": " + error.message);
    }
}
} // namespace

HRESULT RVDirectionsEngineInitializedData::GetDirectionsConfig(CMyUnkPtr<CDirConfigI>& config)
{
    return AtBoundary(
        [&]() -> HRESULT
        {
            // The files are searched for and read only while nothing is cached.
            if (m_config.IsEmpty())
            {
                qm::String directionsPath;
                qm::String resourcesPath;
                qm::String message;
                const HRESULT hr =
                    FindDirectionsConfigFiles(directionsPath, resourcesPath, &message);
                if (FAILED(hr))
                {
                    config.Release();
                    return ReportErrorText(hr, message.c_str(),
                                           IidOf<IDirectionsEngineInitializedData>());
                }
                try
                {
                    // Collects the errors that did not stop the load. They are reported only by
                    // the call that loads; later calls take the cached configuration and repeat no
                    // warnings.
                    std::vector<SDirConfigParseError> errors;
                    LoadDirectionsConfig(directionsPath.c_str(), resourcesPath.c_str(), m_config,
                                         &errors);
                    ReportParseErrors(errors);
                }
                catch (const dirgen_xml_error& error)
                {
                    // The file stays unloaded, so the next call tries again; the user learns
                    // where the file is wrong instead of a bare failure.
                    const std::u16string text = DescribeConfigError(error);
                    return ReportErrorText(E_FAIL, text.c_str(),
                                           IidOf<IDirectionsEngineInitializedData>());
                }
            }
            // Unlike the setup, the configuration is not copied: callers share the held object, so
            // a change made through one pointer is seen by the others.
            config = m_config;
            return S_OK;
        });
}

HRESULT RVDirectionsEngineInitializedData::GetNetworkDataset(host::INetworkDataset** dataset)
{
    if (dataset == nullptr)
        return E_POINTER;
    *dataset = nullptr;
    // Having no dataset is not an error: the caller gets S_OK with a null pointer and must test
    // it. Otherwise QueryInterface adds a reference that the caller has to release.
    if (!m_networkDataset)
        return S_OK;
    return m_networkDataset->QueryInterface(IidOf<host::INetworkDataset>(),
                                            reinterpret_cast<void**>(dataset));
}

HRESULT RVDirectionsEngineInitializedData::SetSourceContainer(IUnknown* container)
{
    // Compares pointers only, not contents; passing null drops the held container.
    if (container != m_sourceContainer.Get())
        m_sourceContainer = container;
    return S_OK;
}

HRESULT RVDirectionsEngineInitializedData::GetSourceContainer(IUnknown** container)
{
    if (container == nullptr)
        return E_POINTER;
    *container = nullptr;
    if (!m_sourceContainer)
        return S_OK;
    // Although the parameter is a plain IUnknown, the pointer returned is the container's
    // INetworkDatasetMode interface, and a container lacking it makes the call fail.
    return m_sourceContainer->QueryInterface(IidOf<host::INetworkDatasetMode>(),
                                             reinterpret_cast<void**>(container));
}

HRESULT
RVDirectionsEngineInitializedData::GetDataSources(CMyUnkPtr<CDataSourceCollection>& dataSources)
{
    return AtBoundary(
        [&]() -> HRESULT
        {
            // The build fills m_dataSources, so it has to succeed before the collection is handed
            // out.
            const HRESULT hr = EnsureSetup();
            if (FAILED(hr))
                return hr;
            dataSources = CMyUnkPtr<CDataSourceCollection>(m_dataSources);
            return S_OK;
        });
}

// Tells whether the last Initialize with a non-null dataset succeeded, not whether the setup has
// been built.
std::uint32_t RVDirectionsEngineInitializedData::IsInitialized() { return m_initialized; }
