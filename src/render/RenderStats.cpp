/*
 * Collects draw records pass by pass and condenses them into a text report. OpenPass selects the
 * pass that later AddPrimitive calls append to; AddParticleObject works out distances and size,
 * then goes through AddPrimitive. BuildReport sends each record two ways: into a table merged by
 * name, which gives the text, and into the view or shadow list, which is then split into single
 * instances. It empties the records of the passes as it goes, so a report consumes what was
 * recorded.
 */
#include "render/RenderStats.h"

#include "kernel/system/Log.h"

#include <algorithm>
#include <vector>

namespace
{
const qCTStringRef<> kHeightMapTile("HM--Tile");

// Records merged by name, in first-seen order; height-map tiles all under "HM--Tile".
class CStatsTable
{
public:
    // Only the instance and triangle counts are summed; a merged entry keeps the distances and
    // size of the first record with its name.
    void Merge(const qCPrimitiveDebugData& record)
    {
        // The marker may stand anywhere in the name, so all tiles fall into one entry whatever
        // else their names hold.
        const bool tile = record.m_sName.IndexOf(kHeightMapTile) >= 0;
        for (qCPrimitiveDebugData& entry : m_vEntries)
            if (tile ? entry.m_sName == kHeightMapTile : entry.m_sName == record.m_sName)
            {
                entry.m_uInstances += record.m_uInstances;
                entry.m_uTriangles += record.m_uTriangles;
                return;
            }
        m_vEntries.push_back(record);
        if (tile)
            m_vEntries.back().m_sName.Assign(kHeightMapTile);
    }

    void Print(qCTString<>& out) const
    {
        // Sorting works on a copy, so m_vEntries keeps its first-seen order.
        std::vector<qCPrimitiveDebugData> list = m_vEntries;
        for (const qCPrimitiveDebugData& entry : list)
            if (entry.m_sName == kHeightMapTile)
                out.AppendFormat("-- Nb Heightmap Tiles : %u\n", unsigned(entry.m_uInstances));
        if (!list.empty())
        {
            out.Append("-- Top 10 representing the most triangles drawn :\n"_qs);
            std::stable_sort(list.begin(), list.end(), &qCPrimitiveDebugData::HasMoreTriangles);
            for (std::size_t i = 0; i < list.size() && i < 10; ++i)
                out.AppendFormat("---- %u total triangles for mesh %s\n", unsigned(list[i].m_uTriangles),
                                 list[i].m_sName.CStr());
        }
        out.Append("-- Top Most drawn meshes :\n"_qs);
        // The list is already in triangle order when there are entries, and the stable sort keeps
        // that order among meshes with equal instance counts. Unlike the list above, this one is
        // not cut at ten, and its heading is printed even when nothing was drawn.
        std::stable_sort(list.begin(), list.end(), &qCPrimitiveDebugData::HasMoreInstances);
        for (const qCPrimitiveDebugData& entry : list)
            out.AppendFormat("---- %u instances of mesh %s\n", unsigned(entry.m_uInstances), entry.m_sName.CStr());
    }

private:
    std::vector<qCPrimitiveDebugData> m_vEntries;
};

// A record without distances counts as distance 0, so it sorts among the nearest.
f32 FirstDistance(const qCPrimitiveDebugData& record)
{
    return record.m_vDistances.IsEmpty() ? 0.0f : record.m_vDistances[0];
}

// One record per distance, each one instance with its share of the triangles; nearest first.
void ExpandAndSort(qCTVector<qCPrimitiveDebugData>& list)
{
    std::vector<qCPrimitiveDebugData> expanded;
    for (const qCPrimitiveDebugData& record : list)
    {
        const u32 count = record.m_vDistances.GetCount();
        // Nothing to split: the record is kept whole, even if it counts several instances but has
        // only one distance or none. Records split by an earlier report have one distance each and
        // pass through here unchanged.
        if (count <= 1)
        {
            expanded.push_back(record);
            continue;
        }
        for (f32 distance : record.m_vDistances)
        {
            qCPrimitiveDebugData one;
            one.m_sName = record.m_sName;
            one.m_uInstances = 1;
            // Integer division drops the remainder: 100 triangles over 3 distances give 33 each.
            one.m_uTriangles = record.m_uTriangles / count;
            one.m_vDistances.Append(distance);
            one.m_fSize = record.m_fSize;
            expanded.push_back(one);
        }
    }
    std::stable_sort(expanded.begin(), expanded.end(), &qCPrimitiveDebugData::IsNearer);
    list.Clear();
    for (qCPrimitiveDebugData& record : expanded)
        list.Append(std::move(record));
}
} // namespace

// Example: 2000 triangles in 10 instances are 200 each; with size 2 and first distance 5 the score
// is 200 / 2 / 25 = 4. A smaller size or distance raises it. The lower bounds of 1e-7 keep the
// divisions away from zero for flat boxes and for records without a distance.
f32 qCPrimitiveDebugData::GetScore() const
{
    const u32 perInstance = m_uInstances ? m_uTriangles / m_uInstances : m_uTriangles;
    const f32 distance = std::max(FirstDistance(*this), 1e-7f);
    return f32(perInstance) / std::max(m_fSize, 1e-7f) / (distance * distance);
}

bool qCPrimitiveDebugData::IsLowerScore(const qCPrimitiveDebugData& a, const qCPrimitiveDebugData& b)
{
    return a.GetScore() < b.GetScore();
}

bool qCPrimitiveDebugData::IsNearer(const qCPrimitiveDebugData& a, const qCPrimitiveDebugData& b)
{
    return FirstDistance(a) < FirstDistance(b);
}

// The comparison is strict, as std::stable_sort requires, so equal records compare false both ways
// and keep their order.
bool qCPrimitiveDebugData::HasMoreTriangles(const qCPrimitiveDebugData& a, const qCPrimitiveDebugData& b)
{
    return a.m_uTriangles > b.m_uTriangles;
}

bool qCPrimitiveDebugData::HasMoreInstances(const qCPrimitiveDebugData& a, const qCPrimitiveDebugData& b)
{
    return a.m_uInstances > b.m_uInstances;
}

void qCRenderStatsFrame::OpenPass(const qCTStringRef<>& name, u32 id, u32 value)
{
    qSRenderStatsPass* pass = m_vPasses.Append(qSRenderStatsPass());
    pass->m_sName.Assign(name);
    pass->m_uId = id;
    pass->m_uValue = value;
    // Set after the append, so it names the new last element. A repeated name or id still opens a
    // separate pass.
    m_uCurrent = m_vPasses.GetCount() - 1;
}

void qCRenderStatsFrame::AddPrimitive(const qCTStringRef<>& name, u32 instances, u32 trianglesPerInstance,
                                      const qCTVector<f32>& distances, f32 size)
{
    // kNoPass is the largest u32, so this one test covers both the state before the first OpenPass
    // and an index past the end of m_vPasses.
    if (m_uCurrent >= m_vPasses.GetCount())
    {
        if (!m_bSaidNoPass)
            qLogWarn("Render statistics: a draw of %s was recorded outside any pass and is left out",
                     qCTString<>(name).CStr());
        m_bSaidNoPass = true;
        return;
    }
    qCPrimitiveDebugData* record = m_vPasses[m_uCurrent].m_vPrimitives.Append(qCPrimitiveDebugData());
    record->m_sName.Assign(name);
    record->m_uInstances = std::max(instances, 1u);
    // Uses the count already raised to at least 1, so a draw given with 0 instances still
    // contributes its triangles once.
    record->m_uTriangles = record->m_uInstances * trianglesPerInstance;
    record->m_vDistances = distances;
    record->m_fSize = size;
}

void qCRenderStatsFrame::AddParticleObject(const qCTStringRef<>& resourceName, u32 instanceCount,
                                           const qCMatrix4* instanceMatrices, const qCBox3& box,
                                           u32 trianglesPerInstance, const qCVec3& cameraPosition)
{
    // Without matrices there is nothing to measure several instances from, so a count of 5 with a
    // null pointer is recorded as 1. Otherwise the array must hold instanceCount matrices.
    const u32 instances = instanceCount >= 2 && instanceMatrices ? instanceCount : 1;
    qCTVector<f32> distances;
    if (instances == 1)
        distances.Append(cameraPosition.GetDistance(box.GetCenter()));
    else
        for (u32 i = 0; i < instances; ++i)
            distances.Append(cameraPosition.GetDistance(instanceMatrices[i].GetTranslation()));
    AddPrimitive(resourceName.IsEmpty() ? qCTStringRef<>("Particles") : resourceName, instances, trianglesPerInstance,
                 distances, box.GetVolume());
}

void qCRenderStatsFrame::BuildReport(qCTString<>& out)
{
    CStatsTable view, shadows;
    u32 shadowPasses = 0;
    // The passes themselves stay in m_vPasses with their records removed, so m_uCurrent remains a
    // valid index and later draws can still be added.
    for (qSRenderStatsPass& pass : m_vPasses)
    {
        const bool shadow = pass.m_uId == kShadowPassId;
        if (shadow)
            ++shadowPasses;
        for (const qCPrimitiveDebugData& record : pass.m_vPrimitives)
        {
            (shadow ? m_vShadows : m_vView).Append(record);
            (shadow ? shadows : view).Merge(record);
        }
        pass.m_vPrimitives.Clear();
        pass.m_vPrimitives.SetCapacity(0);
    }
    // The text comes from the merged tables, so splitting and sorting these lists does not affect
    // it.
    ExpandAndSort(m_vView);
    ExpandAndSort(m_vShadows);

    out.Clear();
    out.Append("Details from view : \n"_qs);
    view.Print(out);
    out.AppendFormat("Details from Shadows : (%u passes)\n", unsigned(shadowPasses));
    shadows.Print(out);
}

void qCRenderStatsFrame::LogReport()
{
    qCTString<> text;
    BuildReport(text);
    qLogText(qSLogLevel::Info, text.CStr());
}
