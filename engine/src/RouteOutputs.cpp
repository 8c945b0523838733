/*
 * Turns a solved route into turn-by-turn direction results, written as feature classes in a
 * GeoPackage, as one JSON document, or as both. WriteRouteOutputs sets up a directions engine from
 * the solve and attaches the requested targets to its parameters, so a single Generate call fills
 * them all. For a GeoPackage, a separate exporter then reads the points and lines back through
 * those same parameters and adds the Directions class. Targets must be attached before Generate,
 * and the GeoPackage is marked as kept only once everything else has succeeded. Failures leave as
 * DirectionsError, while the engine's messages and a summary of each output go back in the report.
 */
#include "engine/RouteOutputs.h"

#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/Module.h"
#include "com/NameTables.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "engine/EngineClasses.h"
#include "engine/IRVDirectionsEngine.h"
#include "engine/IRVDirectionsExporter.h"
#include "host/Json.h"
#include "host/SerializationIds.h"
#include "host/geodatabase/GeoPackage.h"
#include "host/geodatabase/Workspace.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"
#include "host/solver/MessageSink.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/Crt.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace rovadel::directions
{
namespace
{
using com::BstrOwner;
using crt::Utf16ToUtf8;
using crt::Utf8ToUtf16;

// The three class names are used twice: OutputGeoPackage looks for them before changing anything,
// and the classes are later created under them. A further output class needs its name in that
// check as well.
constexpr char16_t kPointsName[] = u"Direction Points";
constexpr char16_t kLinesName[] = u"Direction Lines";
constexpr char16_t kDirectionsName[] = u"Directions";
// The error messages below spell this name out, so a change here has to be made in them too.
constexpr char16_t kDatasetName[] = u"Rovadel";

// Being noreturn, it lets a check end in Fail with no return after it, and the code that follows
// may rely on the condition that was checked.
[[noreturn]] void Fail(const std::string& what) { throw DirectionsError(what); }

// Why a call failed with hr: what the thread's error object says, after ": ", or the code.
std::string ErrorText(HRESULT hr)
{
    // GetErrorInfo hands over the thread's error object and clears it, so a second call for the
    // same failure would find only the code. It answers S_FALSE when there is no object, hence the
    // comparison with S_OK instead of SUCCEEDED.
    ComPtr<IErrorInfo> info;
    BstrOwner text;
    if (GetErrorInfo(0, info.Put()) == S_OK && info)
        info->GetDescription(text.Put());
    if (!text.IsEmpty())
        return ": " + Utf16ToUtf8(std::u16string(text.View()));
    // "0x", eight hexadecimal digits and the terminator take 11 of the 16 characters. E_FAIL, for
    // example, ends a message with " (0x80004005)".
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return std::string(" (") + code + ")";
}

// Whether the dataset's spatial reference is reference: the same object or an equal one.
bool SameReference(host::IFeatureDataset* dataset, host::ISpatialReference* reference)
{
    ComPtr<host::ISpatialReference> own;
    const auto geographic = ComPtr<host::IFeatureDataset>(dataset).As<host::IGeoDataset>();
    // When either side has no reference, they match only if both have none: a dataset without one
    // matches a null reference, but not a real one. Past this point both pointers are non-null.
    if (!geographic || FAILED(geographic->get_SpatialReference(own.Put())) || !own ||
        reference == nullptr)
        return own.Get() == reference;
    if (own.Get() == reference)
        return true;
    // Two distinct objects can describe the same reference, so identity alone is not enough. If
    // either one cannot be compared through IClone, or the comparison fails, they count as
    // different and the dataset is refused.
    const auto ownClone = own.As<host::IClone>();
    const auto otherClone = ComPtr<host::ISpatialReference>(reference).As<host::IClone>();
    VARIANT_BOOL equal = VARIANT_FALSE;
    return ownClone && otherClone && SUCCEEDED(ownClone->IsEqual(otherClone.Get(), &equal)) &&
           equal != VARIANT_FALSE;
}

// The GeoPackage that receives the classes: opened, or created when missing (then removed again
// unless Keep is called). Its "Rovadel" feature dataset, made in the network's reference when
// it has none. A class name in use fails before anything is changed.
class OutputGeoPackage
{
  public:
    OutputGeoPackage(const std::string& path, host::ISpatialReference* reference) : m_path(path)
    {
        // With an error code, exists does not throw; a path that cannot be examined counts as
        // missing and goes on to the create branch, which reports the failure.
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
        {
            if (FAILED(host::OpenGeoPackageWorkspace(path, m_workspace.Put())) || !m_workspace)
                Fail(path +
                     " is no GeoPackage this program can write: " + host::LastGeodatabaseError());
        }
        else
        {
            if (FAILED(host::CreateGeoPackageWorkspace(path, m_workspace.Put())) || !m_workspace)
                Fail(path + " cannot be created: " + host::LastGeodatabaseError());
            // Set only after creation succeeded, so the destructor can never remove a GeoPackage
            // that was there before.
            m_created = true;
        }
        m_features = m_workspace.As<host::IFeatureWorkspace>();
        for (const char16_t* name : {kPointsName, kLinesName, kDirectionsName})
        {
            ComPtr<host::ITable> existing;
            if (SUCCEEDED(m_features->OpenTable(BstrOwner(name).Get(), existing.Put())) && existing)
                Fail(path + " already holds a class \"" + Utf16ToUtf8(name) +
                     "\"; nothing was written");
        }
        if (SUCCEEDED(
                m_features->OpenFeatureDataset(BstrOwner(kDatasetName).Get(), m_dataset.Put())) &&
            m_dataset)
        {
            // The rows are written in the network's reference, which the classes of the dataset
            // take from it: a dataset in another would misplace them.
            if (!SameReference(m_dataset.Get(), reference))
                Fail("the feature dataset Rovadel of " + path +
                     " is in another spatial reference than the network; nothing was written");
        }
        else
        {
            // Clears whatever the failed open may have left, so that the test after creation sees
            // only the new dataset.
            m_dataset.Reset();
            if (FAILED(m_features->CreateFeatureDataset(BstrOwner(kDatasetName).Get(), reference,
                                                        m_dataset.Put())) ||
                !m_dataset)
                Fail("the feature dataset Rovadel cannot be made in " + path + ": " +
                     host::LastGeodatabaseError());
        }
    }
    // Everything held on the workspace is released before the file is removed. Removal uses an
    // error code because a destructor that runs during another exception must not throw.
    ~OutputGeoPackage()
    {
        m_dataset.Reset();
        m_features.Reset();
        m_workspace.Reset();
        if (m_created && !m_kept)
        {
            std::error_code ec;
            std::filesystem::remove(m_path, ec);
        }
    }
    // A copy would carry the same path and flags, and the first of the two to be destroyed could
    // remove the file under the other.
    OutputGeoPackage(const OutputGeoPackage&) = delete;
    OutputGeoPackage& operator=(const OutputGeoPackage&) = delete;

    // The pointer is borrowed: it stays valid only while this object lives, and the caller must
    // not release it.
    host::IFeatureDataset* Dataset() const { return m_dataset.Get(); }
    void Keep() { m_kept = true; }

  private:
    std::string m_path;
    bool m_created = false;
    bool m_kept = false;
    ComPtr<host::IWorkspace> m_workspace;
    ComPtr<host::IFeatureWorkspace> m_features;
    ComPtr<host::IFeatureDataset> m_dataset;
};

// A missing class or a failed count gives 0. The number only goes into the report text, so it does
// not stop the run.
std::int32_t RowCount(host::IFeatureClass* features)
{
    std::int32_t count = 0;
    if (features == nullptr || FAILED(features->FeatureCount(nullptr, &count)))
        return 0;
    return count;
}

std::u16string TextOf(host::IJSONWriter& writer)
{
    BstrOwner text;
    if (FAILED(writer.get_Text(text.Put())))
        Fail("the JSON feature sets cannot be read");
    return std::u16string(text.View());
}

// The number of features of a feature set's text.
std::int32_t FeatureCount(const std::u16string& set)
{
    // Parses the text again and takes the count of its "features" member, so a set with three
    // entries there gives 3. Text that cannot be parsed, or that has no such member, gives 0
    // instead of an error.
    ComPtr<host::IJSONReader> reader;
    if (FAILED(com::CreateRunningObject(host::ids::CLSID_JsonReader, reader)) ||
        FAILED(reader->ReadFromText(BstrOwner(set).Get())))
        return 0;
    std::int32_t member = -1;
    ComPtr<host::IJSONReader> features;
    std::int32_t count = 0;
    if (reader->FindMember(BstrOwner(u"features").Get(), &member) != S_OK ||
        FAILED(reader->GetReader(member, features.Put())) || !features ||
        FAILED(features->get_Count(&count)))
        return 0;
    return count;
}

// The shape field of a class, as the template of another class's.
ComPtr<host::IField> ShapeFieldOf(host::IFeatureClass* features)
{
    // Goes from the shape field's name to its index and from there to the field itself. Any step
    // that fails, or a negative index, gives an empty pointer, which ExportDirections passes on as
    // a null template.
    BstrOwner name;
    std::int32_t index = -1;
    ComPtr<host::IFields> fields;
    ComPtr<host::IField> field;
    if (features == nullptr || FAILED(features->get_ShapeFieldName(name.Put())) ||
        FAILED(features->FindField(name.Get(), &index)) || index < 0 ||
        FAILED(features->get_Fields(fields.Put())) || FAILED(fields->get_Field(index, field.Put())))
        return {};
    return field;
}

// "Directions" beside the two classes the engine wrote: one row per route of the solve, through
// the exporter, with the engine's time and length attributes. Its row count.
std::int32_t ExportDirections(const host::osm::SolvedRoute& solved,
                              IRVDirectionsEngineParams& engineParams,
                              host::IFeatureDataset* dataset,
                              const std::string& path)
{
    ComPtr<IRVDirectionsExporter> exporter;
    if (FAILED(CreateDirectionsExporter(exporter.Put())))
        Fail("the directions exporter cannot be made");
    ComPtr<IRVDirectionsExporterParams> params;
    HRESULT hr = exporter->CreateDefaultParams(solved.context.Get(), params.Put());
    if (FAILED(hr))
        Fail("the directions exporter cannot read the solve" + ErrorText(hr));
    // The exporter works on the classes the engine has filled, so this must run after Generate.
    ComPtr<host::IFeatureClass> points;
    ComPtr<host::IFeatureClass> lines;
    engineParams.get_DirectionPointsClass(points.Put());
    engineParams.get_DirectionLinesClass(lines.Put());
    // An attribute name that is empty or cannot be read leaves the exporter's default in place;
    // only a name that is refused counts as a failure.
    BstrOwner length;
    if (SUCCEEDED(engineParams.get_LengthAttributeName(length.Put())) && !length.IsEmpty() &&
        FAILED(params->put_LengthAttributeName(length.Get())))
        Fail("the directions exporter's parameters cannot be set");
    ComPtr<host::IFeatureClass> directions;
    const ComPtr<host::IField> shape = ShapeFieldOf(points.Get());
    // The class has to exist before it can be set as the exporter's target, and it takes its shape
    // field from the points class.
    if (FAILED(hr = exporter->CreateDirectionsClass(dataset, BstrOwner(kDirectionsName).Get(),
                                                    shape.Get(), directions.Put())))
        Fail("the Directions class cannot be made in " + path + ErrorText(hr));
    if (FAILED(params->putref_DirectionPointsClass(points.Get())) ||
        FAILED(params->putref_DirectionLinesClass(lines.Get())) ||
        FAILED(params->putref_DirectionsClass(directions.Get())))
        Fail("the directions exporter's parameters cannot be set");
    if (FAILED(hr = exporter->Export(params.Get(), nullptr)))
        Fail("the directions exporter failed" + ErrorText(hr));
    return RowCount(directions.Get());
}

std::string Counts(std::int32_t points, std::int32_t lines)
{
    return std::to_string(points) + " direction points, " + std::to_string(lines) +
           " direction lines";
}
} // namespace

// With no output requested, the report comes back empty and no engine is made. Otherwise the first
// failure throws, so a caller gets a report only when every requested output was written.
RouteOutputsReport WriteRouteOutputs(const host::osm::SolvedRoute& solved,
                                     const DirectionsOptions& options,
                                     const RouteOutputs& outputs)
{
    RouteOutputsReport report;
    if (!outputs.Any())
        return report;
    // Declared first, so that it goes last: a file it made is removed after every class of it
    // was released.
    std::optional<OutputGeoPackage> geoPackage;
    // A program that links the library statically plugs its classes in itself.
    com::PlugClass<RVDirectionsEngineInitializedData>(com::CLSID_RVDirectionsEngineInitializedData);
    PlugEngineClasses();
    com::AttachModule();

    ComPtr<IRVDirectionsEngine> engine;
    if (FAILED(CreateDirectionsEngine(engine.Put())))
        Fail("the directions engine cannot be made");
    ComPtr<IRVDirectionsEngineParams> params;
    HRESULT hr = engine->CreateDefaultParams(solved.context.Get(), params.Put());
    if (FAILED(hr) || !params)
        Fail("the directions engine cannot read the solve" + ErrorText(hr));
    // The parameters start from the street-directions agent's settings (its style and output
    // type); the language asked for goes in as asked, so that the engine's own fallback notice
    // says which it was, and on foot no time attribute, as the printed directions show no times.
    const std::string language = options.language.empty() ? "en-US" : options.language;
    // The conditions run in order and stop at the first failure. The time attribute is cleared
    // only for walking; otherwise the one from the default parameters stays.
    if (FAILED(params->put_Language(BstrOwner(Utf8ToUtf16(language)).Get())) ||
        FAILED(params->put_LengthUnits(options.kilometres ? tovuRVUKilometers : tovuRVUMiles)) ||
        (options.walking && FAILED(params->put_TimeAttributeName(nullptr))))
        Fail("the directions engine's parameters cannot be set");

    ComPtr<host::ISpatialReference> reference;
    solved.context->get_SpatialReference(reference.Put());
    if (!outputs.geoPackage.empty())
    {
        // Opening the GeoPackage comes before the directions are generated, so a name in use or a
        // wrong reference is reported before that work is done.
        geoPackage.emplace(outputs.geoPackage, reference.Get());
        if (FAILED(hr = engine->CreateOutputClasses(geoPackage->Dataset(),
                                                    BstrOwner(kPointsName).Get(),
                                                    BstrOwner(kLinesName).Get(), params.Get())))
            Fail("the direction classes cannot be made in " + outputs.geoPackage + ErrorText(hr));
    }
    ComPtr<host::IJSONWriter> pointsWriter;
    ComPtr<host::IJSONWriter> linesWriter;
    if (!outputs.json.empty())
    {
        // Points and lines each need their own writer, because their texts become two separate
        // members of the final document.
        if (FAILED(com::CreateRunningObject(host::ids::CLSID_JsonWriter, pointsWriter)) ||
            FAILED(com::CreateRunningObject(host::ids::CLSID_JsonWriter, linesWriter)) ||
            FAILED(params->putref_DirectionPointsJsonWriter(pointsWriter.Get())) ||
            FAILED(params->putref_DirectionLinesJsonWriter(linesWriter.Get())))
            Fail("the JSON writers cannot be made");
    }

    ComPtr<host::IMessageSink> sink;
    if (FAILED(host::CreateMessageCollector(sink.Put())))
        Fail("the engine's messages cannot be collected");
    if (FAILED(hr = engine->Generate(params.Get(), nullptr, sink.Get())))
        Fail("the directions engine failed" + ErrorText(hr));
    // The messages are read only after a successful Generate; on failure the exception carries the
    // error text instead. A message that cannot be read is skipped.
    const auto messages = sink.As<host::IMessageList>();
    std::int32_t count = 0;
    messages->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        BstrOwner text;
        if (SUCCEEDED(messages->get_Message(i, text.Put())))
            report.notices.push_back(Utf16ToUtf8(std::u16string(text.View())));
    }

    // The Directions class before any file is written, so that its failure leaves none.
    const std::int32_t routes =
        geoPackage
            ? ExportDirections(solved, *params.Get(), geoPackage->Dataset(), outputs.geoPackage)
            : 0;
    if (!outputs.json.empty())
    {
        const std::u16string points = TextOf(*pointsWriter);
        const std::u16string lines = TextOf(*linesWriter);
        // Both texts are already JSON, so they go in unquoted, as the values of the two members.
        const std::string document = "{\"directionPoints\":" + Utf16ToUtf8(points) +
                                     ",\"directionLines\":" + Utf16ToUtf8(lines) + "}\n";
        // Binary mode keeps the bytes as built, with no line-end translation, and trunc replaces
        // an earlier file at that path.
        std::ofstream file(outputs.json, std::ios::binary | std::ios::trunc);
        file << document;
        // Closing flushes the buffer, so the single test after it covers a failed open, a failed
        // write and a failed flush.
        file.close();
        if (!file)
            Fail("the JSON document cannot be written to " + outputs.json);
        report.written.push_back("wrote " + outputs.json + ": " +
                                 Counts(FeatureCount(points), FeatureCount(lines)));
    }
    if (geoPackage)
    {
        ComPtr<host::IFeatureClass> points;
        ComPtr<host::IFeatureClass> lines;
        params->get_DirectionPointsClass(points.Put());
        params->get_DirectionLinesClass(lines.Put());
        report.written.push_back("wrote " + outputs.geoPackage + ": " +
                                 Counts(RowCount(points.Get()), RowCount(lines.Get())) + ", " +
                                 std::to_string(routes) + " directions");
        // This comes last on purpose: an exception before it, such as a JSON file that cannot be
        // written, still lets the destructor remove a GeoPackage made by this call.
        geoPackage->Keep();
    }
    return report;
}
} // namespace rovadel::directions
