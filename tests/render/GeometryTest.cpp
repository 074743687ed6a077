/*
 * Exercises geometry storage and loading, mesh bounds, GPU object handling and locator
 * serialisation through small box meshes built in memory. The storage tests save a geometry to
 * binary, text or a temporary file, load it into a fresh object and compare the two. Older formats
 * are made by editing the saved text: version numbers are swapped and the lines that version
 * lacked are cut, so those tests depend on the exact text layout. The GPU test swaps in a
 * recording render module and counts the calls it receives. The locator tests at the end drive the
 * serialiser directly, without a geometry around it.
 */
#include "render/Geometry.h"

#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ValueTapeTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/GeometryTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderTestSupport.h"
#include "render/VertexLayers.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The meta start-up runs once, before the first test of this fixture. The purge runs after each
// test, even one that a failed ASSERT ended early.
class GeometryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override { PurgeUnusedResources(); }
};

// The import record as the program writes it (the defaults), closing the geometry.
const std::string kRecord = "u|(null)=0\nb|(null)=0\nb|(null)=0\nb|(null)=1\nb|(null)=1\nb|(null)=0\nb|(null)=0\n"
                            "b|(null)=1\nb|(null)=1\nb|(null)=1\n}\n";
// The minimum corner followed by the maximum corner of a box from 0 to 1, as it stands directly
// before kRecord in the saved text.
const std::string kUnitBounds = "f|(null)=0\nf|(null)=0\nf|(null)=0\nf|(null)=1\nf|(null)=1\nf|(null)=1\n";

// The first block of text opened by "<opener>\n{" and closed by its matching "}", opener included.
std::string::size_type BlockEnd(const std::string& text, std::string::size_type open)
{
    // Counts braces from the first one at or after the opener, so nested blocks are passed over.
    // The result is the index after the closing brace and the newline behind it, which lets a
    // caller splice text there without leaving an empty line.
    int depth = 0;
    for (std::string::size_type i = text.find('{', open); i < text.size(); ++i)
    {
        if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
            return i + 2;
    }
    // Reached when the braces never balance, and also when there is no opening brace: find then
    // gives npos, which is not below the size, so the loop does not run.
    return std::string::npos;
}

// Builds a box whose vertex 5 is split evenly between two bones, with the given bone in the second
// slot. The other vertices get a reset entry, so the load checks turn on this one index.
qCMeshPtr MakeSkinnedMesh(u8 bone)
{
    qCMeshPtr mesh = MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "skin");
    qSTriangleMesh* part = mesh->m_pMeshBuffer->m_oMeshSet.GetFirstMesh();
    auto* layer = static_cast<qCSkinning8VertexLayer*>(part->GetOrAddSkinningLayer());
    for (qSSkinningWeights8& w : layer->m_vData)
        w = qSSkinningWeights8(0);
    layer->m_vData[5].m_auBones[1] = bone;
    layer->m_vData[5].m_afWeights[0] = 0.5f;
    layer->m_vData[5].m_afWeights[1] = 0.5f;
    return mesh;
}

// Builds a flat hierarchy: bone 0 has no parent and each later bone hangs from bone 0. A count of
// 0 gives a skeleton object that exists but has no bones, which the storage test relies on.
qCSkeletonPtr MakeSkeleton(u32 bones)
{
    qCSkeletonPtr skeleton = CreateDynamicSkeleton();
    for (u32 i = 0; i < bones; ++i)
        skeleton->AddBone("bone"_qs).m_uParent = i ? 0 : qCBone::kNoParent;
    skeleton->Finalize();
    return skeleton;
}

qCTString<> TempPath(const char* name)
{
    qCTString<> path(GetTempFolder());
    path.Append(qCTStringRef<>(name));
    return path;
}
} // namespace

// Covers the box before any mesh is added, after an explicit update with no meshes, and after each
// AddMesh, which refreshes the box without a call to UpdateBounds.
TEST_F(GeometryTest, BoundsAreTheUnionOfTheMeshBufferBoxes)
{
    qCGeometryPtr geometry = MakeDynamicGeometry();
    qCTString<> info;
    geometry->GetInfo(info);
    EXPECT_STREQ(info.CStr(), "0 Meshes");
    EXPECT_EQ(geometry->m_oBounds, qCBox3());
    geometry->UpdateBounds();
    EXPECT_EQ(geometry->m_oBounds, qCBox3::Empty);

    geometry->AddMesh(MakeBoxMesh(qCVec3(-3, 0, 0), qCVec3(-2, 1, 1), "left"));
    EXPECT_EQ(geometry->m_oBounds, qCBox3(-3, 0, 0, -2, 1, 1));
    geometry->AddMesh(MakeBoxMesh(qCVec3(4, -1, 2), qCVec3(5, 0, 7), "right"));
    // Each side comes from whichever mesh reaches further: x from -3 (left) to 5 (right), y from
    // -1 (right) to 1 (left), z from 0 (left) to 7 (right).
    EXPECT_EQ(geometry->m_oBounds, qCBox3(-3, -1, 0, 5, 1, 7));
    geometry->GetInfo(info);
    EXPECT_STREQ(info.CStr(), "2 Meshes");
}

// Fills each stored part with values that differ from the defaults, so that a part skipped by
// either the writer or the reader shows up after the round trip.
TEST_F(GeometryTest, StoredFormKeepsMeshesLocatorsSkeletonAndBounds)
{
    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 2, 3), "body"));
    geometry->AddMesh(MakeBoxMesh(qCVec3(-1, 0, 0), qCVec3(0, 1, 1), "head"));
    qCLocator& locator = *geometry->m_vLocators.AppendDefault();
    locator.m_mTransform.GetData()[13] = 2.5f;
    locator.m_sName = "Muzzle"_qs;
    locator.m_sExtra = "fx"_qs;
    geometry->m_pSkeleton = MakeSkeleton(3);

    qCGeometryPtr loaded = MakeDynamicGeometry();
    ASSERT_TRUE(BinaryRoundTrip(*geometry, *loaded));
    ASSERT_EQ(loaded->GetMeshCount(), 2u);
    EXPECT_STREQ(loaded->m_vMeshes[1]->m_sName.CStr(), "head");
    EXPECT_EQ(loaded->m_vMeshes[0]->m_pMeshBuffer->GetVertexCount(), 16u);
    // Neither mesh was given a material, yet the two loaded ones must not end up sharing one.
    EXPECT_NE(loaded->m_vMeshes[0]->m_pMaterial, loaded->m_vMeshes[1]->m_pMaterial);
    // The union of body (0, 0, 0 to 1, 2, 3) and head (-1, 0, 0 to 0, 1, 1).
    EXPECT_EQ(loaded->m_oBounds, qCBox3(-1, 0, 0, 1, 2, 3));
    ASSERT_EQ(loaded->m_vLocators.GetCount(), 1u);
    EXPECT_EQ(loaded->m_vLocators[0].m_mTransform, locator.m_mTransform);
    EXPECT_STREQ(loaded->m_vLocators[0].m_sName.CStr(), "Muzzle");
    EXPECT_STREQ(loaded->m_vLocators[0].m_sExtra.CStr(), "fx");
    ASSERT_TRUE(loaded->m_pSkeleton);
    EXPECT_EQ(loaded->GetBoneCount(), 3u);

    // Reading into a geometry that holds meshes appends after them.
    ASSERT_TRUE(BinaryRoundTrip(*geometry, *loaded));
    // Two meshes were already held and two more were read.
    EXPECT_EQ(loaded->GetMeshCount(), 4u);

    // A skeleton without bones is not written.
    geometry->m_pSkeleton = MakeSkeleton(0);
    const std::string text = SaveAsText(*geometry);
    // The class name must be missing from the whole text, so the class table may not mention the
    // skeleton either.
    EXPECT_EQ(text.find("qCSkeleton"), std::string::npos);
    qCGeometryPtr boneless = MakeDynamicGeometry();
    ASSERT_TRUE(LoadFromText(*boneless, text));
    EXPECT_FALSE(boneless->m_pSkeleton);
}

// Checks the tail of the saved text first, because the older versions below are made by cutting
// pieces from it: 1.1 loses the record, 1.0 loses the record and the bounds.
TEST_F(GeometryTest, ImportRecordIsWrittenWithDefaultsAndOlderVersionsLackRecordAndBounds)
{
    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "a"));
    const std::string text = SaveAsText(*geometry);
    ASSERT_EQ(text.substr(text.size() - kRecord.size()), kRecord) << text;
    ASSERT_EQ(text.substr(text.size() - kRecord.size() - kUnitBounds.size(), kUnitBounds.size()), kUnitBounds);

    // Stored switches are read and dropped.
    qCGeometryPtr other = MakeDynamicGeometry();
    // The record holds one number and nine switches. The number becomes 7 and each switch is
    // inverted, so a reader that accepted only the defaults would fail here.
    EXPECT_TRUE(LoadFromText(*other, Replaced(text, kRecord, "u|(null)=7\n" + std::string(9 * 0, ' ') +
                                                                  "b|(null)=1\nb|(null)=1\nb|(null)=0\nb|(null)=0\n"
                                                                  "b|(null)=1\nb|(null)=1\nb|(null)=0\nb|(null)=0\n"
                                                                  "b|(null)=0\n}\n")));

    std::string v1 = Replaced(text, "qCGeometry[5816](1.2)", "qCGeometry[5816](1.1)");
    // kRecord includes the brace that closes the geometry, so the replacement has to put that
    // brace back.
    v1 = Replaced(v1, kRecord, "}\n");
    qCGeometryPtr one = MakeDynamicGeometry();
    ASSERT_TRUE(LoadFromText(*one, v1)) << v1;
    EXPECT_EQ(one->m_oBounds, qCBox3(0, 0, 0, 1, 1, 1));

    std::string v0 = Replaced(v1, "qCGeometry[5816](1.1)", "qCGeometry[5816](1.0)");
    v0 = Replaced(v0, kUnitBounds + "}\n", "}\n");
    qCGeometryPtr zero = MakeDynamicGeometry();
    // A box that matches neither the mesh nor a default one. It must survive the load, which shows
    // that reading 1.0 neither recomputes nor clears the bounds.
    zero->m_oBounds = qCBox3(7, 7, 7, 8, 8, 8);
    ASSERT_TRUE(LoadFromText(*zero, v0)) << v0;
    EXPECT_EQ(zero->GetMeshCount(), 1u);
    EXPECT_EQ(zero->m_oBounds, qCBox3(7, 7, 7, 8, 8, 8));
}

// Sharing is not kept across a save: two meshes that point to one material come back with two
// separate materials of equal content.
TEST_F(GeometryTest, SharedDynamicMaterialIsWrittenWholeInEachMesh)
{
    qCMaterialPtr shared = CreateDynamicMaterial();
    shared->m_eCullMode = 1;
    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "a", shared));
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "b", shared));
    // Taken once both meshes hold the material, so the later comparison catches a reference that
    // saving took and did not give back.
    const i32 count = shared->m_iRefCount;
    qCGeometryPtr loaded = MakeDynamicGeometry();
    ASSERT_TRUE(BinaryRoundTrip(*geometry, *loaded));
    EXPECT_EQ(shared->m_iRefCount, count);
    ASSERT_EQ(loaded->GetMeshCount(), 2u);
    qCMaterial* a = loaded->m_vMeshes[0]->m_pMaterial.Get();
    qCMaterial* b = loaded->m_vMeshes[1]->m_pMaterial.Get();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->m_eCullMode, 1u);
    EXPECT_EQ(b->m_eCullMode, 1u);
    EXPECT_TRUE(IsDynamicMaterial(*a));
}

TEST_F(GeometryTest, MeshVersionsAndFileMaterials)
{
    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "named"));
    const std::string text = SaveAsText(*geometry);
    // The material's class index in the table.
    const std::string::size_type entry = text.find("=qCMaterial[");
    ASSERT_NE(entry, std::string::npos) << text;
    // The table entry reads like "*Class4=qCMaterial[". Skipping the six characters of "*Class"
    // and stopping at the equals sign leaves "4", and the object itself is then found as
    // "(null)=C4".
    const std::string index = text.substr(text.rfind("*Class", entry) + 6, entry - text.rfind("*Class", entry) - 6);
    const std::string::size_type material = text.find("(null)=C" + index + "\n");
    ASSERT_NE(material, std::string::npos) << text;
    const std::string::size_type materialEnd = BlockEnd(text, material);
    // The flag line is ten characters plus a newline, so it starts 11 before the material and its
    // digit sits 2 before it. The edits below cut and overwrite at these two offsets, so the
    // layout is confirmed first.
    ASSERT_EQ(text.substr(material - 11, 10), "b|(null)=1");

    // 1.0: no bool, always a private material; 1.1: no name.
    std::string v0 = text.substr(0, material - 11) + text.substr(material);
    // For 1.0 the flag line was already cut above and the name goes here. The 1.1 text keeps the
    // flag and loses just the name.
    v0 = Replaced(Replaced(v0, "qCMesh[5824](1.2)", "qCMesh[5824](1.0)"), "s|(null)=named\n", "");
    std::string v1 = Replaced(Replaced(text, "qCMesh[5824](1.2)", "qCMesh[5824](1.1)"), "s|(null)=named\n", "");
    for (const std::string& old : {v0, v1})
    {
        qCGeometryPtr loaded = MakeDynamicGeometry();
        ASSERT_TRUE(LoadFromText(*loaded, old)) << old;
        ASSERT_EQ(loaded->GetMeshCount(), 1u);
        EXPECT_TRUE(loaded->m_vMeshes[0]->m_sName.IsEmpty());
        ASSERT_TRUE(loaded->m_vMeshes[0]->m_pMaterial);
        EXPECT_TRUE(IsDynamicMaterial(*loaded->m_vMeshes[0]->m_pMaterial));
        // The box's full triangle count shows that the mesh buffer was still read correctly from
        // the shortened text.
        EXPECT_EQ(loaded->m_vMeshes[0]->m_pMeshBuffer->GetTriangleCount(), 12u);
    }

    // A file material is named by its folder and file; one that names no file gives the
    // library's default material.
    const std::string byPath = text.substr(0, material - 2) + "0\ns|(null)=Materials\ns|(null)=Absent.mat.ot\n" +
                               text.substr(materialEnd);
    qCGeometryPtr loaded = MakeDynamicGeometry();
    ASSERT_TRUE(LoadFromText(*loaded, byPath)) << byPath;
    ASSERT_EQ(loaded->GetMeshCount(), 1u);
    // The named file does not exist. The load still succeeds, and the mesh gets the default
    // material instead of none.
    EXPECT_EQ(loaded->m_vMeshes[0]->m_pMaterial.Get(), GetMaterialLibrary().GetDefaultResource());
    EXPECT_STREQ(loaded->m_vMeshes[0]->m_sName.CStr(), "named");

    // A mesh without a material is not written.
    CLogCapture log;
    geometry->m_vMeshes[0]->m_pMaterial.Release();
    // One mesh without a material makes the whole save fail with no text, and the log names the
    // mesh at fault.
    EXPECT_TRUE(SaveAsText(*geometry).empty());
    EXPECT_TRUE(log.Contains({"mesh 'named'", "material"}));
}

// Saving accepts bad indices and loading rejects them, so each case is written to a file first and
// must then fail, or pass, in LoadFile.
TEST_F(GeometryTest, LoadsRefuseWhatTheBackEndWouldIndexOutOfRange)
{
    struct Case
    {
        const char* what;
        u32 bones; // skeleton bones, 0 for none
        u8 boneIndex;
        bool valid;
    };
    // A bone index must be below the skeleton's count when there is one, and below 64 in any case.
    // With 3 bones, 2 passes and 3 fails; with 100 bones, 64 still fails although the skeleton has
    // such a bone.
    const Case cases[] = {
        {"bone below the skeleton's count", 3, 2, true},
        {"bone of the skeleton's count", 3, 3, false},
        {"no skeleton, bone 63", 0, 63, true},
        {"no skeleton, bone 64", 0, 64, false},
        {"skeleton of 100 bones, bone 64", 100, 64, false},
    };
    // One file serves all the cases, each of which saves over it before loading.
    const qCTString<> path = TempPath("GeometryTest_Load.ogeo");
    for (const Case& c : cases)
    {
        qCGeometryPtr geometry = MakeDynamicGeometry();
        geometry->AddMesh(MakeSkinnedMesh(c.boneIndex));
        if (c.bones)
            geometry->m_pSkeleton = MakeSkeleton(c.bones);
        ASSERT_TRUE(SaveGeometryFile(*geometry, path)) << c.what;
        CLogCapture log;
        qCGeometryPtr loaded = MakeDynamicGeometry();
        EXPECT_EQ(loaded->LoadFile(path), c.valid) << c.what;
        if (!c.valid)
        {
            // The error has to name both the file and the bone problem, so that a load refused for
            // some other reason does not pass.
            EXPECT_TRUE(log.Contains({"GeometryTest_Load.ogeo", "bone"}, qSLogLevel::Error)) << c.what << log.Text();
        }
    }

    // A triangle naming a vertex past the end.
    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "bad"));
    // The box has 16 vertices, numbered 0 to 15, so 16 is the first index out of range.
    geometry->m_vMeshes[0]->m_pMeshBuffer->m_oMeshSet.GetFirstMesh()->m_vTriangles[3].m_auIndex[1] = 16;
    CLogCapture log;
    qCGeometryPtr loaded = MakeDynamicGeometry();
    ASSERT_TRUE(SaveGeometryFile(*geometry, path));
    EXPECT_FALSE(loaded->LoadFile(path));
    EXPECT_TRUE(log.Contains("GeometryTest_Load.ogeo", qSLogLevel::Error)) << log.Text();
    EXPECT_FALSE(MakeDynamicGeometry()->LoadFile(TempPath("GeometryTest_Absent.ogeo")));
    DeleteFile(qCFilePath(path), false);
}

// Follows one mesh through acquiring and dropping its GPU objects, a refused creation, and the
// placeholder states of buffer, mesh and geometry. The steps build on each other, so their order
// matters.
TEST_F(GeometryTest, PlaceholdersAndGpuObjects)
{
    qCRecordingRenderModuleScope module;
    qCMeshPtr mesh = MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(2, 2, 2), "m");
    qCMaterial* material = mesh->m_pMaterial.Get();

    // Without a GPU object the mesh buffer is left alone.
    EXPECT_TRUE(mesh->ReleaseApiObject());
    EXPECT_EQ(std::count(module->m_vCalls.begin(), module->m_vCalls.end(), "DestroyMeshBuffer"), 0);

    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(mesh);
    ASSERT_TRUE(geometry->AcquireApiObject());
    EXPECT_TRUE(mesh->HasApiObject());
    EXPECT_TRUE(mesh->m_pMeshBuffer->HasApiObject());
    ASSERT_TRUE(geometry->DropApiObject(false));
    EXPECT_FALSE(mesh->HasApiObject());
    EXPECT_FALSE(mesh->m_pMeshBuffer->HasApiObject());
    EXPECT_EQ(std::count(module->m_vCalls.begin(), module->m_vCalls.end(), "DestroyMeshBuffer"), 1);

    // A mesh buffer the module refuses becomes the unit box and is tried once more.
    module->m_bFailCreates = true;
    qCMeshBuffer* own = mesh->m_pMeshBuffer.Get();
    // Forgets the earlier calls, so that the count below covers this acquire alone.
    module->m_vCalls.clear();
    geometry->AcquireApiObject();
    // The first call is for the mesh's own data and the second for the unit box. The module is
    // still refusing, so the second fails too and there is no third.
    EXPECT_EQ(std::count(module->m_vCalls.begin(), module->m_vCalls.end(), "CreateMeshBuffer"), 2);
    // The buffer turns into the unit box in place, so pointers to it stay valid. MarkMissing on
    // the mesh, below, instead points the mesh at the library's buffer.
    EXPECT_EQ(mesh->m_pMeshBuffer.Get(), own);
    EXPECT_TRUE(own->IsMissing());
    EXPECT_EQ(own->m_oBounds, qCBox3(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    module->m_bFailCreates = false;

    // A placeholder mesh draws the library's unit box with its own material.
    mesh->MarkMissing();
    EXPECT_TRUE(mesh->IsMissing());
    EXPECT_EQ(mesh->m_pMeshBuffer.Get(), GetMeshBufferLibrary().GetDefaultResource());
    EXPECT_EQ(mesh->m_pMaterial.Get(), material);

    // A geometry that failed to read keeps nothing of it and holds the default mesh.
    geometry->m_vLocators.AppendDefault();
    // The locator and the skeleton are added so that MarkMissing has something to remove.
    geometry->m_pSkeleton = MakeSkeleton(2);
    geometry->MarkMissing();
    EXPECT_TRUE(geometry->IsMissing());
    ASSERT_EQ(geometry->GetMeshCount(), 1u);
    EXPECT_EQ(geometry->m_vMeshes[0].Get(), GetMeshLibrary().GetDefaultResource());
    EXPECT_TRUE(geometry->m_vLocators.IsEmpty());
    EXPECT_FALSE(geometry->m_pSkeleton);
    EXPECT_EQ(geometry->m_oBounds, qCBox3(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));

    geometry->Reset();
    EXPECT_EQ(geometry->GetMeshCount(), 0u);
    // Reset returns to the box of a newly made geometry and also clears the missing state.
    EXPECT_EQ(geometry->m_oBounds, qCBox3());
    EXPECT_FALSE(geometry->IsMissing());
}

// The tape holds 1 to 16 and fails at index 8, counted from zero. The first eight matrix values
// must be 1 to 8, while the rest keep the -1 set beforehand and the name is untouched.
TEST(GeometryLocator, AReadThatFailsOnTheNinthValueStopsThere)
{
    CValueTape tape;
    for (int i = 0; i < 16; ++i)
        tape.PushFloat(f32(i + 1));
    tape.Rewind();
    tape.m_iFailAt = 8;
    qCLocator locator;
    locator.m_sName = "kept";
    f32* values = locator.m_mTransform.GetData();
    for (u32 i = 0; i < 16; ++i)
        values[i] = -1.0f;
    EXPECT_FALSE(locator.Serialize(tape));
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(values[i], f32(i + 1)) << i;
    for (u32 i = 8; i < 16; ++i)
        EXPECT_EQ(values[i], -1.0f) << i;
    EXPECT_STREQ(locator.m_sName.CStr(), "kept");
    // The failed read is not counted, and nothing is read after it.
    EXPECT_EQ(tape.m_uRead, 8u);
}

// Locators are written in place in the vector form: the count, then per locator its 16 floats and
// two strings with no object frame; reading replaces what the vector held and refuses a count past
// the limit.
TEST(GeometryLocator, VectorFormWritesEachLocatorInPlace)
{
    // This test does not use the fixture, so it has to start the meta system itself.
    EnsureMetaStarted();
    qCTVector<qCLocator> locators;
    for (const char* name : {"Muzzle", "Grip"})
    {
        qCLocator& locator = *locators.AppendDefault();
        // The count already includes the new locator, so Muzzle stores 1 and Grip stores 2, which
        // is the value checked after loading.
        locator.m_mTransform.GetData()[12] = f32(locators.GetCount());
        locator.m_sName = qCTString<>(qCTStringRef<>(name));
        locator.m_sExtra = "fx"_qs;
    }
    CRecords records;
    {
        CRecordingSaver saver(records);
        ASSERT_TRUE(SerializeLocatorVector(saver, locators));
    }
    std::string kinds;
    for (const CRecord& record : records)
        kinds += record.m_cKind;
    const std::string one = std::string(16, 'F') + "SS";
    // One count, then 16 floats and two strings for each of the two locators: 37 records in all. A
    // frame around a locator would add records and break the match.
    EXPECT_EQ(kinds, "U" + one + one);
    EXPECT_EQ(records[0].m_sLabel, "Vector.Length");
    EXPECT_EQ(records[0].m_uValue, 2u);
    EXPECT_EQ(records[1].m_sLabel, "value[]");

    qCTVector<qCLocator> read;
    // Three old entries against two stored ones: appending would give five, and overwriting
    // without shrinking would leave three.
    for (u32 i = 0; i < 3; ++i)
        read.AppendDefault()->m_sName = "old"_qs;
    {
        CRecordingLoader loader(records);
        ASSERT_TRUE(SerializeLocatorVector(loader, read));
    }
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_STREQ(read[1].m_sName.CStr(), "Grip");
    EXPECT_EQ(read[1].m_mTransform.GetData()[12], 2.0f);
    EXPECT_STREQ(read[0].m_sExtra.CStr(), "fx");

    // Only the length record is supplied, with no locator data behind it. The load must fail and
    // leave the vector empty, although it held two locators before.
    CRecords tooMany(1, records[0]);
    tooMany[0].m_uValue = 1000001u;
    CRecordingLoader loader(tooMany);
    EXPECT_FALSE(SerializeLocatorVector(loader, read));
    EXPECT_TRUE(read.IsEmpty());
}
