/*
 * Produces the geometry of a single route element by cutting the source feature's line to the
 * stretch the route uses. GetShape asks the convertor which source row lies behind an element,
 * finds the table registered for that source through AddSource, and reads the line. The stretch
 * comes from the path element when SetPath gave a path that covers the index, otherwise from the
 * direction the convertor reports. CutRead handles vertices already in m_points and m_values,
 * while Cut first picks the right part of a line. Those two buffers are shared scratch space,
 * overwritten by each read.
 */
#include "route/CShapeAttrEvaluator.h"

#include "core/dirgen_data_error.h"
#include "network/CRecordI.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace
{
[[noreturn]] void Throw(const char* message) { throw std::runtime_error(message); }
} // namespace

CShapeAttrEvaluator::CShapeAttrEvaluator(CMyUnkPtr<CNetworkSourceConvertorI> convertor,
                                         CMyUnkPtr<CDistanceCalculatorI> calculator)
    : m_convertor(std::move(convertor)), m_calculator(std::move(calculator))
{
    // Taken from the member because the constructor parameter has already been moved from.
    m_buffer.calculator = m_calculator;
}

CShapeAttrEvaluator::~CShapeAttrEvaluator() { FreePolylineBuffer(m_buffer); }

void CShapeAttrEvaluator::AddSource(const CMyUnkPtr<CTableI>& table,
                                    std::uint32_t sourceId,
                                    std::uint32_t field)
{
    m_entries.Add(SEntry{table, sourceId, field});
}

void CShapeAttrEvaluator::SetPath(const CMyUnkPtr<CPathI>& path) { m_path = path; }

// Drops the path and the last shape; the registered sources stay, so a new SetPath is enough to go
// on.
void CShapeAttrEvaluator::Clear()
{
    m_path.Release();
    m_current.Release();
}

// Fills m_points, and m_values where the line has values, with n vertices from index start,
// counted over the whole line and not within a part. A short read counts as a failure.
void CShapeAttrEvaluator::ReadVertices(const CDirShapeI& line, std::uint32_t start, std::uint32_t n)
{
    // Zero vertices are refused, and the upper bound keeps both the byte size and the signed cast
    // below within 31 bits.
    if (n == 0 || n > 0x7fffffffu / sizeof(SPointF64))
        Throw("User erro.");
    m_points.Resize(static_cast<std::int32_t>(n));
    std::uint32_t copied = 0;
    if (!line.QueryPoints(start, m_points.GetData(), n, copied) || copied != n)
        Throw("User erro.");
    if (line.HasValues())
    {
        m_values.Resize(static_cast<std::int32_t>(n));
        if (!line.QueryValues(start, n, m_values.GetData()))
            Throw("User erro.");
    }
    else
        m_values.Resize(0);
}

// Leaves shape empty, without an exception, when the source has no registered table or the line is
// empty. A missing record or an unreadable shape throws dirgen_data_error instead.
void CShapeAttrEvaluator::GetShape(std::uint32_t i, CMyUnkPtr<CDirShapeI>& shape)
{
    shape.Release();
    std::uint32_t sourceId = 0;
    std::uint32_t objectId = 0;
    std::uint32_t along = 0;
    if (!m_convertor || !m_convertor->GetSource(i, sourceId, objectId, along))
        Throw("Not implemented");
    const SEntry* entry = nullptr;
    // The first entry with the id wins, so a source registered twice is answered from its earlier
    // table.
    for (std::int32_t k = 0; k < m_entries.GetSize() && entry == nullptr; ++k)
        if (m_entries[k].sourceId == sourceId)
            entry = &m_entries[k];
    if (entry == nullptr || !entry->table)
        return;
    CMyUnkPtr<CRecordI> record;
    if (!entry->table->GetRecord(objectId, record) || !record)
        throw dirgen_data_error();
    // A plain line's vertices come straight from the record: the record's own shape would be
    // built only to be copied here once.
    const bool read = record->ReadLineVertices(m_points, m_values);
    CMyUnkPtr<CDirShapeI> line;
    if (!read && !record->GetShape(line))
        throw dirgen_data_error();
    if (!read && (!line || line->IsEmpty()))
        return;
    // Positions are percentages of the line. Without a path element the whole line is taken, 0 to
    // 100 along it or 100 to 0 against it.
    double from = along != 0 ? 0.0 : 100.0;
    double to = along != 0 ? 100.0 : 0.0;
    CMyUnkPtr<CPathElementI> held;
    const CPathElementI* element =
        m_path && i < m_path->GetElementCount() ? ElementAt(*m_path, i, held) : nullptr;
    if (element != nullptr)
    {
        from = element->GetSourceFromPosition();
        to = element->GetSourceToPosition();
    }
    if (read)
        CutRead(static_cast<std::uint32_t>(m_points.GetSize()), from, to, shape);
    else
        Cut(*line, from, to, shape);
    m_current = shape;
}

// Expects the vertices in m_points and may reverse them in place, so they must be read again
// before another cut.
void CShapeAttrEvaluator::CutRead(std::uint32_t count,
                                  double from,
                                  double to,
                                  CMyUnkPtr<CDirShapeI>& part)
{
    double* values = m_values.GetSize() > 0 ? m_values.GetData() : nullptr;
    // A stretch that runs against the line is cut from the reversed vertices, which makes the
    // result point in the travel direction. From 80 to 30 becomes 20 to 70 on the reversed line.
    // The values are reversed too, to stay paired with their points.
    if (from > to)
    {
        std::reverse(m_points.GetData(), m_points.GetData() + count);
        if (values != nullptr)
            std::reverse(values, values + count);
        CutPolyline(m_buffer, m_points.GetData(), values, count, 100.0 - from, 100.0 - to, part);
    }
    else
        CutPolyline(m_buffer, m_points.GetData(), values, count, from, to, part);
}

void CShapeAttrEvaluator::Cut(const CDirShapeI& line,
                              double from,
                              double to,
                              CMyUnkPtr<CDirShapeI>& part)
{
    const double* values = nullptr;
    const std::uint32_t parts = line.GetPartCount();
    if (parts == 0)
        Throw("Not implemented");
    if (parts == 1)
    {
        std::uint32_t count = 0;
        if (!line.QueryPointCount(count))
            Throw("User erro.");
        ReadVertices(line, 0, count);
        CutRead(count, from, to, part);
        return;
    }

    // Several parts: find the part whose share of the whole length holds the element.
    CMyVector<double> lengths;
    CMyVector<std::uint32_t> starts;
    CMyVector<std::uint32_t> counts;
    double total = 0.0;
    std::uint32_t start = 0;
    // Measures each part and notes where its vertices start, since ReadVertices needs the index
    // within the whole line. A part with no vertices keeps length 0.
    for (std::uint32_t p = 0; p < parts; ++p)
    {
        std::uint32_t count = 0;
        if (!line.GetPartPointCount(p, count))
            Throw("User erro.");
        double length = 0.0;
        if (count > 0)
        {
            ReadVertices(line, start, count);
            for (std::uint32_t k = 1; k < count; ++k)
            {
                double miles = 0.0;
                if (!m_calculator ||
                    !m_calculator->GetDistance(m_points[static_cast<std::int32_t>(k - 1)],
                                               m_points[static_cast<std::int32_t>(k)], miles))
                    Throw("Generic exception");
                length += miles;
            }
        }
        lengths.Add(length);
        starts.Add(start);
        counts.Add(count);
        total += length;
        start += count;
    }
    // The shares below divide by the total.
    if (total == 0.0)
        Throw("Not implemented");
    const double lo = std::min(from, to) / 100.0;
    const double hi = std::max(from, to) / 100.0;
    double a = 0.0;
    // Each part covers a to b as fractions of the total. With lengths 3 and 1, part 1 covers 0.75
    // to 1, so an element from 80 to 90 is cut there at 20 to 60. From 90 to 80 the part is
    // reversed and cut at 40 to 80.
    for (std::uint32_t p = 0; p < parts; ++p)
    {
        const double b = a + lengths[static_cast<std::int32_t>(p)] / total;
        if (a - 1e-12 <= lo && hi <= b + 1e-12)
        {
            const std::uint32_t count = counts[static_cast<std::int32_t>(p)];
            // Read again because the measuring loop left the vertices of a later part in the
            // buffer.
            ReadVertices(line, starts[static_cast<std::int32_t>(p)], count);
            values = m_values.GetSize() > 0 ? m_values.GetData() : nullptr;
            // The tolerance can let lo or hi lie just outside the part; widening the range keeps
            // the percentages within 0 to 100.
            const double a2 = std::min(a, lo);
            const double b2 = std::max(b, hi);
            // A part without length, matched by a stretch without length, has nothing to scale by
            // and is taken whole.
            if (b2 <= a2)
                CutPolyline(m_buffer, m_points.GetData(), values, count, 0.0, 100.0, part);
            else if (from <= to)
                CutPolyline(m_buffer, m_points.GetData(), values, count,
                            (lo - a2) / (b2 - a2) * 100.0, (hi - a2) / (b2 - a2) * 100.0, part);
            else
            {
                std::reverse(m_points.GetData(), m_points.GetData() + count);
                if (values != nullptr)
                    std::reverse(m_values.GetData(), m_values.GetData() + count);
                CutPolyline(m_buffer, m_points.GetData(), values, count,
                            100.0 - (hi - a2) / (b2 - a2) * 100.0,
                            100.0 - (lo - a2) / (b2 - a2) * 100.0, part);
            }
            return;
        }
        a = b;
    }
    // Reached when no single part holds the stretch, for example when it crosses from one part
    // into the next.
    Throw("Generic exception");
}
