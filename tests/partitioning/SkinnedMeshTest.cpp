/*
 * Tests the skinning side of a triangle mesh: recognising a skinning layer, narrowing its bone
 * indices from 16 to 8 bits, dropping unused bones and splitting a mesh by bone palette. Bone
 * indices in a skinning layer refer to positions in the mesh's name list, so the tests check both
 * together after an operation. The helpers build small meshes whose names, positions and weights
 * make it possible to trace a vertex in a result back to its source.
 */
#include "partitioning/TriangleMesh.h"

#include "meta/MetaTestSupport.h"
#include "render/VertexLayers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class SkinnedMeshTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

std::vector<std::string> Names(const qSTriangleMesh& mesh)
{
    std::vector<std::string> out;
    for (const auto& n : mesh.m_vNames)
        out.emplace_back(n.GetData(), n.GetLength());
    return out;
}

// Appends to the names already present, and a name's position is the bone index that refers to it.
void SetNames(qSTriangleMesh& mesh, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        mesh.m_vNames.Append(qCTString<qChar>(n));
}

// The layer is sized to the vertices the mesh has at this moment, so they must be added first. The
// mesh takes the layer into its list, and the returned pointer is for filling it in.
template <class TLayer>
TLayer* AddSkinning(qSTriangleMesh& mesh)
{
    auto* layer = new TLayer;
    layer->SetName("skinning"_qs);
    layer->SetCount(mesh.GetNbVertices());
    mesh.AddVertexLayer(layer);
    return layer;
}

// One triangle per bone pair, each with its own three vertices weighted to the pair.
qSTriangleMesh* MakePairMesh(u32 names, std::initializer_list<std::pair<u8, u8>> pairs)
{
    // The caller owns the returned mesh. The pairs index the names created here, so their members
    // must be below the name count.
    auto* mesh = new qSTriangleMesh;
    for (u32 i = 0; i < names; ++i)
        mesh->m_vNames.Append(qCTString<qChar>(std::string(1, char('A' + i)).c_str()));
    mesh->AddVertices(u32(3 * pairs.size()));
    auto* skin = AddSkinning<qCSkinning8VertexLayer>(*mesh);
    u32 t = 0;
    for (auto [a, b] : pairs)
    {
        qSTriangle* tri = mesh->AddTriangles(1);
        for (u32 c = 0; c < 3; ++c)
        {
            // Triangle t uses vertices 3t to 3t + 2 and shares none with its neighbours.
            tri->m_auIndex[c] = 3 * t + c;
            // The x coordinate stores the triangle's number, so a vertex copied into a split part
            // still tells which source triangle it came from.
            mesh->m_vVertices[3 * t + c].m_v3Position = qCVec3(f32(t), f32(c), 0);
            qSSkinningWeights8& w = skin->m_vData[3 * t + c];
            w.m_auBones[0] = a;
            w.m_auBones[1] = b;
            w.m_afWeights[0] = w.m_afWeights[1] = 0.5f;
        }
        ++t;
    }
    return mesh;
}
} // namespace

TEST_F(SkinnedMeshTest, SkinningTestAndSixteenToEightBits)
{
    qSTriangleMesh mesh;
    mesh.AddVertices(2);
    EXPECT_FALSE(mesh.IsSkinned());
    EXPECT_FALSE(mesh.ConvertSkinning16To8());
    mesh.GetOrAddVec3Layer("skinning"_qs); // a foreign kind under that name
    // The name alone is not enough: a vec3 layer called "skinning" doesn't make the mesh skinned,
    // and removing bones then does nothing.
    EXPECT_FALSE(mesh.IsSkinned());
    EXPECT_EQ(mesh.RemoveUnusedBones(), 0u);
    mesh.DeleteVertexLayerByName("skinning"_qs);
    EXPECT_EQ(mesh.m_vLayers.GetCount(), 0u);

    mesh.GetOrAddVec3Layer("tangent"_qs);
    // Placed between two other layers, so that a replacement put in the same slot could be told
    // from one appended at the end.
    auto* wide = AddSkinning<qCSkinning16VertexLayer>(mesh);
    mesh.GetOrAddVec3Layer("binormal"_qs);
    wide->m_vData[1].m_auBones[0] = 300;
    wide->m_vData[1].m_auBones[3] = 7;
    wide->m_vData[1].m_afWeights[0] = 0.75f;
    wide->m_vData[1].m_afWeights[3] = 0.25f;
    EXPECT_TRUE(mesh.IsSkinned());
    // The pointer wide is not used after this call, because its layer has left the mesh.
    EXPECT_TRUE(mesh.ConvertSkinning16To8());
    EXPECT_FALSE(mesh.ConvertSkinning16To8()); // already 8-bit now
    auto* narrow = dynamic_cast<qCSkinning8VertexLayer*>(mesh.FindSkinningLayer());
    ASSERT_NE(narrow, nullptr);
    ASSERT_EQ(narrow->m_vData.GetCount(), 2u);
    // Narrowing keeps the low byte without clamping: 300 - 256 = 44. An index above 255 therefore
    // ends up naming another bone.
    EXPECT_EQ(narrow->m_vData[1].m_auBones[0], 44); // 300 mod 256
    EXPECT_EQ(narrow->m_vData[1].m_auBones[3], 7);
    EXPECT_EQ(narrow->m_vData[1].m_afWeights[0], 0.75f);
    EXPECT_EQ(narrow->m_vData[1].m_afWeights[3], 0.25f);
    // The old layer left the list; the new one is appended after the others.
    ASSERT_EQ(mesh.m_vLayers.GetCount(), 3u);
    EXPECT_EQ(mesh.m_vLayers[2], narrow);
    EXPECT_TRUE(mesh.IsSkinned());
}

TEST_F(SkinnedMeshTest, UnusedBonesRemovedAndIndicesRewritten)
{
    for (bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        qSTriangleMesh mesh;
        SetNames(mesh, {"A", "B", "C", "D"});
        mesh.AddVertices(2);
        // Slot layout per vertex: bones and weights; slot 2 names removed bone 2 with weight 0.
        const u16 bones[2][4] = {{1, 3, 2, 9}, {3, 0, 0, 0}};
        const f32 weights[2][4] = {{0.5f, 0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
        // Generic, because the 8-bit and 16-bit layers share member names but not the type of the
        // indices.
        auto fill = [&](auto* layer)
        {
            for (u32 v = 0; v < 2; ++v)
                for (u32 k = 0; k < 4; ++k)
                {
                    layer->m_vData[v].m_auBones[k] = decltype(layer->m_vData[v].m_auBones[k])(bones[v][k]);
                    layer->m_vData[v].m_afWeights[k] = weights[v][k];
                }
        };
        auto read = [&](auto* layer)
        {
            std::vector<u32> out;
            for (u32 v = 0; v < 2; ++v)
                for (u32 k = 0; k < 4; ++k)
                    out.push_back(layer->m_vData[v].m_auBones[k]);
            return out;
        };
        std::vector<u32> after;
        if (wide)
        {
            auto* l = AddSkinning<qCSkinning16VertexLayer>(mesh);
            fill(l);
            EXPECT_EQ(mesh.RemoveUnusedBones(), 2u);
            after = read(l);
        }
        else
        {
            auto* l = AddSkinning<qCSkinning8VertexLayer>(mesh);
            fill(l);
            EXPECT_EQ(mesh.RemoveUnusedBones(), 2u);
            after = read(l);
        }
        EXPECT_EQ(Names(mesh), (std::vector<std::string>{"B", "D"}));
        // B moves from 1 to 0 and D from 3 to 1. The weightless 2 and 9 of the first vertex stay
        // as they were, so such slots can hold stale indices afterwards.
        EXPECT_EQ(after, (std::vector<u32>{0, 1, 2, 9, 1, 0, 0, 0}));
        // A second pass finds nothing to remove, which shows that the stale weightless indices are
        // not taken for used bones.
        EXPECT_EQ(mesh.RemoveUnusedBones(), 0u);
    }
}

TEST_F(SkinnedMeshTest, SplitByBonePaletteGroupsTriangles)
{
    std::unique_ptr<qSTriangleMesh> mesh(MakePairMesh(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 2}, {4, 5}}));
    mesh->GetOrAddVec3Layer("tangent"_qs);
    qCTVector<qSTriangleMesh*> parts;
    parts.Append(nullptr); // results are appended after what the caller holds
    ASSERT_TRUE(mesh->SplitByBonePalette(4, parts));
    std::vector<std::unique_ptr<qSTriangleMesh>> owned;
    // Starts at 1 to skip the caller's own null entry. The parts belong to the caller, and
    // wrapping them before the checks frees them even when an assertion ends the test early.
    for (u32 i = 1; i < parts.GetCount(); ++i)
        owned.emplace_back(parts[i]);
    EXPECT_EQ(parts[0], nullptr);
    // Group 1 takes {0,1},{1,2},{0,2} (palette A B C); {2,3} would make four bones and opens group
    // 2, which then takes {3,4}; {4,5} would give it a fourth bone and opens group 3.
    ASSERT_EQ(owned.size(), 3u);
    EXPECT_EQ(Names(*owned[2]), (std::vector<std::string>{"E", "F"}));
    EXPECT_EQ(Names(*owned[0]), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(owned[0]->GetNbTriangles(), 3u);
    EXPECT_EQ(Names(*owned[1]), (std::vector<std::string>{"C", "D", "E"}));
    EXPECT_EQ(owned[1]->GetNbTriangles(), 2u);
    // Two triangles with three vertices of their own each.
    EXPECT_EQ(owned[1]->GetNbVertices(), 6u);
    for (auto& sub : owned)
    {
        EXPECT_TRUE(sub->IsConsistent());
        // Both source layers are carried over in their order, skinning first and the tangent
        // second.
        ASSERT_EQ(sub->m_vLayers.GetCount(), 2u);
        EXPECT_EQ(sub->m_vLayers[1]->GetMetaClass(), qCVec3VertexLayer::GetStaticMetaClass());
    }
    // Group 1's last triangle is {0, 2} → palette positions 0 and 2; its vertices are source 12 to 14.
    const auto* skin = static_cast<qCSkinning8VertexLayer*>(owned[0]->FindSkinningLayer());
    // The group holds source triangles 0, 1 and 4 in that order, so its last triangle starts at
    // vertex 6 and has x = 4. Bones 0 and 2 keep their numbers here only because the palette
    // begins with A, B, C.
    EXPECT_EQ(skin->m_vData[6].m_auBones[0], 0);
    EXPECT_EQ(skin->m_vData[6].m_auBones[1], 2);
    EXPECT_EQ(owned[0]->m_vVertices[6].m_v3Position, qCVec3(4, 0, 0));
    // Group 2's second triangle is {3, 4} → 1 and 2.
    const auto* skin2 = static_cast<qCSkinning8VertexLayer*>(owned[1]->FindSkinningLayer());
    // In the palette C, D, E the source bones 3 and 4 stand at 1 and 2, so the indices really are
    // rewritten per part.
    EXPECT_EQ(skin2->m_vData[3].m_auBones[0], 1);
    EXPECT_EQ(skin2->m_vData[3].m_auBones[1], 2);
    // The source is unchanged.
    EXPECT_EQ(mesh->GetNbTriangles(), 6u);
    EXPECT_EQ(mesh->m_vNames.GetCount(), 6u);
    // Vertex 12 opens source triangle 4, whose second bone must still be the mesh-wide 2.
    EXPECT_EQ(static_cast<qCSkinning8VertexLayer*>(mesh->FindSkinningLayer())->m_vData[12].m_auBones[1], 2);
}

TEST_F(SkinnedMeshTest, SplitRefusalsAndOversizedTriangles)
{
    std::unique_ptr<qSTriangleMesh> few(MakePairMesh(3, {{0, 1}}));
    qCTVector<qSTriangleMesh*> parts;
    // Three bones against a limit of 4: the split is refused and the output vector is left empty.
    EXPECT_FALSE(few->SplitByBonePalette(4, parts));
    EXPECT_EQ(parts.GetCount(), 0u);
    qSTriangleMesh unskinned;
    // Four names, one more than the mesh above, but no skinning layer, which is refused as well.
    SetNames(unskinned, {"A", "B", "C", "D"});
    EXPECT_FALSE(unskinned.SplitByBonePalette(4, parts));

    // A limit of 2 with pairs: every triangle needs a group of its own, which exceeds the limit.
    std::unique_ptr<qSTriangleMesh> mesh(MakePairMesh(4, {{0, 1}, {0, 1}, {2, 3}}));
    ASSERT_TRUE(mesh->SplitByBonePalette(2, parts));
    // The first two triangles use the same pair and still don't share a part, because a part stays
    // below the limit unless a single triangle already reaches it.
    EXPECT_EQ(parts.GetCount(), 3u);
    for (qSTriangleMesh* p : parts)
    {
        EXPECT_EQ(p->m_vNames.GetCount(), 2u);
        delete p;
    }
}
