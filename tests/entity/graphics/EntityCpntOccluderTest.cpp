// The entity occluder keeps its record's shape, local and world boxes in step with its values and
// its node, joins the scene's list only while active, and reads older data with their defaults.
#include "entity/graphics/EntityCpntOccluder.h"

#include "entity/EntityTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_framework/OcclusionSceneContext.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Id under which the fixture declares the global radius. A test binds a setting to it and later
// changes the value through the same id, so both sides have to use this constant.
constexpr i32 kRadiusValue = 0x5400;

// The entity is the last member, so it is destroyed first, while the scene, host and settings it
// was built with still exist. Keep that order when adding members.
class EntityOccluderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The radius is declared with 2.0 before a test can bind a setting to it, so an occluder
        // spawned later finds a value behind the id.
        m_pGlobals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
        m_pGlobals->DeclareValue(kRadiusValue, qCEntityValueUnion(2.0f), "Radius"_qs, ""_qs);
        m_oSettings.m_oName.SetNameString(qCTString<qChar>("Wall"));
    }
    // Builds an entity around the fixture's one settings object and enters it into the scene.
    // Tests change m_oSettings first and then call this. The returned pointer belongs to m_pEntity
    // and dies with it, so it must not be used after m_pEntity.reset().
    qCEntityCpntOccluder* Spawn(const qCVec3& at)
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        // The position is in place before Build and EnterScene, so an occluder that is active from
        // the start already has its world box in the right spot.
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->Build(settings);
        // The component is looked up by the address of the settings it was built from. The cast
        // relies on that object being occluder settings.
        auto* occluder = static_cast<qCEntityCpntOccluder*>(m_pEntity->FindCpntBySettings(&m_oSettings));
        m_pEntity->EnterScene();
        return occluder;
    }

    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCGlobalEntityValueSceneContext* m_pGlobals = nullptr;
    qCEntityCpntOccluderSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(EntityOccluderTest, ShapesGiveTheirBoxesAndFollowTheEntity)
{
    // The context has to exist before the occluder activates; without one, activation registers
    // nothing.
    auto* context = m_oScene.CreateContext<qCOcclusionSceneContext>();
    qSRenderOccluderList& list = context->GetOccluderList();
    // Defaults: a quad from (-1, -1, -0.01) to (1, 1, 0.01), outside the list until active.
    qCEntityCpntOccluder* occluder = Spawn(qCVec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(occluder->GetSceneContext(), context) << "found through the entity's scene";
    EXPECT_FALSE(occluder->IsActive());
    EXPECT_EQ(list.m_uCount, 0u);
    occluder->Activate();
    ASSERT_TRUE(occluder->IsInList());
    EXPECT_EQ(list.m_pFirst, &occluder->GetShape());
    EXPECT_EQ(occluder->GetLocalBox(), qCBox3(-1.0f, -1.0f, -0.01f, 1.0f, 1.0f, 0.01f));
    // World box is local box plus position: the entity stands at x = 5 and the local minimum is
    // -1, which gives 4.
    EXPECT_EQ(occluder->GetShape().m_oWorldBox.m_v3Min.m_fX, 4.0f);
    // The window's default is already in the record although the shape is a plain quad.
    EXPECT_EQ(occluder->GetShape().m_fWindowLeft, -0.5f);

    // The entity moves: the matrix and world box follow.
    m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 3.0f), "test");
    EXPECT_EQ(occluder->GetShape().m_mTransform.GetTranslation(), qCVec3(0.0f, 0.0f, 3.0f));
    // 3 for the new position plus the half thickness of 0.01. The sum is rounded, hence the
    // tolerant comparison.
    EXPECT_FLOAT_EQ(occluder->GetShape().m_oWorldBox.m_v3Max.m_fZ, 3.01f);

    occluder->Deactivate();
    EXPECT_EQ(list.m_uCount, 0u);
    EXPECT_FALSE(occluder->IsInList());
    // Deactivating again leaves the list untouched.
    occluder->Deactivate();
    EXPECT_EQ(list.m_uCount, 0u);
    // The first entity goes before the shared settings are changed for the second one, and the
    // context stays. The count of 1 further down therefore stands for the new occluder alone.
    m_pEntity.reset();

    // A cylinder of radius 2 (a global value), top 3 and bottom 0; a new radius recomputes at once.
    m_oSettings.m_eShape = RenderOccluderShape_Cylinder;
    // From here the radius comes from the declared global value of 2 and not from the setting's
    // own default.
    m_oSettings.m_oCylinderRadius.SetGlobalSource(kRadiusValue);
    m_oSettings.m_oCylinderTop.m_oDefault.SetFloat(3.0f);
    m_oSettings.m_oCylinderBottom.m_oDefault.SetFloat(0.0f);
    m_oSettings.m_bInitiallyActive = true;
    occluder = Spawn(qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(occluder->IsActive());
    EXPECT_TRUE(occluder->IsInList());
    EXPECT_EQ(list.m_uCount, 1u);
    // The axis of the cylinder is y: x and z span minus to plus the radius, -2 to 2, while y runs
    // from the bottom 0 to the top 3.
    EXPECT_EQ(occluder->GetLocalBox(), qCBox3(-2.0f, 0.0f, -2.0f, 2.0f, 3.0f, 2.0f));
    // Nothing is called on the entity between this change and the check, so the occluder has to
    // react to the value changing by itself: the box's x maximum drops from 2 to 0.5.
    m_pGlobals->SetValue(kRadiusValue, qCEntityValueUnion(0.5f));
    EXPECT_EQ(occluder->GetLocalBox().m_v3Max.m_fX, 0.5f);
}

TEST_F(EntityOccluderTest, SettingsReadBackAndOlderDataDeriveTheirValues)
{
    m_oSettings.m_eShape = RenderOccluderShape_QuadWithWindow;
    // The top of 2.5 and cylinder top of 4 are used again below, where the older layout has to
    // turn them into bottoms of -2.5 and -4.
    m_oSettings.m_oTop.m_oDefault.SetFloat(2.5f);
    m_oSettings.m_oCylinderTop.m_oDefault.SetFloat(4.0f);
    m_oSettings.m_oWindowLeft.m_oDefault.SetFloat(-0.2f);
    // Kept for the whole test: the last part damages one of these records and reads them again.
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&m_oSettings, "Root"));
    {
        qCEntityCpntOccluderSettings read;
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_eShape, u32(RenderOccluderShape_QuadWithWindow));
        EXPECT_EQ(read.m_oWindowLeft.m_oDefault.GetFloat(), -0.2f);
    }

    // Version 1.0: no bottoms (the negated tops) and no window (the defaults).
    qCEntityCpntOccluderSettings older;
    CRecords old;
    {
        CRecordingSaver writer(old);
        // The record that opens the root object is added by hand, because the fields below are
        // written directly and not through SerializeRoot.
        old.emplace_back().m_cKind = 'N';
        // The qualified call writes just the base class's part, so the occluder's current layout
        // does not get into the old data.
        ASSERT_TRUE(older.qCEntityCpnt3dNodeSettings::Serialize(writer));
        bool flag = true;
        i32 shape = 0;
        ASSERT_TRUE(writer.SerializeBool(flag, "") && writer.SerializeInt(shape, ""));
        ASSERT_TRUE(writer.SerializeObject(m_oSettings.m_oHalfWidth, "") && writer.SerializeObject(m_oSettings.m_oTop, ""));
        ASSERT_TRUE(writer.SerializeObject(m_oSettings.m_oCylinderRadius, "") &&
                    writer.SerializeObject(m_oSettings.m_oCylinderTop, ""));
        ASSERT_TRUE(writer.SerializeObject(m_oSettings.m_oFirstSwitch, "") &&
                    writer.SerializeObject(m_oSettings.m_oSecondSwitch, ""));
    }
    CRecordingLoader loader(old);
    // Marks the records as version 1.0, which makes the read derive the bottoms and keep the
    // window's defaults instead of expecting values that were never written.
    loader.m_FileVersions[qCEntityCpntOccluderSettings::kTypeId] = {1, 0};
    ASSERT_TRUE(loader.SerializeRoot(&older, "Root"));
    EXPECT_EQ(older.m_oBottom.m_oDefault.GetFloat(), -2.5f);
    EXPECT_EQ(older.m_oCylinderBottom.m_oDefault.GetFloat(), -4.0f);
    // -0.5 is the default; m_oSettings holds -0.2, so a value leaking in from there would show.
    EXPECT_EQ(older.m_oWindowLeft.m_oDefault.GetFloat(), -0.5f);

    // A shape past "Plane with window" fails the read.
    u32 shapes = 0;
    for (CRecord& record : records)
        if (record.m_cKind == 'I' && record.m_iValue == RenderOccluderShape_QuadWithWindow)
        {
            record.m_iValue = 4;
            ++shapes;
        }
    // Exactly one record may have been changed. Otherwise the refusal below could come from some
    // other integer that happened to have the same value.
    ASSERT_EQ(shapes, 1u);
    qCEntityCpntOccluderSettings refused;
    CRecordingLoader refusing(records);
    EXPECT_FALSE(refusing.SerializeRoot(&refused, "Root"));
}

// Without an occlusion context the occluder activates and registers nothing; a context that goes
// first (a scene torn down) lets the record go, and the occluder's own end then touches nothing.
TEST_F(EntityOccluderTest, TheSceneContextIsOptionalAndMayGoFirst)
{
    m_oSettings.m_bInitiallyActive = true;
    qCEntityCpntOccluder* occluder = Spawn(qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(occluder->IsActive());
    EXPECT_EQ(occluder->GetSceneContext(), nullptr);
    EXPECT_FALSE(occluder->IsInList());
    // The entity goes before the context is created, so the next occluder has to find the context
    // on its own spawn.
    m_pEntity.reset();

    auto* context = m_oScene.CreateContext<qCOcclusionSceneContext>();
    occluder = Spawn(qCVec3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(context->GetOccluderList().m_pFirst, &occluder->GetShape());
    // Removing the context only takes it out of the scene; the test then deletes it itself. The
    // occluder is still linked at that moment, so the context's end must clear the record's list
    // pointer.
    m_oScene.RemoveContext(context);
    delete context;
    EXPECT_EQ(occluder->GetShape().m_pList, nullptr);
    occluder->Deactivate();
    EXPECT_FALSE(occluder->IsInList());
    // Activating again looks in the scene anew and finds no context, so the occluder becomes
    // active without touching the deleted list.
    occluder->Activate();
    EXPECT_EQ(occluder->GetSceneContext(), nullptr) << "the scene no longer has one";
    EXPECT_FALSE(occluder->IsInList());
    m_pEntity.reset();
}

TEST_F(EntityOccluderTest, DrawsWhenTheViewAsksOrTheOccludersFlagIsOn)
{
    m_oScene.CreateContext<qCOcclusionSceneContext>();
    m_oSettings.m_bInitiallyActive = true;
    qCEntityCpntOccluder* occluder = Spawn(qCVec3(5.0f, 0.0f, 0.0f));
    qSEntityDebugDrawParams asked;
    // This is the view flag the occluder answers to; the untouched parameters in the second case
    // draw nothing.
    asked.m_abViewFlags[1] = true;
    // One way of asking for the drawing and its result. A request from the view draws without a
    // depth test, the occluder's own flag draws with one, and null parameters are a valid input.
    struct SCase
    {
        bool m_bFlag;
        const qSEntityDebugDrawParams* m_pParams;
        bool m_bDrawn, m_bThroughTheScene;
    };
    const qSEntityDebugDrawParams none;
    for (const SCase& c : {SCase{false, nullptr, false, false}, SCase{false, &none, false, false},
                           SCase{false, &asked, true, true}, SCase{true, nullptr, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.m_bFlag << " " << (c.m_pParams == &asked));
        CDebugDrawFlagScope flag(qCOcclusionSceneContext::kDebugDrawFlag, c.m_bFlag);
        CImRecorder recorder;
        occluder->DebugDraw(&recorder, c.m_pParams);
        // A drawing gives two boxes, of which the second is the shape's own. The assertion also
        // guards the indexing below.
        ASSERT_EQ(recorder.m_vBoxes.size(), c.m_bDrawn ? 2u : 0u);
        if (!c.m_bDrawn)
            continue;
        // The shape's own box in the node's frame.
        EXPECT_EQ(recorder.m_vBoxes[1].m_oBox.m_v3Max, qCVec3(1.0f, 1.0f, 0.01f));
        EXPECT_EQ(recorder.m_vBoxes[1].m_oParams.m_m4Transform.GetTranslation(), qCVec3(5.0f, 0.0f, 0.0f));
        EXPECT_EQ(recorder.m_vBoxes[1].m_oParams.m_bDepthTest, !c.m_bThroughTheScene);
    }
    m_pEntity.reset();
}
} // namespace
