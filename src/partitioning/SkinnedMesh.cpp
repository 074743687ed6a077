// Skinned meshes: the skinning test, 16- to 8-bit bone indices, unused-bone removal and the split
// into sub-meshes that each reference a bounded bone palette.
#include "partitioning/SkinnedMesh.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/VertexLayer.h"

#include <type_traits>
#include <vector>

namespace
{
// Means "not in the palette" from FindInPalette and "removed" in the remap table of
// RemoveUnusedBones.
constexpr u32 kNoBone = 0xFFFFFFFFu;

bool IsLayerOfKind(const qIVertexLayer* layer, const char* className)
{
    // The class is looked up by name at run time, so a kind that is not registered simply matches
    // nothing. A null layer gives false too.
    const qIMetaClass* kind = FindMetaClassByName(className, false);
    const qIMetaClass* meta = layer ? layer->GetMetaClass() : nullptr;
    return kind && meta && meta->IsKindOf(kind);
}

// Runs f on the layer's elements typed by its index width; false when it is no skinning layer.
template <class F>
bool WithSkinning(qIVertexLayer* layer, F&& f)
{
    // The casts below rely on this class check. f is compiled for both index widths, so it must be
    // generic over the element type.
    switch (GetSkinningIndexBits(layer))
    {
    case 8:
        f(static_cast<qSSkinningWeights8*>(layer->GetData()), layer->GetCount());
        return true;
    case 16:
        f(static_cast<qSSkinningWeights16*>(layer->GetData()), layer->GetCount());
        return true;
    default:
        return false;
    }
}

template <class TIndex>
void AddBonesOf(const qSTSkinningWeights<TIndex>& w, qCTVector<u32>& set)
{
    for (u32 k = 0; k < 4; ++k)
    {
        // A slot counts only with a weight above zero; for the others, NaN included, the index is
        // ignored. Counting, remapping and splitting all use this same test and must stay in
        // agreement.
        if (!(w.m_afWeights[k] > 0.0f))
            continue;
        const u32 bone = w.m_auBones[k];
        bool present = false;
        for (u32 b : set)
            present |= b == bone;
        if (!present)
            set.Append(bone);
    }
}

u32 FindInPalette(const qCTVector<u32>& palette, u32 bone)
{
    for (u32 p = 0; p < palette.GetCount(); ++p)
        if (palette[p] == bone)
            return p;
    return kNoBone;
}

// One sub-mesh in the making. A bone's position in the palette becomes its index in the sub-mesh.
// The mesh pointer is also in the caller's result list, and the group does not delete it.
struct SGroup
{
    qCTVector<u32> m_vPalette;
    qSTriangleMesh* m_pMesh = nullptr;
};
} // namespace

u32 GetSkinningIndexBits(const qIVertexLayer* layer)
{
    if (IsLayerOfKind(layer, "qCSkinning8VertexLayer"))
        return 8;
    if (IsLayerOfKind(layer, "qCSkinning16VertexLayer"))
        return 16;
    return 0;
}

bool qSTriangleMesh::IsSkinned() const
{
    return GetSkinningIndexBits(FindVertexLayer(kVertexLayerSkinning)) != 0;
}

bool qSTriangleMesh::ConvertSkinning16To8()
{
    qIVertexLayer* old = FindVertexLayer(kVertexLayerSkinning);
    if (GetSkinningIndexBits(old) != 16)
        return false;
    u32 at = 0;
    while (m_vLayers[at] != old)
        ++at;
    // The old layer leaves the list first, so that GetOrAddSkinningLayer cannot hand it back. It
    // stays alive, because its data is still to be copied.
    m_vLayers.RemoveAt(at);
    qIVertexLayer* fresh = GetOrAddSkinningLayer();
    if (GetSkinningIndexBits(fresh) != 8)
    {
        // No 8-bit kind to convert to (or another layer of that name took its place): keep the old
        // layer where it was.
        m_vLayers.InsertAt(at);
        m_vLayers[at] = old;
        return false;
    }
    const auto* from = static_cast<const qSSkinningWeights16*>(old->GetData());
    auto* to = static_cast<qSSkinningWeights8*>(fresh->GetData());
    const u32 n = old->GetCount() < fresh->GetCount() ? old->GetCount() : fresh->GetCount();
    for (u32 i = 0; i < n; ++i)
        for (u32 k = 0; k < 4; ++k)
        {
            // The cast keeps the low 8 bits: 255 stays 255, while 256 would become 0.
            to[i].m_auBones[k] = u8(from[i].m_auBones[k]);
            to[i].m_afWeights[k] = from[i].m_afWeights[k];
        }
    delete old;
    return true;
}

u32 qSTriangleMesh::RemoveUnusedBones()
{
    const u32 names = m_vNames.GetCount();
    qIVertexLayer* layer = FindVertexLayer(kVertexLayerSkinning);
    if (!names || !GetSkinningIndexBits(layer))
        return 0;
    // Counts, for each name, the weighted slots that refer to it. Indices beyond the names are
    // skipped here and left alone in the remap below.
    qCTVector<u32> usage;
    usage.Resize(names);
    for (u32& u : usage)
        u = 0;
    WithSkinning(layer,
                 [&](auto* w, u32 count)
                 {
                     for (u32 i = 0; i < count; ++i)
                         for (u32 k = 0; k < 4; ++k)
                             if (w[i].m_afWeights[k] > 0.0f && w[i].m_auBones[k] < names)
                                 ++usage[w[i].m_auBones[k]];
                 });
    qCTVector<u32> remap;
    remap.Resize(names);
    u32 kept = 0, removed = 0;
    // kept is both the next new index and the place of the current name in the shrinking list.
    // With names A, B, C and B unused: A maps to 0, RemoveAt(1) drops B, and C, now at 1, maps to
    // 1.
    for (u32 k = 0; k < names; ++k)
    {
        if (usage[k])
            remap[k] = kept++;
        else
        {
            m_vNames.RemoveAt(kept);
            remap[k] = kNoBone;
            ++removed;
        }
    }
    // With nothing removed the remap would be the identity, so the layer is left untouched.
    if (removed)
        WithSkinning(layer,
                     [&](auto* w, u32 count)
                     {
                         using TIndex = std::remove_reference_t<decltype(w->m_auBones[0])>;
                         for (u32 i = 0; i < count; ++i)
                             for (u32 k = 0; k < 4; ++k)
                                 if (w[i].m_afWeights[k] > 0.0f && w[i].m_auBones[k] < names)
                                     w[i].m_auBones[k] = TIndex(remap[w[i].m_auBones[k]]);
                     });
    return removed;
}

bool qSTriangleMesh::SplitByBonePalette(u32 maxBones, qCTVector<qSTriangleMesh*>& result) const
{
    qIVertexLayer* layer = FindVertexLayer(kVertexLayerSkinning);
    // Fewer names than maxBones means no split, and result is not touched; an equal number does go
    // on to split.
    if (!GetSkinningIndexBits(layer) || m_vNames.GetCount() < maxBones)
        return false;
    std::vector<SGroup> groups;
    qCTVector<u32> set;
    for (const qSTriangle& tri : m_vTriangles)
    {
        set.Clear();
        WithSkinning(layer,
                     [&](auto* w, u32 count)
                     {
                         for (u32 c = 0; c < 3; ++c)
                             if (tri.m_auIndex[c] < count)
                                 AddBonesOf(w[tri.m_auIndex[c]], set);
                     });
        SGroup* chosen = nullptr;
        // First fit: the triangle joins the earliest group that can take its bones, so the outcome
        // depends on triangle order.
        for (SGroup& g : groups)
        {
            u32 missing = 0;
            for (u32 b : set)
                missing += FindInPalette(g.m_vPalette, b) == kNoBone;
            // The comparison is strict. With maxBones 4 and a palette of 2, one missing bone is
            // accepted (3 < 4) but two are not (4 < 4).
            if (missing + g.m_vPalette.GetCount() < maxBones)
            {
                for (u32 b : set)
                    if (FindInPalette(g.m_vPalette, b) == kNoBone)
                        g.m_vPalette.Append(b);
                chosen = &g;
                break;
            }
        }
        if (!chosen)
        {
            // emplace_back may move the groups, so pointers into the vector are only used within
            // the current triangle's pass.
            SGroup& g = groups.emplace_back();
            g.m_vPalette = set;
            g.m_pMesh = new qSTriangleMesh();
            // The sub-mesh gets an empty layer of the same class and name for each source layer. A
            // layer whose class cannot be instantiated is left out.
            for (const qIVertexLayer* source : m_vLayers)
            {
                const qIMetaClass* meta = source ? source->GetMetaClass() : nullptr;
                auto* fresh = meta ? static_cast<qIVertexLayer*>(static_cast<qIBase*>(meta->CreateInstance())) : nullptr;
                if (!fresh)
                    continue;
                fresh->SetName(source->GetName());
                g.m_pMesh->AddVertexLayer(fresh);
            }
            // Appended to whatever result already holds; the caller receives the new meshes, which
            // this method never deletes.
            result.Append(g.m_pMesh);
            chosen = &g;
        }
        qSTriangleMesh& sub = *chosen->m_pMesh;
        // Every triangle brings three vertices of its own, so none are shared: the second triangle
        // of a group uses vertices 3, 4 and 5.
        const u32 s = sub.GetNbVertices();
        sub.AddVertices(3);
        qSTriangle* out = sub.AddTriangles(1);
        for (u32 c = 0; c < 3; ++c)
        {
            out->m_auIndex[c] = s + c;
            sub.CopyVertexFrom(s + c, *this, tri.m_auIndex[c]);
        }
        WithSkinning(sub.FindVertexLayer(kVertexLayerSkinning),
                     [&](auto* w, u32 count)
                     {
                         using TIndex = std::remove_reference_t<decltype(w->m_auBones[0])>;
                         // Translates the three new vertices from mesh-wide bone indices to
                         // palette positions. With palette 7, 2, 9, bone 9 becomes 2. Each vertex
                         // must pass here just once, as its index then has a new meaning.
                         for (u32 c = 0; c < 3 && s + c < count; ++c)
                             for (u32 k = 0; k < 4; ++k)
                                 if (w[s + c].m_afWeights[k] > 0.0f)
                                     w[s + c].m_auBones[k] =
                                         TIndex(FindInPalette(chosen->m_vPalette, w[s + c].m_auBones[k]));
                     });
    }
    // Done after the last triangle, since palettes grow until then. Names follow palette order to
    // match the translated indices, and a bone without a name in the source gets a default one to
    // keep the positions aligned.
    for (SGroup& g : groups)
        for (u32 bone : g.m_vPalette)
        {
            qCTString<qChar>* name = g.m_pMesh->m_vNames.AppendDefault();
            if (bone < m_vNames.GetCount())
                *name = m_vNames[bone];
        }
    return true;
}
