// A level holding the components, bone records and transform-applying objects reads back what was
// written, in text and binary; a disabled case writes the same level as fuzz seeds.
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/GoCptDetect.h"
#include "game_objects/GoCptFollowPath.h"
#include "game_objects/GoStateStaticMesh.h"
#include "game_objects/LocalTransformGo.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "kernel/serialize/Serializer.h"
#include "render/MeshShapeSettings.h"

#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// The order of the additions is part of the contract: ExpectSameContent looks objects up by index,
// with carrier and attach as game objects 0 and 1, and follow, detect and state as owned objects 0
// to 2. A new object or a changed value here needs the matching change there. The seed-writing
// case uses the same level, so its seeds change too.
void FillLevel(qCGameLevel& level)
{
    auto* carrier = new qCLocalTransformGo;
    carrier->SetName("carrier"_qs);
    carrier->m_pLocalTransformedGo.SetPath("level:crate"_qs);
    carrier->m_v3InitLocalTranslation = qCVec3(1.0f, 2.0f, 3.0f);
    carrier->m_bActiveOnStart = true;
    level.AddGameObject(carrier);

    auto* attach = new qCBoneAttachGo;
    attach->SetName("attach"_qs);
    attach->m_oBoneAttach.m_pTarget.SetPath("level:hero"_qs);
    attach->m_oBoneAttach.m_sBoneName = "hand"_qs;
    attach->m_oBoneAttach.m_pAttached.SetPath("level:crate"_qs);
    attach->m_oBoneAttach.m_bFollowY = false;
    attach->m_oBoneAttach.m_v3WorldOffsetPosition = qCVec3(0.0f, 0.5f, 0.0f);
    attach->m_bSyncVisibility = true;
    level.AddGameObject(attach);

    auto* follow = new qCGoCptFollowPath;
    follow->SetSpeed(4.0f);
    follow->m_oPath.AddPoint(qCVec3(0.0f, 0.0f, 2.0f));
    follow->m_oPath.UpdateLength();
    level.AddOwnedObject(follow);
    auto* detect = new qCGoCptDetect;
    detect->m_pTarget.SetPath("level:hero"_qs);
    detect->m_oExtent = qCExtentUnion::MakeCylinder(1.0f, 2.0f);
    level.AddOwnedObject(detect);
    auto* state = new qCGoStateStaticMesh;
    state->m_bSaveRuntimePosition = true;
    state->m_v3RuntimePosition = qCVec3(4.0f, 5.0f, 6.0f);
    level.AddOwnedObject(state);
}

// The process id in the name keeps test processes running at the same time from overwriting each
// other's files. With TMPDIR unset and process id 42, "components.level.ot" becomes
// "/tmp/42_components.level.ot". Two calls with the same name in one process give the same path.
std::string TempPath(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/" + std::to_string(getpid()) + "_" + name;
}

class ComponentLevels : public ::testing::Test
{
protected:
    // Runs once before the first case of the suite, so the meta classes are up before any level is
    // written or read.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, and the
// calling test carries on with its next statement. The casts are checked for null before use, so
// an object read back as the wrong class ends the helper instead of crashing it.
void ExpectSameContent(qCGameLevel& back)
{
    ASSERT_EQ(back.GetGameObjects().GetCount(), 2u);
    auto* carrier = dynamic_cast<qCLocalTransformGo*>(back.GetGameObjects()[0]);
    auto* attach = dynamic_cast<qCBoneAttachGo*>(back.GetGameObjects()[1]);
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(attach, nullptr);
    EXPECT_STREQ(carrier->m_pLocalTransformedGo.GetPath().CStr(), "level:crate");
    // FillLevel sets the initial translation, while this reads the getter, so the value has to
    // reach the getter through loading alone, without the game being started.
    EXPECT_EQ(carrier->GetLocalTranslation(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_STREQ(attach->m_oBoneAttach.m_sBoneName.CStr(), "hand");
    EXPECT_FALSE(attach->m_oBoneAttach.m_bFollowY);
    EXPECT_TRUE(attach->m_bSyncVisibility);
    // The owner is not something FillLevel sets. It must be the newly read object, and the cast to
    // the owner interface makes both sides the same pointer type before they are compared.
    EXPECT_EQ(attach->m_oBoneAttach.m_pTarget.GetOwner(), static_cast<qIGoPtrOwner*>(attach));
    ASSERT_EQ(back.GetOwnedObjects().GetCount(), 3u);
    auto* follow = dynamic_cast<qCGoCptFollowPath*>(back.GetOwnedObjects()[0]);
    auto* detect = dynamic_cast<qCGoCptDetect*>(back.GetOwnedObjects()[1]);
    auto* state = dynamic_cast<qCGoStateStaticMesh*>(back.GetOwnedObjects()[2]);
    ASSERT_TRUE(follow && detect && state);
    // Exact float comparison works for the text form too, since the values chosen, such as 4.0,
    // have short decimal forms and are exact in binary.
    EXPECT_EQ(follow->GetSpeed(), 4.0f);
    // FillLevel calls AddPoint once, yet four points are expected, so the count takes in more than
    // the one point given there.
    EXPECT_EQ(follow->m_oPath.GetPointCount(), 4u);
    EXPECT_STREQ(detect->m_pTarget.GetPath().CStr(), "level:hero");
    EXPECT_TRUE(state->m_bSaveRuntimePosition);
    EXPECT_EQ(state->m_v3RuntimePosition, qCVec3(4.0f, 5.0f, 6.0f));
}

TEST_F(ComponentLevels, TextAndBinaryLevelsReadBack)
{
    qCGameLevel level;
    FillLevel(level);
    const std::string text = TempPath("components.level.ot");
    const std::string binary = TempPath("components.level.ob");
    ASSERT_TRUE(WriteLevelTextFile(&level, text.c_str(), false, nullptr, nullptr));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, binary.c_str(), false, nullptr, nullptr));
    // Both files are written from the one level before either is read, and each pass reads into a
    // fresh level, so nothing left from the text pass can hide a gap in the binary one.
    for (const std::string& path : {text, binary})
    {
        SCOPED_TRACE(path);
        qCGameLevel back;
        const bool read = path == text ? ReadLevelTextFile(&back, path.c_str(), nullptr, nullptr)
                                       : ReadLevelBinaryFile(&back, path.c_str(), nullptr, nullptr);
        ASSERT_TRUE(read);
        ExpectSameContent(back);
        std::remove(path.c_str());
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: LevelTextFuzz.ot,
// LevelBinaryFuzz.ob, GameLevelObjectFuzz.ot and GameLevelObjectFuzz.ob are written there.
TEST_F(ComponentLevels, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    // Must stay ahead of the std::string built from dir, because constructing a string from a null
    // pointer is undefined. The directory has to exist already: fopen creates files, not folders.
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    FillLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const std::string base = std::string(dir) + "/";
    // The first two seeds are whole level files, written with an identifier and links, where the
    // round-trip test passes null for both. The later two hold the level saved as a plain object,
    // with neither of them.
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + "LevelTextFuzz.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + "LevelBinaryFuzz.ob").c_str(), false, &identifier, &links));
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&level, text));
    FILE* f = std::fopen((base + "GameLevelObjectFuzz.ot").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Writes exactly GetLength characters, so no terminating zero ends up in the seed, and the
    // "wb" mode keeps line ends as they are on every platform.
    std::fwrite(text.CStr(), 1, text.GetLength(), f);
    std::fclose(f);
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&level, bytes));
    f = std::fopen((base + "GameLevelObjectFuzz.ob").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.GetData(), 1, bytes.GetCount(), f);
    std::fclose(f);
}

// A bone-attach object whose record is written in the layout of an older record version (1 or 2:
// the legacy position-only flag, then the bone-space position, then from 2 its rotation).
class COldBoneAttachGo : public qCBoneAttachGo
{
public:
    explicit COldBoneAttachGo(u32 version) : m_uVersion(version) {}
    // Calls the serializer of qIImmaterialGo directly, stepping over qCBoneAttachGo's own, which
    // would write the current layout. The order of the chain is the file layout, and the first
    // failure stops it. The old flag is the inverse of m_bFollowRotation, so false is written as
    // true. It goes through a local that is never copied back, which makes this override fit for
    // writing only. For version 1 the test m_uVersion < 2 is already true, so the rotation is
    // skipped.
    bool Serialize(qISerializer& s) override
    {
        qCGoBoneAttach& r = m_oBoneAttach;
        bool positionOnly = !r.m_bFollowRotation;
        return qIImmaterialGo::Serialize(s) && s.SerializeUInt(m_uVersion, "Version") && r.m_pTarget.Serialize(s) &&
               s.SerializeString(r.m_sBoneName, "m_sBoneName") && r.m_pAttached.Serialize(s) &&
               s.SerializeBool(positionOnly, "m_bPositionOnly") && SerializeVec3Floats(s, r.m_v3BoneOffsetPosition) &&
               (m_uVersion < 2 || SerializeQuaternionFloats(s, r.m_qBoneOffsetRotation)) &&
               s.SerializeBool(m_bAttachedOnStart, "m_bAttachedOnStart") &&
               s.SerializeBool(m_bSyncVisibility, "m_bSyncVisibility");
    }
    u32 m_uVersion;
};

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Logic_BoneAttachRecord_<version> (a bone-attach object whose record has the layout
// of version 1 or 2, read back with its offsets) and Render_MeshShapeSettings_1_0 (a level owning
// the three mesh-shape settings records).
TEST_F(ComponentLevels, DISABLED_WriteOlderRecordAndMeshSettingsFuzzSeeds)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // Version 1 covers a record without a rotation, version 2 one with it.
    for (u32 version : {1u, 2u})
    {
        qCGameLevel level;
        auto* attach = new COldBoneAttachGo(version);
        attach->SetName("attach"_qs);
        attach->m_oBoneAttach.m_pTarget.SetPath("level:hero"_qs);
        attach->m_oBoneAttach.m_sBoneName = "hand"_qs;
        attach->m_oBoneAttach.m_pAttached.SetPath("level:crate"_qs);
        attach->m_oBoneAttach.m_bFollowRotation = false;
        attach->m_oBoneAttach.m_v3BoneOffsetPosition = qCVec3(1.0f, 2.0f, 3.0f);
        // A quarter turn about Z. Its w of 0.70710677 differs from the identity's 1, which lets
        // the check below tell a rotation that was read from one that was absent.
        attach->m_oBoneAttach.m_qBoneOffsetRotation = qCQuaternion(0.0f, 0.0f, 0.70710677f, 0.70710677f);
        level.AddGameObject(attach);
        const std::string name = "Logic_BoneAttachRecord_" + std::to_string(version);
        // The class named here is qCBoneAttachGo, not the writing subclass, so the seed is read
        // back by the real class and its handling of old records. The minor version passed is that
        // class's current one; only the record inside is old.
        WriteLevelSeeds(dir, name, level, qCBoneAttachGo::GetStaticMetaClass(),
                        qCBoneAttachGo::GetStaticMetaClass()->GetClassVersion().m_u16Minor);
        qCGameLevel read;
        // Only the text seed is read back, from the LevelTextFuzz folder under the seed directory.
        // The path must match where WriteLevelSeeds puts it.
        ASSERT_TRUE(ReadLevelTextFile(&read, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), nullptr, nullptr));
        const auto* back = dynamic_cast<const qCBoneAttachGo*>(read.FindGo("attach"_qs));
        ASSERT_NE(back, nullptr) << name;
        EXPECT_FALSE(back->m_oBoneAttach.m_bFollowRotation) << name;
        EXPECT_EQ(back->m_oBoneAttach.m_v3BoneOffsetPosition, qCVec3(1.0f, 2.0f, 3.0f)) << name;
        // Version 1 holds no rotation, so w stays at the identity's 1; version 2 must bring back
        // the 0.70710677 set above.
        EXPECT_EQ(back->m_oBoneAttach.m_qBoneOffsetRotation.m_fW, version >= 2 ? 0.70710677f : 1.0f) << name;
    }
    qCGameLevel level;
    // Only a few fields of each record are given values and the rest keep what their constructors
    // set. Unlike the bone records, this level is not read back here.
    auto* arc = new qCArcMeshWithBorderSettings;
    arc->m_fArcVLength = 0.5f;
    arc->m_uCircleDivCount = 12;
    arc->m_Color = qCColor(1.0f, 0.5f, 0.25f, 1.0f);
    level.AddOwnedObject(arc);
    auto* circle = new qCFlatCircleMeshSettings;
    circle->m_uMatCycleCount = 3;
    circle->m_ColorExt = qCColor(0.0f, 0.0f, 1.0f, 0.5f);
    level.AddOwnedObject(circle);
    auto* strip = new qCWidthColorMeshSettings;
    strip->m_fWidth = 0.25f;
    level.AddOwnedObject(strip);
    WriteLevelSeeds(dir, "Render_MeshShapeSettings_1_0", level, qCFlatCircleMeshSettings::GetStaticMetaClass(), 0);
}
} // namespace
