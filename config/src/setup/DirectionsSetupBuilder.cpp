#include "setup/DirectionsSetupBuilder.h"

#include "com/Module.h"
#include "com/Unknown.h"
#include "config/CDirSetupIm.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "core/CMyUnkWrap.h"
#include "host/DirectionsSettings.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkDataset.h"
#include "network/CCustomDataSourceI.h"
#include "network/CDataSourceCollection.h"
#include "network/FeatureTables.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ComPtr.h"
#include "platform/qm/MessageCatalogue.h"
#include "platform/qm/String.h"
#include "platform/qm/Units.h"
#include "setup/CDirShieldDescIm.h"
#include "setup/CDirSourceSetupIm.h"
#include "setup/CLandmarkSourceIm.h"
#include "setup/CLandmarksSetupIm.h"
#include "setup/CRoadSplitsIm.h"
#include "setup/CSignPostsIm.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace host = rovadel::host;

namespace
{
using rovadel::com::BstrOwner;

// A BSTR copy of a text (null counts as ""), for host calls that take one; throws std::bad_alloc.
BstrOwner InText(const char16_t* text)
{
    return BstrOwner(std::u16string_view(text != nullptr ? text : u""));
}

#define RETURN_IF_FAILED(expr)                                                                     \
    do                                                                                             \
    {                                                                                              \
        const HRESULT hr_ = (expr);                                                                \
        if (FAILED(hr_))                                                                           \
            return hr_;                                                                            \
    } while (false)

constexpr double kMetersPerMile = 1609.33;
constexpr double kMetersPerRadian = 6302535.746439056;

// The steps of one build; every step answers an HRESULT and the first failure ends the build.
class CDirSetupBuilder
{
  public:
    CDirSetupBuilder(const SDirSetupBuildContext& context, CDirSetupIm& setup)
        : m_context(context), m_setup(setup)
    {
    }

    HRESULT Run(host::INetworkDirections& settings)
    {
        RETURN_IF_FAILED(ReadSetupValues(settings));
        RETURN_IF_FAILED(PrepareDataSources());
        RETURN_IF_FAILED(BuildSourceSetups());
        RETURN_IF_FAILED(BuildSignPosts(settings));
        return BuildRoadSplits(settings);
    }

  private:
    HRESULT ReportById(HRESULT hr, std::uint32_t id)
    {
        return m_context.errors->ReportErrorById(hr, id, IidOf<IDirectionsEngineInitializedData>());
    }

    HRESULT ReportText(HRESULT hr, const std::u16string& text)
    {
        return m_context.errors->ReportErrorText(hr, text.c_str(),
                                                 IidOf<IDirectionsEngineInitializedData>());
    }

    // Messages 106, 107 and 111 formatted with the source's name.
    HRESULT ReportSourceSetupError(HRESULT hr, std::uint32_t id, const char16_t* sourceName)
    {
        qm::String text;
        if (!text.Format(id, rovadel::com::ResourceModule(), sourceName))
            return ReportById(hr, id);
        return ReportText(hr, text.Str());
    }

    HRESULT ReadSetupValues(host::INetworkDirections& settings)
    {
        BstrOwner length;
        if (FAILED(settings.get_LengthAttributeName(length.Put())) || length.IsEmpty())
            return ReportById(DIRECTIONS_E_INVALID_SETUP, qm::IDS_INVALID_NETWORK_CONFIG);
        m_setup.AddValue(kDirSetupLengthAttribute, length.Text());
        BstrOwner time;
        if (FAILED(settings.get_TimeAttributeName(time.Put())))
            return ReportById(DIRECTIONS_E_INVALID_SETUP, qm::IDS_INVALID_NETWORK_CONFIG);
        if (!time.IsEmpty())
            m_setup.AddValue(kDirSetupTimeAttribute, time.Text());
        ComPtr<host::INetworkDirectionsAttributeMappings> mappings;
        if (FAILED(ComPtr<host::INetworkDirections>(&settings).As(mappings)) || !mappings)
            return S_OK;
        return ReadAttributeNamePairs(*mappings);
    }

    HRESULT ReadAttributeNamePairs(host::INetworkDirectionsAttributeMappings& face)
    {
        ComPtr<host::IObjectList> list;
        RETURN_IF_FAILED(face.get_AttributeMappings(list.Put()));
        if (!list)
            return S_OK;
        std::int32_t count = 0;
        RETURN_IF_FAILED(list->get_Count(&count));
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IUnknown> item;
            RETURN_IF_FAILED(list->get_Item(i, item.Put()));
            ComPtr<host::IDirectionsAttributeMapping> mapping;
            if (!item || FAILED(item.As(mapping)) || !mapping)
                continue;
            BstrOwner key;
            BstrOwner attribute;
            RETURN_IF_FAILED(mapping->get_Key(key.Put()));
            RETURN_IF_FAILED(mapping->get_AttributeName(attribute.Put()));
            m_setup.AddStringPair(attribute.Text(), key.Text());
        }
        return S_OK;
    }

    // The workspace of the source container's feature classes.
    HRESULT GetWorkspace(ComPtr<host::IWorkspace>& workspace)
    {
        ComPtr<host::IDataset> dataset;
        if (FAILED(m_context.sourceContainer->QueryInterface(IidOf<host::IDataset>(),
                                                             dataset.PutVoid())) ||
            !dataset)
            return E_UNEXPECTED;
        RETURN_IF_FAILED(dataset->get_Workspace(workspace.Put()));
        if (!workspace)
            return E_UNEXPECTED;
        return S_OK;
    }

    HRESULT PrepareDataSources()
    {
        ComPtr<host::IWorkspace> workspace;
        RETURN_IF_FAILED(GetWorkspace(workspace));
        CMyUnkPtr<CDeferredAoDataSourceCollI>& sources = *m_context.dataSources;
        if (sources.IsEmpty())
            sources = CreateDeferredDataSourceCollection();
        host::IWorkspace* held = sources->GetWorkspace();
        if (held == nullptr)
            sources->SetWorkspace(workspace.Get());
        else if (held != workspace.Get())
        {
            BstrOwner heldPath;
            BstrOwner newPath;
            if (FAILED(held->get_PathName(heldPath.Put())) ||
                FAILED(workspace->get_PathName(newPath.Put())))
                return E_FAIL;
            if (std::u16string_view(heldPath.Text()) != std::u16string_view(newPath.Text()))
            {
                // Another network's workspace: its tables must not come from the old one, and the
                // old "SIGNPOSTS" and "ROAD_SPLITS" must not survive. Setups already handed out
                // keep the old collection, which still matches them.
                CMyUnkPtr<CDeferredAoDataSourceCollI> fresh = CreateDeferredDataSourceCollection();
                fresh->SetWorkspace(workspace.Get());
                sources = std::move(fresh);
            }
        }
        sources->RemoveOpenedSources();
        return S_OK;
    }

    HRESULT BuildSourceSetups()
    {
        m_landmarks = MakeMyUnk<CLandmarksSetupIm>();
        ComPtr<host::INetworkDataset> dataset;
        if (FAILED(m_context.networkDataset->QueryInterface(IidOf<host::INetworkDataset>(),
                                                            dataset.PutVoid())) ||
            !dataset)
            return E_UNEXPECTED;
        std::int32_t count = 0;
        RETURN_IF_FAILED(dataset->get_SourceCount(&count));
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<host::INetworkSource> source;
            RETURN_IF_FAILED(dataset->get_Source(i, source.Put()));
            if (!source)
                continue;
            std::int32_t id = 0;
            RETURN_IF_FAILED(source->get_ID(&id));
            BstrOwner name;
            RETURN_IF_FAILED(source->get_Name(name.Put()));
            ComPtr<host::INetworkSourceDirections> directions;
            if (FAILED(source->get_Directions(directions.Put())) || !directions)
                continue;
            CMyUnkPtr<CDirSourceSetupI> sourceSetup;
            RETURN_IF_FAILED(BuildSourceSetup(*directions, name.Text(), sourceSetup));
            m_setup.AddSourceSetup(static_cast<std::uint32_t>(id), sourceSetup);
            ComPtr<host::ISourceLandmarks> landmarks;
            if (SUCCEEDED(directions.As(landmarks)) && landmarks)
            {
                ComPtr<host::IObjectList> list;
                RETURN_IF_FAILED(landmarks->get_ManeuverLandmarks(list.Put()));
                RETURN_IF_FAILED(
                    ReadLandmarkSources(static_cast<std::uint32_t>(id), list.Get(), 0));
                list.Reset();
                RETURN_IF_FAILED(landmarks->get_OnRouteLandmarks(list.Put()));
                RETURN_IF_FAILED(
                    ReadLandmarkSources(static_cast<std::uint32_t>(id), list.Get(), 1));
            }
        }
        m_setup.SetLandmarksSetup(m_landmarks);
        return S_OK;
    }

    HRESULT BuildSourceSetup(host::INetworkSourceDirections& directions,
                             const char16_t* sourceName,
                             CMyUnkPtr<CDirSourceSetupI>& result)
    {
        CMyUnkPtr<CDirSourceSetupIm> sourceSetup = MakeMyUnk<CDirSourceSetupIm>();
        BstrOwner admin;
        if (FAILED(directions.get_AdminAreaFieldName(admin.Put())))
            return ReportSourceSetupError(DIRECTIONS_E_INVALID_SETUP, qm::IDS_INVALID_SOURCE_SETUP,
                                          sourceName);
        if (!admin.IsEmpty())
            sourceSetup->SetAdminAreaField(admin.Text());
        RETURN_IF_FAILED(ReadNameFieldSets(directions, sourceName, *sourceSetup));
        RETURN_IF_FAILED(ReadShields(directions, sourceName, *sourceSetup));
        RETURN_IF_FAILED(ReadAttributeFields(directions, sourceName, *sourceSetup));
        result = sourceSetup;
        return S_OK;
    }

    HRESULT ReadNameFieldSets(host::INetworkSourceDirections& directions,
                              const char16_t* sourceName,
                              CDirSourceSetupIm& sourceSetup)
    {
        ComPtr<host::IObjectList> list;
        if (FAILED(directions.get_StreetNameFields(list.Put())) || !list)
            return ReportSourceSetupError(DIRECTIONS_E_INVALID_SETUP, qm::IDS_INVALID_SOURCE_SETUP,
                                          sourceName);
        std::int32_t count = 0;
        if (FAILED(list->get_Count(&count)))
            return ReportSourceSetupError(DIRECTIONS_E_INVALID_SETUP, qm::IDS_INVALID_SOURCE_SETUP,
                                          sourceName);
        if (count < 1)
            return ReportSourceSetupError(DIRECTIONS_E_NO_NAME_FIELDS, qm::IDS_NO_NAME_FIELDS,
                                          sourceName);
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IUnknown> item;
            RETURN_IF_FAILED(list->get_Item(i, item.Put()));
            ComPtr<host::IStreetNameFields> fields;
            if (!item || FAILED(item.As(fields)) || !fields)
                return E_UNEXPECTED;
            const std::uint32_t setIndex = sourceSetup.AddNameSet();
            RETURN_IF_FAILED(ReadNameFieldSet(*fields, setIndex, sourceName, sourceSetup));
        }
        return S_OK;
    }

    // Whether the source's feature class has a field of that name.
    HRESULT CheckSourceField(const char16_t* sourceName, const char16_t* fieldName)
    {
        ComPtr<host::IFeatureClassContainer> container;
        if (FAILED(m_context.sourceContainer->QueryInterface(IidOf<host::IFeatureClassContainer>(),
                                                             container.PutVoid())) ||
            !container)
            return E_UNEXPECTED;
        ComPtr<host::IFeatureClass> featureClass;
        const BstrOwner name = InText(sourceName);
        if (FAILED(container->get_ClassByName(name.Get(), featureClass.Put())) || !featureClass)
            return E_FAIL;
        std::int32_t index = -1;
        const BstrOwner field = InText(fieldName);
        if (FAILED(featureClass->FindField(field.Get(), &index)) || index < 0)
            return E_FAIL;
        return S_OK;
    }

    HRESULT ReadNameFieldSet(host::IStreetNameFields& fields,
                             std::uint32_t setIndex,
                             const char16_t* sourceName,
                             CDirSourceSetupIm& sourceSetup)
    {
        BstrOwner street;
        if (FAILED(fields.get_StreetNameFieldName(street.Put())) || street.IsEmpty())
            return ReportSourceSetupError(DIRECTIONS_E_INVALID_NAME_SETUP,
                                          qm::IDS_INVALID_NAME_SETUP, sourceName);
        const HRESULT check = CheckSourceField(sourceName, street.Text());
        if (check == E_UNEXPECTED)
            return check;
        if (FAILED(check))
        {
            qm::String label;
            if (setIndex == 0)
                label.LoadStringW(rovadel::com::ResourceModule(), qm::IDS_PRIMARY_NAME);
            else
                label.Format(qm::IDS_ALTERNATE_NAME, rovadel::com::ResourceModule(), setIndex);
            qm::String text;
            if (!text.FormatMessageW(qm::IDS_NAME_FIELD_MISSING, rovadel::com::ResourceModule(),
                                     sourceName, label, street.Text()))
                return ReportById(DIRECTIONS_E_INVALID_NAME_SETUP, qm::IDS_NAME_FIELD_MISSING);
            return ReportText(DIRECTIONS_E_INVALID_NAME_SETUP, text.Str());
        }
        sourceSetup.AddNameField(setIndex, 2, street.Text());

        static constexpr NameFieldGetter<host::IStreetNameFields> kFields[] = {
            {0, &host::IStreetNameFields::get_PrefixDirectionFieldName},
            {1, &host::IStreetNameFields::get_PrefixTypeFieldName},
            {3, &host::IStreetNameFields::get_SuffixTypeFieldName},
            {4, &host::IStreetNameFields::get_SuffixDirectionFieldName}};
        RETURN_IF_FAILED(ReadNameFields(fields, kFields, setIndex, sourceName, sourceSetup));

        ComPtr<host::IStreetNameFields2> more;
        if (FAILED(ComPtr<host::IStreetNameFields>(&fields).As(more)) || !more)
            return S_OK;
        // The road names read key 5 as the direction, key 6 as the full name (which stands for
        // the composed name) and leave key 7 out of every composed name, so the highway direction
        // is key 5, the full name key 6 and the language key 7.
        static constexpr NameFieldGetter<host::IStreetNameFields2> kMoreFields[] = {
            {5, &host::IStreetNameFields2::get_HighwayDirectionFieldName},
            {6, &host::IStreetNameFields2::get_FullNameFieldName},
            {7, &host::IStreetNameFields2::get_LanguageFieldName}};
        return ReadNameFields(*more, kMoreFields, setIndex, sourceName, sourceSetup);
    }

    // One optional name field of a set: its key and the getter of its field name.
    template <class Face> struct NameFieldGetter
    {
        std::uint32_t key;
        HRESULT (Face::*getter)(BSTR*);
    };

    // Adds the name fields the getters answer to the set; a field left empty is none.
    template <class Face, std::size_t N>
    HRESULT ReadNameFields(Face& face,
                           const NameFieldGetter<Face> (&getters)[N],
                           std::uint32_t setIndex,
                           const char16_t* sourceName,
                           CDirSourceSetupIm& sourceSetup)
    {
        for (const auto& field : getters)
        {
            BstrOwner name;
            if (FAILED((face.*field.getter)(name.Put())))
                return ReportSourceSetupError(DIRECTIONS_E_INVALID_SETUP,
                                              qm::IDS_INVALID_SOURCE_SETUP, sourceName);
            if (!name.IsEmpty())
                sourceSetup.AddNameField(setIndex, field.key, name.Text());
        }
        return S_OK;
    }

    HRESULT ReadShields(host::INetworkSourceDirections& directions,
                        const char16_t* sourceName,
                        CDirSourceSetupIm& sourceSetup)
    {
        const auto invalid = [&]
        {
            return ReportSourceSetupError(DIRECTIONS_E_INVALID_SETUP, qm::IDS_INVALID_SOURCE_SETUP,
                                          sourceName);
        };
        ComPtr<host::IShields> shields;
        if (FAILED(directions.get_Shields(shields.Put())))
            return invalid();
        if (!shields)
        {
            sourceSetup.SetShieldKind(0);
            return S_OK;
        }
        VARIANT_BOOL combined = VARIANT_FALSE;
        if (FAILED(shields->get_UseCombinedField(&combined)))
            return invalid();
        if (combined == VARIANT_TRUE)
        {
            sourceSetup.SetShieldKind(1);
            BstrOwner field;
            if (FAILED(shields->get_CombinedFieldName(field.Put())))
                return invalid();
            sourceSetup.SetShieldField(field.Text());
            return S_OK;
        }
        sourceSetup.SetShieldKind(2);
        BstrOwner typeField;
        BstrOwner numberField;
        if (FAILED(shields->get_TypeFieldName(typeField.Put())))
            return invalid();
        sourceSetup.SetShieldTypeField(typeField.Text());
        if (FAILED(shields->get_NumberFieldName(numberField.Put())))
            return invalid();
        sourceSetup.SetShieldNumberField(numberField.Text());
        CMyUnkPtr<CDirShieldDescIm> descriptions = MakeMyUnk<CDirShieldDescIm>();
        std::int32_t count = 0;
        if (FAILED(shields->get_ShieldDescriptionCount(&count)))
            return invalid();
        for (std::int32_t i = 0; i < count; ++i)
        {
            BstrOwner type;
            BstrOwner description;
            RETURN_IF_FAILED(shields->get_ShieldType(i, type.Put()));
            RETURN_IF_FAILED(shields->get_ShieldDescription(i, description.Put()));
            descriptions->Add(type.Text(), description.Text());
        }
        sourceSetup.SetShieldDesc(descriptions);
        return S_OK;
    }

    // The value type of a field of the source: 0 shape, 1 double, 2 integer, 3 text.
    static HRESULT
    GetFieldValueType(host::IFields& fields, const char16_t* name, std::uint32_t& type)
    {
        const BstrOwner field = InText(name);
        std::int32_t index = -1;
        RETURN_IF_FAILED(fields.FindField(field.Get(), &index));
        ComPtr<host::IField> found;
        RETURN_IF_FAILED(fields.get_Field(index, found.Put()));
        if (!found)
            return E_UNEXPECTED;
        std::int32_t code = 0;
        RETURN_IF_FAILED(found->get_Type(&code));
        switch (code)
        {
        case host::kFieldSmallInteger:
        case host::kFieldInteger:
        case host::kFieldObjectId:
            type = 2;
            return S_OK;
        case host::kFieldSingle:
        case host::kFieldDouble:
            type = 1;
            return S_OK;
        case host::kFieldString:
            type = 3;
            return S_OK;
        case host::kFieldGeometry:
            type = 0;
            return S_OK;
        default:
            return E_UNEXPECTED;
        }
    }

    HRESULT ReadAttributeFields(host::INetworkSourceDirections& directions,
                                const char16_t* sourceName,
                                CDirSourceSetupIm& sourceSetup)
    {
        ComPtr<host::ISourceAttributeFieldMappings> face;
        if (FAILED(ComPtr<host::INetworkSourceDirections>(&directions).As(face)) || !face)
            return E_UNEXPECTED;
        ComPtr<host::IObjectList> list;
        RETURN_IF_FAILED(face->get_AttributeFieldMappings(list.Put()));
        if (!list)
            return S_OK;
        std::int32_t count = 0;
        RETURN_IF_FAILED(list->get_Count(&count));
        ComPtr<host::IFeatureClassContainer> container;
        if (FAILED(m_context.sourceContainer->QueryInterface(IidOf<host::IFeatureClassContainer>(),
                                                             container.PutVoid())) ||
            !container)
            return E_UNEXPECTED;
        ComPtr<host::IFeatureClass> featureClass;
        const BstrOwner name = InText(sourceName);
        RETURN_IF_FAILED(container->get_ClassByName(name.Get(), featureClass.Put()));
        if (!featureClass)
            return E_UNEXPECTED;
        ComPtr<host::IFields> fields;
        RETURN_IF_FAILED(featureClass->get_Fields(fields.Put()));
        if (!fields)
            return E_UNEXPECTED;
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IUnknown> item;
            RETURN_IF_FAILED(list->get_Item(i, item.Put()));
            // An item without the mapping face is skipped, as in the attribute name pairs:
            // ending the list there would lose every later mapping.
            ComPtr<host::IAttributeFieldMapping> mapping;
            if (!item || FAILED(item.As(mapping)) || !mapping)
                continue;
            RETURN_IF_FAILED(ReadAttributeField(*mapping, *fields, sourceSetup));
        }
        return S_OK;
    }

    static HRESULT ReadAttributeField(host::IAttributeFieldMapping& mapping,
                                      host::IFields& fields,
                                      CDirSourceSetupIm& sourceSetup)
    {
        BstrOwner attribute;
        BstrOwner field[3];
        RETURN_IF_FAILED(mapping.get_AttributeName(attribute.Put()));
        for (std::int32_t i = 0; i < 3; ++i)
            RETURN_IF_FAILED(mapping.get_FieldName(i, field[i].Put()));
        const char16_t* both = field[0].Text();
        const char16_t* along = field[1].IsEmpty() ? both : field[1].Text();
        const char16_t* against = field[2].Text();
        if (field[2].IsEmpty())
            against = !field[0].IsEmpty() ? both : field[1].Text();
        std::uint32_t alongType = 0;
        std::uint32_t againstType = 0;
        RETURN_IF_FAILED(GetFieldValueType(fields, along, alongType));
        RETURN_IF_FAILED(GetFieldValueType(fields, against, againstType));
        if (alongType != againstType)
            return E_UNEXPECTED;
        sourceSetup.AddAttributeField(attribute.Text(), along, against, alongType);
        return S_OK;
    }

    HRESULT ReadLandmarkSources(std::uint32_t sourceId, host::IObjectList* list, std::uint32_t kind)
    {
        if (list == nullptr)
            return S_OK;
        std::int32_t count = 0;
        RETURN_IF_FAILED(list->get_Count(&count));
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IUnknown> item;
            RETURN_IF_FAILED(list->get_Item(i, item.Put()));
            ComPtr<host::ILandmarkDescriptor> descriptor;
            if (!item || FAILED(item.As(descriptor)) || !descriptor)
                return E_UNEXPECTED;
            CMyUnkPtr<CLandmarkSourceI> source;
            const HRESULT hr = BuildLandmarkSource(sourceId, *descriptor, source);
            if (FAILED(hr))
                return hr;
            if (hr == S_OK)
                m_landmarks->Add(kind, source);
        }
        return S_OK;
    }

    HRESULT BuildLandmarkSource(std::uint32_t sourceId,
                                host::ILandmarkDescriptor& descriptor,
                                CMyUnkPtr<CLandmarkSourceI>& result)
    {
        VARIANT_BOOL enabled = VARIANT_FALSE;
        RETURN_IF_FAILED(descriptor.get_Enabled(&enabled));
        if (enabled != VARIANT_TRUE)
            return S_FALSE;
        BstrOwner table;
        BstrOwner second;
        BstrOwner third;
        RETURN_IF_FAILED(descriptor.get_TableName(table.Put()));
        RETURN_IF_FAILED(descriptor.get_SecondText(second.Put()));
        RETURN_IF_FAILED(descriptor.get_ThirdText(third.Put()));

        double miles = 0.0;
        double distance = 0.0;
        std::int32_t units = 0;
        if (descriptor.get_SearchDistance(&distance) == S_OK &&
            descriptor.get_SearchDistanceUnits(&units) == S_OK)
            if (!qm::ConvertUnits(distance, units, qm::kMiles, &miles))
                miles = 0.0;

        double unitsPerMile = 0.0;
        ComPtr<host::INetworkSpatialReference> spatial;
        if (SUCCEEDED(m_context.networkDataset->QueryInterface(
                IidOf<host::INetworkSpatialReference>(), spatial.PutVoid())) &&
            spatial)
        {
            ComPtr<host::ISpatialReference> reference;
            RETURN_IF_FAILED(spatial->get_SpatialReference(reference.Put()));
            // A network that answers the face without a reference has none: like one without
            // the face, not a failure of the whole build.
            if (reference)
            {
                double metersPerUnit = 0.0;
                RETURN_IF_FAILED(MetersPerMapUnit(reference.Get(), metersPerUnit));
                if (metersPerUnit > 0.0)
                    unitsPerMile = kMetersPerMile / metersPerUnit;
            }
        }

        CLandmarkSourceIm::SValues values;
        values.dataSources = CMyUnkPtr<CDataSourceCollection>(*m_context.dataSources);
        values.tableName = table.Text();
        values.flag = 1;
        values.secondText = second.Text();
        values.thirdText = third.Text();
        values.searchDistance = miles;
        values.mapUnitsPerMile = unitsPerMile;
        values.sourceId = sourceId;
        result = MakeMyUnk<CLandmarkSourceIm>(std::move(values));
        return S_OK;
    }

    static HRESULT MetersPerMapUnit(host::ISpatialReference* reference, double& meters)
    {
        if (reference == nullptr)
            return E_UNEXPECTED;
        ComPtr<host::IProjectedCoordinateSystem> projected;
        if (SUCCEEDED(reference->QueryInterface(IidOf<host::IProjectedCoordinateSystem>(),
                                                projected.PutVoid())) &&
            projected)
        {
            ComPtr<host::ILinearUnit> unit;
            RETURN_IF_FAILED(projected->get_CoordinateUnit(unit.Put()));
            if (!unit)
                return E_UNEXPECTED;
            return unit->get_MetersPerUnit(&meters);
        }
        ComPtr<host::IGeographicCoordinateSystem> geographic;
        if (SUCCEEDED(reference->QueryInterface(IidOf<host::IGeographicCoordinateSystem>(),
                                                geographic.PutVoid())) &&
            geographic)
        {
            ComPtr<host::IAngularUnit> unit;
            RETURN_IF_FAILED(geographic->get_CoordinateUnit(unit.Put()));
            if (!unit)
                return E_UNEXPECTED;
            double radians = 0.0;
            RETURN_IF_FAILED(unit->get_RadiansPerUnit(&radians));
            meters = radians * kMetersPerRadian;
            return S_OK;
        }
        return E_UNEXPECTED;
    }

    // The first name opened as a table; when the workspace holds no table of that name, a
    // feature class of the second name inside one of its feature datasets.
    HRESULT OpenSignPostTables(const std::u16string& first,
                               const std::u16string& second,
                               const char16_t* streetsName,
                               ComPtr<host::ITable>& signPosts,
                               ComPtr<host::ITable>& streets)
    {
        ComPtr<host::IWorkspace> workspace;
        RETURN_IF_FAILED(GetWorkspace(workspace));
        ComPtr<host::IFeatureWorkspace> features;
        if (FAILED(workspace.As(features)) || !features)
            return E_UNEXPECTED;
        const BstrOwner streetsText = InText(streetsName);
        RETURN_IF_FAILED(features->OpenTable(streetsText.Get(), streets.Put()));
        const BstrOwner firstText = InText(first.c_str());
        RETURN_IF_FAILED(features->OpenTable(firstText.Get(), signPosts.Put()));
        if (signPosts)
            return S_OK;
        ComPtr<host::IFeatureClass> found;
        RETURN_IF_FAILED(FindFeatureClassInDatasets(*workspace, second.c_str(), found));
        if (found)
            RETURN_IF_FAILED(found.As(signPosts));
        return S_OK;
    }

    static HRESULT FindFeatureClassInDatasets(host::IWorkspace& workspace,
                                              const char16_t* name,
                                              ComPtr<host::IFeatureClass>& found)
    {
        ComPtr<host::IEnumDataset> datasets;
        RETURN_IF_FAILED(workspace.get_Datasets(host::kDatasetFeatureDataset, datasets.Put()));
        if (!datasets)
            return MakeHResult(0x80044001u);
        const BstrOwner text = InText(name);
        for (;;)
        {
            ComPtr<host::IDataset> dataset;
            const HRESULT hr = datasets->Next(dataset.Put());
            RETURN_IF_FAILED(hr);
            if (hr != S_OK || !dataset)
                return S_OK;
            ComPtr<host::IFeatureClassContainer> container;
            if (FAILED(dataset.As(container)) || !container)
                continue;
            RETURN_IF_FAILED(container->get_ClassByName(text.Get(), found.Put()));
            if (found)
                return S_OK;
        }
    }

    HRESULT BuildSignPosts(host::INetworkDirections& settings)
    {
        ComPtr<host::INetworkDirectionsSignposts> face;
        if (FAILED(ComPtr<host::INetworkDirections>(&settings).As(face)) || !face)
            return S_OK;
        BstrOwner className;
        RETURN_IF_FAILED(face->get_SignpostFeatureClassName(className.Put()));
        const std::u16string whole = className.Text();
        std::u16string first = whole;
        std::u16string second;
        if (const auto colon = whole.rfind(u':'); colon != std::u16string::npos)
        {
            first = whole.substr(0, colon);
            second = whole.substr(colon + 1);
        }
        BstrOwner streetsName;
        RETURN_IF_FAILED(face->get_SignpostStreetsTableName(streetsName.Put()));
        if (whole.empty())
            return S_OK;
        ComPtr<host::ITable> signPostTable;
        ComPtr<host::ITable> streetsTable;
        RETURN_IF_FAILED(
            OpenSignPostTables(first, second, streetsName.Text(), signPostTable, streetsTable));
        // A signpost class or streets table the workspace does not hold means no signposts:
        // a "SIGNPOSTS" source over nothing would only fail later, far from the cause.
        if (!signPostTable || !streetsTable)
            return S_OK;
        try
        {
            CMyUnkPtr<CSignPostsIm> signPosts = MakeMyUnk<CSignPostsIm>();
            CMyUnkPtr<CTableI> signPostRecords =
                CreateFeatureTable(signPostTable.Get(), kNoTableId);
            CMyUnkPtr<CTableI> streetRecords = CreateFeatureTable(streetsTable.Get(), kNoTableId);
            if (!signPosts->SetStreetsTable(streetRecords))
                throw std::runtime_error("Generic exception");
            static constexpr const char16_t* kNames[] = {
                u"SignPostID", u"Sequence", u"EdgeFCID", u"EdgeFID", u"EdgeFrmPos", u"EdgeToPos"};
            for (std::uint32_t i = 0; i < 6; ++i)
                signPosts->SetName(i, kNames[i]);
            m_setup.SetSignPosts(signPosts);
            (*m_context.dataSources)
                ->SetDataSource(CreateCustomDataSource(u"SIGNPOSTS", signPostRecords));
        }
        catch (const std::bad_alloc&)
        {
            throw;
        }
        catch (const std::exception&)
        {
            return E_FAIL;
        }
        return S_OK;
    }

    HRESULT BuildRoadSplits(host::INetworkDirections& settings)
    {
        ComPtr<host::INetworkDirectionsRoadSplits> face;
        if (FAILED(ComPtr<host::INetworkDirections>(&settings).As(face)) || !face)
            return S_OK;
        ComPtr<host::IWorkspace> workspace;
        RETURN_IF_FAILED(GetWorkspace(workspace));
        BstrOwner tableName;
        RETURN_IF_FAILED(face->get_RoadSplitsTableName(tableName.Put()));
        if (tableName.IsEmpty())
            return S_OK;
        ComPtr<host::IFeatureWorkspace> features;
        if (FAILED(workspace.As(features)) || !features)
            return E_UNEXPECTED;
        ComPtr<host::ITable> table;
        const BstrOwner name = InText(tableName.Text());
        // A table the workspace does not hold leaves the network without road splits; a failing
        // host call is a failure of the build like any other, not a success.
        RETURN_IF_FAILED(features->OpenTable(name.Get(), table.Put()));
        if (!table)
            return S_OK;
        CMyUnkPtr<CTableI> records = CreateFeatureTable(table.Get(), kNoTableId);
        CMyUnkPtr<CRoadSplitsIm> roadSplits = MakeMyUnk<CRoadSplitsIm>();
        roadSplits->SetTable(records);
        m_setup.SetRoadSplits(roadSplits);
        (*m_context.dataSources)->SetDataSource(CreateCustomDataSource(u"ROAD_SPLITS", records));
        return S_OK;
    }

    const SDirSetupBuildContext& m_context;
    CDirSetupIm& m_setup;
    CMyUnkPtr<CLandmarksSetupIm> m_landmarks;
};
} // namespace

HRESULT BuildDirectionsSetup(const SDirSetupBuildContext& context, CMyUnkPtr<CDirSetupI>& setup)
{
    if (context.sourceContainer == nullptr)
        return E_FAIL;
    // Without a network dataset (the object was never initialized) there is nothing to read.
    if (context.networkDataset == nullptr || context.dataSources == nullptr ||
        context.errors == nullptr)
        return E_UNEXPECTED;
    CMyUnkPtr<CDirSetupIm> built = MakeMyUnk<CDirSetupIm>();
    ComPtr<host::INetworkDataset> dataset;
    if (FAILED(context.networkDataset->QueryInterface(IidOf<host::INetworkDataset>(),
                                                      dataset.PutVoid())) ||
        !dataset)
        return E_UNEXPECTED;
    ComPtr<host::INetworkDirections> settings;
    RETURN_IF_FAILED(dataset->get_Directions(settings.Put()));
    if (!settings)
        return E_UNEXPECTED;
    CDirSetupBuilder builder(context, *built);
    RETURN_IF_FAILED(builder.Run(*settings));
    setup = built;
    return S_OK;
}
