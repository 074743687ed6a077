#include "game_objects/DummyGo.h"

#include "game_objects/GameObjectClasses.h"
#include "game_objects/GoCptDetect.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaClass.h"
#include "render/Texture.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr u32 kPosRotGoId = 0x0053BFEEu;

void MakeDummy(qCDummyGo& dummy)
{
    dummy.SetName("Spawn"_qs);
    dummy.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    dummy.SetRotation(qCQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
}

// A dummy image as a file of class version 1.minor wrote it: extra fields before the root's close
// tag (the root's body is the last of the image).
std::vector<u8> OldDummyImage(u32 minor, const SBytes& extra)
{
    qCDummyGo dummy;
    MakeDummy(dummy);
    std::vector<u8> bytes = SaveBinaryBytes(dummy);
    PutU32(bytes, FindClassEntry(bytes, "qCDummyGo") + 8, minor);
    bytes.insert(bytes.end() - 4, extra.v.begin(), extra.v.end());
    return bytes;
}

class DummyGoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(DummyGoTest, RegistersAsACreatableLevelBuildingMarker)
{
    qIMetaClass* meta = qCDummyGo::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x0640083Cu);
    EXPECT_EQ(meta->GetLabel(), "Dummy"_qs);
    EXPECT_EQ(meta->GetBaseClass(), qCDynPosRotGo::GetStaticMetaClass());
    EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 5u);
    EXPECT_EQ(GetClassCategory(meta).GetName(), "Level building"_qs);
    EXPECT_TRUE(IsClassListed(meta));
    void* made = meta->CreateInstance();
    ASSERT_NE(made, nullptr);
    {
        CLogCapture log;
        EXPECT_EQ(meta->CloneInstance(made), nullptr);
    }
    meta->DeleteInstance(made);
    // No reflected member points at dummies: their pointer type has no meta class.
    qSMetaTypeKey key;
    key.Append(0x010CCA92u);
    key.Append(0x0640083Cu);
    EXPECT_EQ(FindMetaClassByKey(key), nullptr);
}

// Versions 1 to 3 carried a mesh reference and a colour, 2 and 3 a float, 3 a flag: all are read
// and dropped; 0, 4 and 5 hold nothing after the transform. Saving again writes 1.5 without them.
TEST_F(DummyGoTest, OldVersionsLoadTheirTransformAndDropTheirExtras)
{
    const SBytes meshAndColour = SBytes().Str("Meshes").Str("Box.mesh").Float(1).Float(0.5f).Float(0.25f).Float(1);
    SBytes flag;
    flag.v.push_back(1);
    struct SCase
    {
        u32 m_uMinor;
        SBytes m_oExtra;
    };
    const SCase cases[] = {
        {0, SBytes()},
        {1, meshAndColour},
        {2, SBytes().Bytes(meshAndColour).Float(2.0f)},
        {3, SBytes().Bytes(meshAndColour).Float(2.0f).Bytes(flag)},
        {4, SBytes()},
    };
    qCDummyGo reference;
    MakeDummy(reference);
    const std::vector<u8> current = SaveBinaryBytes(reference);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uMinor);
        qCDummyGo loaded;
        ASSERT_TRUE(LoadBinaryBytes(OldDummyImage(c.m_uMinor, c.m_oExtra), loaded));
        EXPECT_EQ(loaded.GetName(), "Spawn"_qs);
        EXPECT_EQ(loaded.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(loaded.GetRotation(), qCQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
        EXPECT_EQ(loaded.GetWorldPosition(), qCVec3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(SaveBinaryBytes(loaded), current);
    }
}

TEST_F(DummyGoTest, AnOldImageCutShortFailsToLoad)
{
    // Version 3 promises a flag after the float; the image ends before it.
    const SBytes cut = SBytes().Str("Meshes").Str("Box.mesh").Float(1).Float(1).Float(1).Float(1).Float(2.0f);
    qCDummyGo loaded;
    EXPECT_FALSE(LoadBinaryBytes(OldDummyImage(3, cut), loaded));
}

TEST_F(DummyGoTest, FilesFromBeforeTheDynamicBaseLoadAsDummies)
{
    qCDummyGo dummy;
    MakeDummy(dummy);
    std::vector<u8> bytes = SaveBinaryBytes(dummy);
    // The dummy's recorded parent becomes qCPosRotGo: the chain the old files wrote.
    PutU32(bytes, FindClassEntry(bytes, "qCDummyGo") + 12, kPosRotGoId);
    qCDummyGo loaded;
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    EXPECT_EQ(loaded.GetName(), "Spawn"_qs);
    EXPECT_EQ(loaded.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(loaded.GetWorldRotation(), qCQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
}

TEST_F(DummyGoTest, DebugBoxIsTheAuthoredTransformWhateverPlayMoved)
{
    qCDummyGo dummy;
    const f32 half = 0.5f * std::acos(0.0f) * 0.5f; // 45 degrees about Y, halved
    dummy.SetRotation(qCQuaternion(0.0f, std::sin(half), 0.0f, std::cos(half)));
    dummy.SetPosition(qCVec3(4.0f, 0.0f, -2.0f));
    dummy.SetWorldPosition(qCVec3(100.0f, 0.0f, 0.0f));
    qCOBox3 box;
    dummy.GetDebugBox(box);
    EXPECT_EQ(box.m_b3Box.m_v3Min, qCVec3(-0.2f, -0.2f, -0.2f));
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(box.m_m4Transform.GetTranslation(), qCVec3(4.0f, 0.0f, -2.0f));
    qCVec3 centre;
    box.GetCentre(&centre);
    EXPECT_EQ(centre, qCVec3(4.0f, 0.0f, -2.0f));
    // Turned 45 degrees about Y, the box reaches 0.2 * sqrt(2) along world X.
    qCVec3 corners[8];
    box.GetCorners(corners);
    f32 maxX = -1e9f;
    for (const qCVec3& c : corners)
        maxX = std::max(maxX, c.m_fX);
    EXPECT_NEAR(maxX, 4.0f + 0.2f * std::sqrt(2.0f), 1e-5f);
}

namespace
{
// Counts every shape drawn.
class CDrawCounter : public qCImRenderer
{
public:
    void DrawLineStrip(const qSImPointView&, const qSImDrawParams&) override { ++m_uDraws; }
    void DrawBox(const qSImBoxDesc&, const qSImDrawParams&) override { ++m_uDraws; }
    void DrawSphere(const qSImSphere&, const qSImDrawParams&) override { ++m_uDraws; }
    void DrawCylinder(const qSImCylinder&, const qSImDrawParams&) override { ++m_uDraws; }
    u32 m_uDraws = 0;
};
} // namespace

TEST_F(DummyGoTest, DrawsNothingNotEvenItsComponents)
{
    qSGoDebugDrawParams params;
    qCGoCptDetect shown;
    qCDynPosRotGo placed;
    placed.AddComponent(&shown, "detect"_qs);
    CDrawCounter control;
    placed.DebugDraw(&control, params);
    EXPECT_GT(control.m_uDraws, 0u) << "another placed object draws its component";

    qCGoCptDetect hidden;
    qCDummyGo dummy;
    dummy.AddComponent(&hidden, "detect"_qs);
    CDrawCounter renderer;
    dummy.DebugDraw(&renderer, params);
    EXPECT_EQ(renderer.m_uDraws, 0u);
}

// Tools show a game object by the texture its class's icon record names, a base class's record
// standing in for a class without one, always in white.
TEST(GameObjectEditorIcon, TheClassIconRecordNamesTheTextureInWhite)
{
    EnsureMetaStarted();
    qCDummyGo dummy;
    qIMetaClass* meta = dummy.GetMetaClass();
    qIMetaClass* base = qCGameObject::GetStaticMetaClass();
    ASSERT_TRUE(meta && base && meta != base);
    qCTextureRef texture("x"_qs, "y.png"_qs);
    qCColor tint(0.0f, 0.0f, 0.0f, 0.0f);
    dummy.GetEditorIcon(texture, tint);
    EXPECT_TRUE(texture.GetName().IsEmpty()) << "no record: no texture";
    EXPECT_EQ(tint, qCColor(1.0f, 1.0f, 1.0f, 1.0f));

    auto* inherited = new qCIconMetaItemUserDataBase;
    inherited->SetIconPath("Editor\\Icon\\object.png"_qs);
    base->AddUserData(inherited);
    dummy.GetEditorIcon(texture, tint);
    EXPECT_STREQ(texture.GetFolder().CStr(), "Editor");
    EXPECT_STREQ(texture.GetName().CStr(), "Icon\\object.png");
    auto* own = new qCIconMetaItemUserDataBase;
    own->SetIconPath("Editor\\Icon\\dummy.png"_qs);
    meta->AddUserData(own);
    dummy.GetEditorIcon(texture, tint);
    EXPECT_STREQ(texture.GetName().CStr(), "Icon\\dummy.png");
    EXPECT_TRUE(meta->RemoveUserData(MetaUserData_Icon));
    EXPECT_TRUE(base->RemoveUserData(MetaUserData_Icon));
}
