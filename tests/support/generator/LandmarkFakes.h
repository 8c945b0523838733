/*
 * Supplies in-memory fakes of the data and configuration that landmark recognition reads, so that
 * a test decides both what can be found and what is asked for. On the data side, a setup lists
 * sources, a source hands out its table, and a selection on the table gives a browser that must be
 * reset before its records can be read. On the configuration side, a style exposes one section of
 * recognizer entries, and a factory answers for the resource ids a test gives it. The table and
 * the factory also remember what they were asked for, so that a test can check it afterwards.
 */
#pragma once

// Landmark tables, sources and configuration a test lists, for tests of landmark recognition over
// the fake directions network:
//
//   CMyUnkPtr<FakeLandmarkTable> table = MakeMyUnk<FakeLandmarkTable>(/*sourceId*/ 7);
//   table->Add(1, {{5, 3}}, TextValue(u"Bank"), IntValue(0));   // object id, shape, name, level
//   table->Add(2, {}, TextValue(u"Gone"));                      // an empty shape
//
// The table's fields are "SHAPE" (0), "NAME" (1) and, unless told otherwise, "LEVEL" (2). A
// selection in an extent answers the rows whose first point lies in the extent widened by the
// distance (coordinates taken as miles), in the order added. Header-only, so that benchmarks can
// use it too.

#include "config/CDirConfigI.h"
#include "config/CDirConfigLandmarksRecognitionI.h"
#include "config/CDirSetupI.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnkWrap.h"
#include "core/CRDataTypeImpl.h"
#include "language/CLngStringGeneratorI.h"
#include "language/CLngTextGenFactoryI.h"
#include "network/CRecBrowserI.h"
#include "network/CRecordI.h"
#include "network/CTableI.h"
#include "route/CDirShapeIm.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::test
{
// Wraps a number as a field value, for the name or level argument of FakeLandmarkTable::Add;
// DoubleValue and TextValue do the same for other types, so a test can also give a field a type
// the reader does not expect.
inline CMyUnkPtr<CRDataType> IntValue(std::int32_t v)
{
    CMyUnkPtr<CINT32TypeImpl> made = MakeMyUnk<CINT32TypeImpl>();
    made->SetValue(v);
    return CMyUnkPtr<CRDataType>(made);
}
inline CMyUnkPtr<CRDataType> DoubleValue(double v)
{
    CMyUnkPtr<CFLOAT64TypeImpl> made = MakeMyUnk<CFLOAT64TypeImpl>();
    made->SetValue(v);
    return CMyUnkPtr<CRDataType>(made);
}
inline CMyUnkPtr<CRDataType> TextValue(const char16_t* v)
{
    CMyUnkPtr<CStringTypeImpl> made = MakeMyUnk<CStringTypeImpl>();
    made->SetValue(v);
    return CMyUnkPtr<CRDataType>(made);
}

// A polyline (or, with one point, a one-vertex line) of the points; none gives an empty shape.
inline CMyUnkPtr<CDirShapeI> LandmarkShape(const std::vector<SPointF64>& points)
{
    // Without points the shape is made directly, so CreateDirShape is never called with a count of
    // 0. The result is an existing object with an empty shape, not an empty pointer.
    if (points.empty())
    {
        CMyUnkPtr<CDirShapeIm> empty = MakeMyUnk<CDirShapeIm>();
        return CMyUnkPtr<CDirShapeI>(empty);
    }
    CMyUnkPtr<CDirShapeI> shape;
    CreateDirShape(points.data(), nullptr, static_cast<std::uint32_t>(points.size()), shape);
    return shape;
}

// One row as a selection hands it out. Field 0 is the shape, which is read through GetShape;
// fields 1 and 2 are read through GetValue.
class FakeLandmarkRecord : public CRecordI
{
  public:
    FakeLandmarkRecord(std::uint32_t oid,
                       CMyUnkPtr<CDirShapeI> shape,
                       std::vector<CMyUnkPtr<CRDataType>> values)
        : m_oid(oid), m_shape(std::move(shape)), m_values(std::move(values))
    {
    }
    std::uint32_t GetFieldCount() override { return 3; }
    bool GetValue(std::uint32_t index, CMyUnkPtr<CRDataType>& value) override
    {
        // m_values starts at field 1, hence the shift: index 1 reads m_values[0] and index 2 reads
        // m_values[1], while with two values index 3 fails the test 3 >= 3. Index 0 is refused
        // because the shape is not kept as a value, and an empty pointer counts as a value that
        // cannot be read. In these cases the caller's value is left as it was.
        if (index == 0 || index >= m_values.size() + 1 || !m_values[index - 1])
            return false;
        value = m_values[index - 1];
        return true;
    }
    bool GetObjectId(std::uint32_t& id) override
    {
        id = m_oid;
        return true;
    }
    // Succeeds for a row without points too, so a caller has to recognize an empty shape from the
    // shape itself.
    bool GetShape(CMyUnkPtr<CDirShapeI>& shape) override
    {
        shape = m_shape;
        return true;
    }

  private:
    std::uint32_t m_oid;
    CMyUnkPtr<CDirShapeI> m_shape;
    std::vector<CMyUnkPtr<CRDataType>> m_values; // field 1, field 2
};

// Walks once through the records of one selection. It starts closed: until Reset has been called,
// Next fails and AtEnd answers true, so code that forgets Reset sees no records.
class FakeRecBrowser : public CRecBrowserI
{
  public:
    explicit FakeRecBrowser(std::vector<CMyUnkPtr<CRecordI>> records)
        : m_records(std::move(records))
    {
    }
    bool Reset() override
    {
        // A second Reset is refused and does not rewind, so m_next only moves forward and a
        // browser serves a single pass.
        if (m_opened)
            return false;
        m_opened = true;
        // An empty selection also answers false, although the browser is now open.
        return !m_records.empty();
    }
    bool Next(CMyUnkPtr<CRecordI>& record) override
    {
        if (!m_opened || m_next >= m_records.size())
            return false;
        record = m_records[m_next++];
        return true;
    }
    bool AtEnd() override { return !m_opened || m_next >= m_records.size(); }
    bool MoveTo(const std::uint32_t&, CMyUnkPtr<CRecordI>&) override { return false; }
    HRESULT GetFetchStatus() override { return S_OK; }

  private:
    std::vector<CMyUnkPtr<CRecordI>> m_records;
    std::size_t m_next = 0;
    bool m_opened = false;
};

// Rows can be reached only through SelectInExtent; GetRecord, Select, GetField and GetValueColumn
// answer false.
class FakeLandmarkTable : public CTableI
{
  public:
    explicit FakeLandmarkTable(std::uint32_t sourceId = 7) : m_sourceId(sourceId) {}

    // A row: object id, shape points (none: an empty shape), name value and level value (empty
    // pairs: the value cannot be read).
    FakeLandmarkTable& Add(std::uint32_t oid,
                           const std::vector<SPointF64>& points,
                           CMyUnkPtr<CRDataType> name,
                           CMyUnkPtr<CRDataType> level = {})
    {
        // The first point is kept beside the record so that SelectInExtent can test it without
        // opening the shape. For points (5, 3) and (9, 9) only (5, 3) decides. Without points a
        // default point is stored, and hasPoint keeps it from being taken for a real position.
        m_rows.push_back(
            {points.empty() ? SPointF64{} : points.front(), !points.empty(),
             CMyUnkPtr<CRecordI>(MakeMyUnk<FakeLandmarkRecord>(
                 oid, LandmarkShape(points),
                 std::vector<CMyUnkPtr<CRDataType>>{std::move(name), std::move(level)}))});
        return *this;
    }
    // Fields the table lacks ("SHAPE", "NAME" or "LEVEL").
    void DropField(const std::u16string& name) { m_dropped.insert(name); }

    // Selections answer every row, wherever it lies.
    bool selectAll = false;
    // Counts the SelectInExtent calls; lastExtent and lastDistance hold the arguments of the
    // latest one and mean something only once this is above 0. Reset clears none of them.
    int selections = 0;
    SEnvelopeF64 lastExtent;
    double lastDistance = 0.0;

    // Stays 3 after DropField, which changes only what FindField answers; the values of a dropped
    // field can still be read by index.
    std::uint32_t GetFieldCount() override { return 3; }
    bool GetField(std::uint32_t, CMyUnkPtr<CAttFieldI>&) override { return false; }
    bool FindField(const char16_t* name, std::uint32_t& index) override
    {
        static const std::pair<const char16_t*, std::uint32_t> fields[] = {
            {u"SHAPE", 0}, {u"NAME", 1}, {u"LEVEL", 2}};
        const std::u16string wanted = name != nullptr ? name : u"";
        // The comparison is exact, including case. A dropped field is treated like an unknown
        // name, and index is then left unchanged.
        for (const auto& [field, at] : fields)
            if (wanted == field && m_dropped.count(wanted) == 0)
            {
                index = at;
                return true;
            }
        return false;
    }
    std::uint32_t GetRecordCount() override { return static_cast<std::uint32_t>(m_rows.size()); }
    bool Reserved1() override { return false; }
    bool Reserved2() override { return false; }
    bool GetRecord(const std::uint32_t&, CMyUnkPtr<CRecordI>&) override { return false; }
    bool SelectInExtent(std::uint32_t,
                        const SEnvelopeF64& extent,
                        double distance,
                        CMyUnkPtr<CRecBrowserI>& browser) override
    {
        ++selections;
        lastExtent = extent;
        lastDistance = distance;
        std::vector<CMyUnkPtr<CRecordI>> found;
        // The bounds are inclusive: with an extent from 0 to 10 on both axes and a distance of 2,
        // a first point at (12, -2) is found and one at (12.5, 5) is not. The widened extent keeps
        // its square corners, so (12, 12) is found as well, though it lies about 2.83 from the
        // corner (10, 10). A row without points has no position to test and is included in every
        // selection.
        for (const Row& row : m_rows)
            if (selectAll || !row.hasPoint ||
                (row.point.x >= extent.left - distance && row.point.x <= extent.right + distance &&
                 row.point.y >= extent.bottom - distance && row.point.y <= extent.top + distance))
                found.push_back(row.record);
        // The browser owns its own list, so rows added later do not appear in it. Finding nothing
        // still gives a browser and true; the emptiness shows when the browser's Reset answers
        // false.
        browser = CMyUnkPtr<CRecBrowserI>(MakeMyUnk<FakeRecBrowser>(std::move(found)));
        return true;
    }
    bool Select(const char16_t*, CMyUnkPtr<CRecBrowserI>&) override { return false; }
    bool GetValueColumn(std::uint32_t, CMyUnknownIPtr&) override { return false; }
    void Reset() override {}
    std::uint32_t GetClassId() override { return m_sourceId; }
    std::uint32_t GetSourceId() override { return m_sourceId; }

  private:
    struct Row
    {
        SPointF64 point;
        bool hasPoint = false;
        CMyUnkPtr<CRecordI> record;
    };
    std::uint32_t m_sourceId;
    std::vector<Row> m_rows;
    std::set<std::u16string> m_dropped;
};

// A landmark source: a table (empty: it cannot be opened), its network source, its flag (1 a
// table source, 0 an attribute source), name and level fields and distances.
class FakeLandmarkSource : public CLandmarkSourceI
{
  public:
    FakeLandmarkSource(CMyUnkPtr<CTableI> table, std::uint32_t sourceId, std::uint32_t flag)
        : m_table(std::move(table)), m_sourceId(sourceId), m_flag(flag)
    {
    }
    std::uint32_t GetSourceId() override { return m_sourceId; }
    bool GetTable(CMyUnkPtr<CTableI>& table) override
    {
        if (!m_table)
            return false;
        table = m_table;
        return true;
    }
    std::uint32_t GetFlag() override { return m_flag; }
    const char16_t* GetSecondText() override { return nameField.c_str(); }
    const char16_t* GetThirdText() override { return levelField.c_str(); }
    void GetDistances(double& distance, double& unitsPerMile) override
    {
        distance = searchDistance;
        unitsPerMile = mapUnitsPerMile;
    }

    // These members are public so that a test can change them through the reference
    // FakeLandmarksSetup::Add returns; the getters read them at each call. GetSecondText and
    // GetThirdText point into the strings, so assigning a new name can invalidate a pointer taken
    // earlier.
    std::u16string nameField = u"NAME";
    std::u16string levelField = u"LEVEL";
    double searchDistance = 10.0;
    double mapUnitsPerMile = 0.0;

  private:
    CMyUnkPtr<CTableI> m_table;
    std::uint32_t m_sourceId;
    std::uint32_t m_flag;
};

class FakeLandmarksSetup : public CLandmarksSetupI
{
  public:
    // Appends a source of kind 0 (guidance) or 1 (passage).
    FakeLandmarkSource& Add(std::uint32_t kind,
                            CMyUnkPtr<CTableI> table,
                            std::uint32_t sourceId,
                            std::uint32_t flag = 1)
    {
        m_items.emplace_back(kind, MakeMyUnk<FakeLandmarkSource>(std::move(table), sourceId, flag));
        // The reference is to the source itself, not to the list entry, so it stays usable when
        // later calls make the list grow.
        return *m_items.back().second;
    }
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_items.size()); }
    std::uint32_t
    GetItem(std::int32_t index, CMyUnkPtr<CLandmarkSourceI>& source, std::uint32_t& kind) override
    {
        // An index out of range throws std::out_of_range; a negative one becomes a huge
        // std::size_t and throws as well. The kind is given both through the parameter and as the
        // result.
        const auto& item = m_items.at(static_cast<std::size_t>(index));
        source = CMyUnkPtr<CLandmarkSourceI>(item.second);
        kind = item.first;
        return kind;
    }

  private:
    std::vector<std::pair<std::uint32_t, CMyUnkPtr<FakeLandmarkSource>>> m_items;
};

// One LandmarkRecognizer entry: its type (0 guidance, 1 passage), Resource and parameters.
class FakeLandmarkRecognizerConfig : public CDirConfigLandmarkRecognizerI
{
  public:
    FakeLandmarkRecognizerConfig(std::uint32_t type, std::u16string resource)
        : m_type(type), m_resource(std::move(resource))
    {
    }
    FakeLandmarkRecognizerConfig& Param(std::uint32_t id, std::u16string value)
    {
        // Setting the same id again replaces its value.
        m_params[id] = std::move(value);
        return *this;
    }
    std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) override
    {
        const auto found = m_params.find(id);
        if (found == m_params.end())
            return 0;
        // The pointer leads into the stored string. It stays valid while other ids are added,
        // because std::map does not move its entries, but not once Param sets this id again.
        value = found->second.c_str();
        return 1;
    }
    std::uint32_t GetType() override { return m_type; }
    const char16_t* GetResource() override { return m_resource.c_str(); }
    // Left pure, so this class cannot be created on its own; FakeLandmarksSection::Add makes it
    // through MakeMyUnk, and GetItem there calls this method.
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    std::uint32_t m_type;
    std::u16string m_resource;
    std::map<std::uint32_t, std::u16string> m_params;
};

class FakeLandmarksSection : public CDirConfigLandmarksRecognitionI
{
  public:
    FakeLandmarkRecognizerConfig& Add(std::uint32_t type, std::u16string resource)
    {
        m_entries.push_back(MakeMyUnk<FakeLandmarkRecognizerConfig>(type, std::move(resource)));
        return *m_entries.back();
    }
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_entries.size()); }
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigLandmarkRecognizerI>& entry) override
    {
        // Unlike FakeLandmarksSetup::GetItem, a bad index does not throw here: it clears entry, so
        // the caller does not keep the one from an earlier call.
        if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        {
            entry.Release();
            return;
        }
        const auto& e = m_entries[static_cast<std::size_t>(index)];
        entry = CMyUnkPtr<CDirConfigLandmarkRecognizerI>(e->GetUnknown(), e.Get());
    }

  private:
    std::vector<CMyUnkPtr<FakeLandmarkRecognizerConfig>> m_entries;
};

// A style that has only its Landmarks section (none while section is empty).
class FakeLandmarksStyle : public CDirConfigStyleI
{
  public:
    // Made together with the style, so a test can add entries at once. GetLandmarks hands out this
    // same section rather than a copy.
    CMyUnkPtr<FakeLandmarksSection> section = MakeMyUnk<FakeLandmarksSection>();

    void GetLandmarks(CMyUnkPtr<CDirConfigLandmarksRecognitionI>& landmarks) override
    {
        landmarks = CMyUnkPtr<CDirConfigLandmarksRecognitionI>(section);
    }
    const char16_t* GetId() override { return u"Landmarks"; }
    std::uint32_t IsDefault() override { return 1; }
    // The sections this style lacks are answered by releasing the caller's pointer, so that
    // nothing from another style remains in it.
    void GetFacts(CMyUnkPtr<CDirConfigFactsI>& facts) override { facts.Release(); }
    void GetRecognition(CMyUnkPtr<CDirConfigRecognitionI>& recognition) override
    {
        recognition.Release();
    }
    void GetConflictResolver(CMyUnkPtr<CDirConfigConflictResolverI>& resolver) override
    {
        resolver.Release();
    }
    void GetInstructions(CMyUnkPtr<CDirConfigInstructionsI>& instructions) override
    {
        instructions.Release();
    }
    std::uint32_t FindToken(const char16_t*, CMyUnkPtr<CDirConfigTokenI>& token) override
    {
        token.Release();
        return 0;
    }
    void GetFormatting(CMyUnkPtr<CDirConfigFormattingI>& formatting) override
    {
        formatting.Release();
    }
    void GetNetwork(CMyUnkPtr<CDirConfigNetworkI>& network) override { network.Release(); }
};

// A string generator that generates nothing; tests compare which generator an item holds.
class NullStringGenerator : public CLngStringGeneratorI
{
  public:
    void Generate(void*, CMyUnkPtr<CLngStringI>& string) override { string.Release(); }
};

// A token factory that has the listed resource ids; each gets its own generator, made once.
class FakeTextGenFactory : public CLngTextGenFactoryI
{
  public:
    // Indexing the map enters the id with an empty pointer. HasToken looks only for the key, so it
    // answers true before a generator exists.
    void Has(const std::u16string& id) { m_generators[id]; }
    // The generator CreateStringGenerator gave for id (empty before).
    CMyUnkPtr<CLngStringGeneratorI> GeneratorOf(const std::u16string& id)
    {
        // Uses find rather than indexing, so that asking about an id does not make HasToken answer
        // true for it.
        const auto found = m_generators.find(id);
        return found != m_generators.end() ? found->second : CMyUnkPtr<CLngStringGeneratorI>();
    }
    bool failCreate = false;

    bool HasToken(const char16_t* id) override
    {
        return m_generators.count(id != nullptr ? id : u"") != 0;
    }
    bool CreateStringGenerator(const char16_t* id,
                               CMyUnkPtr<CLngStringGeneratorI>& generator) override
    {
        // Tested before the map is touched, so a forced failure enters no id and leaves generator
        // unchanged.
        if (failCreate)
            return false;
        // The reference is to the map's own entry, so the generator made below is stored there and
        // a later call for the same id gives the same object. An id that was not listed through
        // Has is entered here too, and HasToken knows it from then on.
        CMyUnkPtr<CLngStringGeneratorI>& made = m_generators[id != nullptr ? id : u""];
        if (!made)
            made = CMyUnkPtr<CLngStringGeneratorI>(MakeMyUnk<NullStringGenerator>());
        generator = made;
        return true;
    }
    bool CreateExpressionStringGenerator(const char16_t*, CMyUnkPtr<CLngStringGeneratorI>&) override
    {
        return false;
    }
    void Reset() override {}

  private:
    std::map<std::u16string, CMyUnkPtr<CLngStringGeneratorI>> m_generators;
};
} // namespace rovadel::test
