// The VFX game objects: the settings object spawns instances while in a scene and destroys them
// when it leaves; the instance plays its settings object's effect at its own place, is driven by
// its script methods and named events, and reads its older layouts.
#include "effects/scheduled/VFxSettingsGo.h"

#include "effects/framework/VisualEffectCameraShake.h"
#include "effects/framework/VisualEffectSound.h"

#include "game_framework/EventTrack.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/StickTimeBloc.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Keeps a record instead of showing anything: Start adds to a counter and Stop appends its
// immediate flag, so a test can read how often and in which order the effect called it.
class CGoRuntime : public qIVisualEffect
{
    Q_META_CLASS(CGoRuntime, 0x7E5C4B01u)

public:
    void Start(const qSTime&) override { ++m_uStarts; }
    void Stop(bool immediate) override { m_vStops.push_back(immediate); }
    bool IsAlive() const override { return m_bAlive; }
    u32 m_uStarts = 0;
    std::vector<bool> m_vStops;
    // False unless a test sets it, so this runtime never claims to be still running after a stop.
    bool m_bAlive = false;
};

// The effect entry the fixture plays. It names CGoRuntime as its runtime class, which is what lets
// a test cast the effect's runtime to CGoRuntime and read its record.
class CGoSetting : public qIVisualEffectSetting
{
    Q_META_CLASS(CGoSetting, 0x7E5C4B02u)

public:
    qIMetaClass* GetRuntimeMetaClass() const override { return CGoRuntime::GetStaticMetaClass(); }
    void DebugDraw(const qCMatrix4&, qCImRenderer&, const qSGoDebugDrawParams& params) override
    {
        // Both lists grow by one element per call, so the same index in m_vDrawn and m_vColours
        // belongs to the same draw.
        m_vDrawn.push_back(EffectDebugOptions(params));
        m_vColours.push_back(params.m_uColor);
    }
    void ComputeBounds(const qCMatrix4& transform, qCOBox3& out) const override
    {
        // The transform is passed through unchanged and the box is a fixed cube around the origin,
        // so a caller's result shows both the place it handed in and that this entry supplied the
        // size.
        out.m_m4Transform = transform;
        out.m_b3Box = qCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
    }
    std::vector<u32> m_vDrawn;
    std::vector<u32> m_vColours;
};
} // namespace

Q_META_CLASS_REGISTER(CGoRuntime, qIVisualEffect, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CGoSetting, qIVisualEffectSetting, MetaClassOption_NoCopy, nullptr)

namespace
{
// Gives each test a scene with one level holding a settings object named "Fx", which has one entry
// "Glow" and a two-second timeline that plays it. Instances find it by the path "level:Fx".
class VFxGoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // The level comes from the scene's own level set, so an object added to it enters the
        // scene at once, without a separate load.
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_pSettings = new qCVFxSettingsGo;
        m_pSettings->SetName("Fx"_qs);
        qCScheduledVfxSettings& settings = m_pSettings->GetSettings();
        auto* entry = new CGoSetting;
        m_pEntry = entry;
        // The control bloc below refers to the entry by this name, so both strings have to stay
        // the same for the bloc to start the entry's runtime.
        entry->m_sName = "Glow"_qs;
        settings.m_oSetting.AddSettings(entry);
        auto* control = new qCVfxControlCineBloc;
        control->m_sVfxName = "Glow"_qs;
        control->SetDuration(2.0f);
        settings.m_oCine.AddBloc(control);
        // The timeline is as long as its one control bloc, so the entry is covered from start to
        // end.
        settings.m_oCine.m_fDuration = 2.0f;
        // Added last, when entry and timeline are complete. A test that removes this object from
        // the level has to delete it itself.
        m_pLevel->m_oLevel.AddGameObject(m_pSettings);
    }
    // Path, play flag and position are set before the object joins the level, because joining
    // already attaches the effect and places the node. The level holds the result until a test
    // removes it; after that the test deletes it.
    qCVFxGo* Instance(const char* path, bool playOnStart)
    {
        auto* instance = new qCVFxGo;
        instance->m_pSettings.SetPath(qCTStringRef<qChar>(path));
        instance->m_bPlayOnStart = playOnStart;
        instance->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
        m_pLevel->m_oLevel.AddGameObject(instance);
        return instance;
    }
    // Moves the clock on by dt seconds and then runs the scene graph's local steps with it, which
    // is how a playing effect gets its time here. Without calls to it the timeline stands still.
    void Frame(f32 dt)
    {
        m_oTime.Advance(dt);
        m_oScene.GetSceneGraph().GetLocalSteps().Update(m_oTime);
    }

    qCGameScene m_oScene;
    qCLevelRecord* m_pLevel = nullptr;
    qCVFxSettingsGo* m_pSettings = nullptr;
    CGoSetting* m_pEntry = nullptr;
    qSTime m_oTime;
};

TEST_F(VFxGoTest, ClassesMembersAndLabels)
{
    // The braces hold the class name, id, parent class, version as major and minor, and label.
    ExpectRegisteredClass(qCVFxSettingsGo::GetStaticMetaClass(),
                          {"qCVFxSettingsGo", 0x00529929u, "qCPosRotGo", {1, 2}, "VFX Settings"});
    const auto* meta = static_cast<const qCMetaClass*>(qCVFxGo::GetStaticMetaClass());
    ExpectRegisteredClass(meta, {"qCVFxGo", 0x0052992Au, "qCPosRotGo", {1, 3}, "VFX Instance"});
    EXPECT_TRUE(meta->HasFlags(MetaItem_Trait2));
    // The lookup is asserted first since the next line goes through the pointer.
    ASSERT_NE(meta->FindMemberById(0x0E41DB2Fu, false), nullptr);
    EXPECT_STREQ(meta->FindMemberById(0x0E41DB2Fu, false)->GetLabel().CStr(), "Settings");
    ASSERT_NE(meta->FindMemberById(0x0E41DB30u, false), nullptr);
    EXPECT_STREQ(meta->FindMemberById(0x0E41DB30u, false)->GetLabel().CStr(), "Play on start");
    for (const u32 id : {0x02A8BE2Eu, 0x02A8BE2Fu, 0x07023A6Cu})
        EXPECT_NE(meta->FindMemberById(id, false), nullptr) << id;

    struct SLabel
    {
        const char* m_pPath;
        const char* m_pLabel;
    };
    // A path that names an object gives "VFXi-" and the path. "level:" has the prefix but no
    // object name, so like the empty path it falls back to the object's own name, "Spot".
    for (const SLabel& c : {SLabel{"level:Fx", "VFXi-level:Fx"}, SLabel{"level:", "Spot"}, SLabel{"", "Spot"}})
    {
        qCVFxGo instance;
        instance.SetName("Spot"_qs);
        instance.m_pSettings.SetPath(qCTStringRef<qChar>(c.m_pPath));
        qCTString<qChar> label;
        instance.GetClassLabel(label);
        EXPECT_STREQ(label.CStr(), c.m_pLabel) << c.m_pPath;
    }
    qCVFxSettingsGo fresh;
    // Samples of an identity matrix: first and last diagonal elements are one, an element beside
    // the diagonal is zero.
    EXPECT_EQ(fresh.m_afMatrix[0], 1.0f);
    EXPECT_EQ(fresh.m_afMatrix[1], 0.0f);
    EXPECT_EQ(fresh.m_afMatrix[15], 1.0f);
}

// Game start applies the settings and plays; the node follows SetPosition, SetWorldPosition
// moves only the node until the next start; the script methods stop gently or at once.
TEST_F(VFxGoTest, TheInstancePlaysAtItsPlace)
{
    qCVFxGo* instance = Instance("level:Fx", true);
    // Attaching and placing the node happen on joining the level, before the game starts.
    EXPECT_EQ(instance->GetNode().GetParent(), &m_oScene.GetSceneGraph().GetRoot());
    EXPECT_EQ(instance->GetNode().GetTranslation(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(instance->GetEffect().IsAttached());
    instance->OnGameStart();
    // This reference is used until after the removal from the level, which works because the
    // instance itself is deleted only at the end.
    qCScheduledVfx& effect = instance->GetEffect();
    ASSERT_TRUE(effect.IsPlaying());
    ASSERT_EQ(effect.GetRuntimes().GetCount(), 1u);
    // The same pointer is read again after a stop and a restart, so the test also relies on
    // Sc_Start reusing the runtime rather than making a new one.
    auto* runtime = static_cast<CGoRuntime*>(effect.GetRuntimes().GetRuntime(0));
    EXPECT_EQ(runtime->m_uStarts, 1u);

    instance->SetPosition(qCVec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(instance->GetNode().GetTranslation(), qCVec3(4.0f, 0.0f, 0.0f));
    instance->SetWorldPosition(qCVec3(9.0f, 0.0f, 0.0f));
    EXPECT_EQ(instance->GetWorldPosition(), qCVec3(9.0f, 0.0f, 0.0f));
    // The two positions differ now: the node stands at 9 while the object still stores 4. The
    // restart below brings the node back to 4.
    EXPECT_EQ(instance->GetPosition(), qCVec3(4.0f, 0.0f, 0.0f));

    // The control bloc lets its runtime end, then the runtimes are told (not immediately).
    instance->Sc_Stop();
    EXPECT_EQ(runtime->m_vStops, (std::vector<bool>{false, false}));
    instance->Sc_Start();
    instance->Sc_StopImmediate();
    // Only the last entry is compared, since the restart and the control bloc may add others
    // before it.
    EXPECT_EQ(runtime->m_vStops.back(), true);
    instance->OnGameStop();
    instance->OnGameStart();
    EXPECT_EQ(instance->GetNode().GetTranslation(), qCVec3(4.0f, 0.0f, 0.0f));

    // The one entry's own box, at the instance's place.
    qCOBox3 box;
    instance->GetDebugBox(box);
    EXPECT_EQ(box.m_m4Transform.GetTranslation(), qCVec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(1.0f, 1.0f, 1.0f));

    // Leaving the level undoes everything joining did: the effect detaches and drops its runtimes,
    // the node loses its parent and no local step stays registered. The runtime pointer is not
    // used from here on.
    m_pLevel->m_oLevel.RemoveGameObject(instance);
    EXPECT_FALSE(effect.IsAttached());
    EXPECT_EQ(effect.GetRuntimes().GetCount(), 0u);
    EXPECT_EQ(instance->GetNode().GetParent(), nullptr);
    EXPECT_EQ(m_oScene.GetSceneGraph().GetLocalSteps().GetStepCount(), 0u);
    delete instance;
}

// Each entry draws its own shapes with the caller's parameters as they are, with or without a
// request: keeping them out of play pictures is the caller's part.
TEST_F(VFxGoTest, TheEffectsShapesDrawWithTheCallersParameters)
{
    qCVFxGo* instance = Instance("level:Fx", false);
    qCImRenderer renderer;
    instance->DebugDraw(&renderer, qSGoDebugDrawParams());
    // Default parameters carry no request and give the option value 0, yet the entry is still
    // drawn once.
    EXPECT_EQ(m_pEntry->m_vDrawn, std::vector<u32>{0u});
    for (u32 request = 0; request < 3; ++request)
    {
        // Fresh parameters on each turn keep one request set at a time. Request i arrives as bit
        // i, so 0, 1 and 2 give 1, 2 and 4.
        qSGoDebugDrawParams asked;
        asked.m_abRequests[request] = true;
        asked.m_uColor = 0xFF102030u;
        instance->DebugDraw(&renderer, asked);
    }
    EXPECT_EQ(m_pEntry->m_vDrawn, (std::vector<u32>{0u, 1u, 2u, 4u}));
    ASSERT_EQ(m_pEntry->m_vColours.size(), 4u);
    // Starts at 1 because the first draw used the default colour.
    for (u32 i = 1; i < 4; ++i)
        EXPECT_EQ(m_pEntry->m_vColours[i], 0xFF102030u);
    // Without a renderer the call returns without reaching the entry, so the count stays at four.
    instance->DebugDraw(nullptr, qSGoDebugDrawParams());
    EXPECT_EQ(m_pEntry->m_vDrawn.size(), 4u);
}

TEST_F(VFxGoTest, WithoutSettingsNothingPlaysAndNamedEventsReachTheTimeline)
{
    // The path is well formed but no object in the level has that name. Starting is then harmless:
    // no runtime is made and the debug box stays empty.
    qCVFxGo* lost = Instance("level:Nothing", true);
    lost->OnGameStart();
    EXPECT_EQ(lost->GetEffect().GetRuntimes().GetCount(), 0u);
    qCOBox3 box;
    lost->GetDebugBox(box);
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(0.0f, 0.0f, 0.0f));

    auto* stick = new qCStickTimeBloc;
    stick->m_sBlocName = "go"_qs;
    // The bloc sits inside the two-second timeline, at 0.5, so playback reaches it well before the
    // end.
    stick->m_fStartTime = 0.5f;
    m_pSettings->GetSettings().m_oCine.AddBloc(stick);
    qCVFxGo* instance = Instance("level:Fx", true);
    instance->OnGameStart();
    // Ten frames of 0.5 are 5 seconds, more than the 2 the timeline lasts. The effect still plays
    // only because the stick bloc holds the time at its place.
    for (int i = 0; i < 10; ++i)
        Frame(0.5f);
    EXPECT_TRUE(instance->GetEffect().IsPlaying());
    // The event's name equals the bloc's name, which releases the held time. The next 5 seconds
    // then cover the 1.5 that remain, and the effect ends.
    instance->OnNamedEvent(qCGameNamedEvent("go"_qs));
    for (int i = 0; i < 10; ++i)
        Frame(0.5f);
    EXPECT_FALSE(instance->GetEffect().IsPlaying());
}

TEST_F(VFxGoTest, LeavingTheSceneDestroysEverySpawnedInstance)
{
    const qCVec3 position(0.0f, 1.0f, 0.0f), scale(1.0f, 1.0f, 1.0f);
    const qCQuaternion rotation;
    qCScheduledVfxParam param(position, rotation, scale);
    ASSERT_TRUE(m_pSettings->IsReady());
    qCScheduledVfx* first = m_pSettings->Spawn(param);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetScene(), &m_oScene);
    m_pSettings->Spawn(param);
    EXPECT_EQ(m_pSettings->GetPool().GetEffectCount(), 2u);
    // Stops the effects but leaves them in the pool, which is why first can still be read on the
    // next line.
    m_pSettings->StopAllSpawned(false);
    EXPECT_FALSE(first->IsPlaying());
    // Another spawn after the stop means the removal below meets both stopped and playing effects.
    m_pSettings->Spawn(param);
    // Leaving the scene empties the pool, so first must not be read after this line.
    m_pLevel->m_oLevel.RemoveGameObject(m_pSettings);
    EXPECT_FALSE(m_pSettings->IsReady());
    EXPECT_EQ(m_pSettings->GetPool().GetEffectCount(), 0u);
    // Neither the spawned effects nor the settings object may leave a node under the root or a
    // step in the scene.
    EXPECT_TRUE(m_oScene.GetSceneGraph().GetRoot().GetChildren().IsEmpty());
    EXPECT_EQ(m_oScene.GetSceneGraph().GetLocalSteps().GetStepCount(), 0u);
    delete m_pSettings;
}

// Spawned and placed effects play for the object that holds the level (a prefab's object), none for
// a level of its own; never for the effect object itself.
TEST_F(VFxGoTest, EffectsPlayForTheObjectHoldingTheirLevel)
{
    const qCVec3 position(0.0f, 1.0f, 0.0f), scale(1.0f, 1.0f, 1.0f);
    const qCQuaternion rotation;
    qCScheduledVfxParam param(position, rotation, scale);
    qCScheduledVfx* alone = m_pSettings->Spawn(param);
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->GetCinematic().m_vOwners.IsEmpty());
    qCVFxGo* instance = Instance("level:Fx", false);
    EXPECT_TRUE(instance->GetEffect().GetCinematic().m_vOwners.IsEmpty());
    // The owner is taken when an object joins the level, so the instance is removed here and added
    // again once the holder is set.
    m_pLevel->m_oLevel.RemoveGameObject(instance);

    qCGameObject holder;
    m_pLevel->m_oLevel.SetHolder(&holder);
    // Removing and adding the settings object lets it join with the holder in place. The removal
    // also destroys the effect spawned above, so alone is not used again.
    m_pLevel->m_oLevel.RemoveGameObject(m_pSettings);
    m_pLevel->m_oLevel.AddGameObject(m_pSettings);
    qCScheduledVfx* held = m_pSettings->Spawn(param);
    ASSERT_NE(held, nullptr);
    // Exactly one owner: the holder is listed, and the settings object that spawned the effect is
    // not.
    ASSERT_EQ(held->GetCinematic().m_vOwners.GetCount(), 1u);
    EXPECT_EQ(held->GetCinematic().m_vOwners[0].m_pObject, &holder);
    m_pLevel->m_oLevel.AddGameObject(instance);
    ASSERT_EQ(instance->GetEffect().GetCinematic().m_vOwners.GetCount(), 1u);
    EXPECT_EQ(instance->GetEffect().GetCinematic().m_vOwners[0].m_pObject, &holder);
    m_pLevel->m_oLevel.RemoveGameObject(instance);
    delete instance;
    m_pLevel->m_oLevel.RemoveGameObject(m_pSettings);
    // The holder is a local and is destroyed before the fixture's scene, so the level has to let
    // go of it first.
    m_pLevel->m_oLevel.SetHolder(nullptr);
    delete m_pSettings;
}

// Older layouts: a 1.0 settings object has no position, a 1.1 one no matrix; an instance of 1.0
// has no play flag, one of 1.2 a dropped flag after it.
TEST_F(VFxGoTest, OlderLayoutsRead)
{
    qCVFxSettingsGo settings;
    settings.SetPosition(qCVec3(5.0f, 6.0f, 7.0f));
    // A value that differs from the identity default, so finding it in the fresh object proves
    // that it was read from the text.
    settings.m_afMatrix[3] = 2.0f;
    const std::string text = SaveAsText(settings);
    {
        qCVFxSettingsGo back;
        ASSERT_TRUE(LoadFromText(back, text)) << text;
        EXPECT_EQ(back.GetPosition(), qCVec3(5.0f, 6.0f, 7.0f));
        EXPECT_EQ(back.m_afMatrix[3], 2.0f);
    }
    ExpectByteIdenticalRoundTrips<qCVFxSettingsGo>([](qCVFxSettingsGo& made) { made.m_afMatrix[5] = 3.0f; });
    ExpectByteIdenticalRoundTrips<qCVFxGo>([](qCVFxGo& made) {
        made.m_pSettings.SetPath("level:Fx"_qs);
        made.m_bPlayOnStart = true;
    });

    qCVFxGo instance;
    instance.m_pSettings.SetPath("level:Fx"_qs);
    instance.m_bPlayOnStart = true;
    const std::string saved = SaveAsText(instance);
    // The class header in the text is its name, its id in decimal (5413162 is 0x0052992A) and its
    // version.
    const size_t version = saved.find("qCVFxGo[5413162](1.3)");
    ASSERT_NE(version, std::string::npos) << saved;
    // The last true flag in the text is taken as the play flag's line.
    const size_t flag = saved.rfind("b|=1");
    ASSERT_NE(flag, std::string::npos) << saved;
    // If no line break comes before the flag, rfind gives npos and adding 1 wraps to 0, the start
    // of the text.
    const size_t lineStart = saved.rfind('\n', flag) + 1;
    // The line is cut with its line break, so it can be left out or repeated and the text still
    // consists of whole lines.
    const std::string flagLine = saved.substr(lineStart, saved.find('\n', flag) + 1 - lineStart);
    struct SCase
    {
        const char* m_pVersion;
        int m_iFlags; // flag lines that version holds
        bool m_bPlay;
    };
    // Each case rebuilds an older text from the current one. Version 1.0 gets no flag line, so the
    // fresh object's default, false, remains; 1.1 gets one and 1.2 gets two.
    for (const SCase& c : {SCase{"(1.0)", 0, false}, SCase{"(1.2)", 2, true}, SCase{"(1.1)", 1, true}})
    {
        std::string older = saved;
        // Both version strings are five characters long, so this replacement moves nothing and
        // lineStart still points at the flag line below.
        older.replace(version + std::string("qCVFxGo[5413162]").size(), 5, c.m_pVersion);
        std::string lines;
        for (int i = 0; i < c.m_iFlags; ++i)
            lines += flagLine;
        older.replace(lineStart, flagLine.size(), lines);
        qCVFxGo back;
        ASSERT_TRUE(LoadFromText(back, older)) << older;
        EXPECT_EQ(back.m_bPlayOnStart, c.m_bPlay) << c.m_pVersion;
        EXPECT_STREQ(back.m_pSettings.GetPath().CStr(), "level:Fx");
    }
}

// A loaded object has one owner, whichever holds it first: a level whose owned objects name a
// timeline bloc (a fuzzed level did), or a timeline naming a bloc an earlier-read level owns. The
// second claim fails the read with a report naming the stream, the list and the class, and
// everything the read made is destroyed once.
TEST(VfxLoadOwnership, AnObjectTwoHoldersOwnIsRefusedToTheSecond)
{
    EnsureMetaStarted();
    // The other holder, made around the shared object: a timeline and its bloc, a track and its key.
    struct SHolder
    {
        // Returns a new holder that already owns a new object, and hands that object out through
        // shared so the test can give it a second owner.
        qISerializable* (*m_pMake)(qISerializable*& shared);
        const char* m_pList;
        const char* m_pClass;
    };
    const SHolder holders[] = {
        {[](qISerializable*& shared) -> qISerializable* {
             auto* bloc = new qCVfxEventCineBloc;
             auto* timeline = new qCScheduledVfxSettings;
             timeline->m_oCine.AddBloc(bloc);
             shared = bloc;
             return timeline;
         },
         "a cinematic's blocs: object ", "(class qCVfxEventCineBloc)"},
        {[](qISerializable*& shared) -> qISerializable* {
             auto* key = new qCEventTrackKeyString;
             auto* track = new qCEventTrack;
             track->m_vpKeys.Append(key);
             shared = key;
             return track;
         },
         "an event track's keys: object ", "(class qCEventTrackKeyString)"},
    };
    // Two holders, two reading orders and two formats make eight loads, each of which has to fail.
    for (const SHolder& holder : holders)
        for (const bool subLevelFirst : {false, true}) // a level owned by the root, read before the holder, owns it
        {
            qCGameLevel level;
            qISerializable* shared = nullptr;
            qISerializable* other = holder.m_pMake(shared);
            qCGameLevel* sub = subLevelFirst ? new qCGameLevel : nullptr;
            if (sub)
            {
                sub->AddOwnedObject(shared);
                // The sub-level joins the root before the holder does, so it is read first and its
                // claim on the shared object stands. The holder's own list is then the one
                // refused.
                level.AddOwnedObject(sub);
            }
            else
                level.AddOwnedObject(shared);
            level.AddOwnedObject(other);
            // Both images are saved while the object has two owners. The second claim is then
            // taken back, so that only the holder still owns the object and destroying the level
            // frees it once.
            const std::string text = SaveAsText(level);
            const std::string binary = SaveAsBinary(level);
            (sub ? *sub : level).RemoveOwnedObject(shared);
            // Checked only after the double ownership is undone, so a failure that leaves the test
            // here still destroys each object once.
            ASSERT_FALSE(text.empty());
            ASSERT_FALSE(binary.empty());
            for (const bool asText : {true, false})
            {
                // A new capture for each load, so a report from an earlier load can't satisfy this
                // check.
                CLogCapture log;
                qCGameLevel back;
                EXPECT_FALSE(asText ? LoadFromText(back, text) : LoadFromBinary(back, binary)) << text;
                // Without the sub-level the holder's claim comes first and the level's own list is
                // named as the second owner, although the level listed the object before the
                // holder.
                EXPECT_TRUE(log.Contains({subLevelFirst ? holder.m_pList : "a level's owned objects: object ",
                                          holder.m_pClass,
                                          "is owned by another object of the file already; the second owner is refused"},
                                         qSLogLevel::Error))
                    << log.Text();
            }
        }
}
} // namespace

namespace VFxGoSeeds
{
// The sample's objects, with a stick-time and an event bloc besides the two control blocs.
void AddSeedObjects(qCGameLevel& level)
{
    // The level takes over both game objects, and the settings object takes over its entries and
    // blocs, so nothing is deleted here.
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("Settings"_qs);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_bLoop = true;
    settings.m_fRandBetweenLoop = 0.5f;
    auto* sound = new qCVisualEffectSoundSetting;
    sound->m_sName = "VFX Sound"_qs;
    sound->m_oSoundDesc.m_b2d = true;
    settings.m_oSetting.AddSettings(sound);
    auto* shake = new qCVisualEffectCameraShakeSetting;
    shake->m_sName = "VFX Camera Shake"_qs;
    shake->m_oNoise.m_v3RotAmplitude = qCVec3(0.1f, 0.0f, 0.0f);
    settings.m_oSetting.AddSettings(shake);
    // These names repeat the two entries' names above; a control bloc finds its entry by name.
    for (const char* name : {"VFX Sound", "VFX Camera Shake"})
    {
        auto* control = new qCVfxControlCineBloc;
        control->m_sVfxName = qCTStringRef<qChar>(name);
        settings.m_oCine.AddBloc(control);
    }
    auto* stick = new qCStickTimeBloc;
    stick->m_sBlocName = "end"_qs;
    settings.m_oCine.AddBloc(stick);
    settings.m_oCine.AddBloc(new qCVfxEventCineBloc);
    level.AddGameObject(settingsGo);
    auto* instance = new qCVFxGo;
    instance->SetName("Instance"_qs);
    // Refers to the settings object by the name it was given above, so the two have to change
    // together.
    instance->m_pSettings.SetPath("level:Settings"_qs);
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
}

// Writes the level text and binary seeds of every stored version of the scheduled settings, the
// VFX objects and the name-less entries (Q_SEED_DIR: the fuzz corpus folder).
TEST(VFxGoSeeds, DISABLED_WriteFuzzSeeds)
{
    // The test is disabled because it writes files; it runs only when disabled tests are asked
    // for, and it needs Q_SEED_DIR to be set.
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    struct SVersioned
    {
        const qIMetaClass* m_pMeta;
        const char* m_pName;
        u16 m_uFirstMinor;
    };
    const SVersioned classes[] = {
        {qCScheduledVfxSettings::GetStaticMetaClass(), "ScheduledVfxSettings", 0},
        {qCVFxSettingsGo::GetStaticMetaClass(), "VFxSettingsGo", 0},
        {qCVFxGo::GetStaticMetaClass(), "VFxGo", 0},
        {qIVisualEffectSetting::GetStaticMetaClass(), "VisualEffectSetting", 0},
    };
    for (const SVersioned& c : classes)
    {
        // The const is cast away because the version is changed on the registered class object
        // itself, which everything that saves this class shares.
        auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(c.m_pMeta));
        const qSClassVersion current = meta->GetVersion();
        // The current minor is included. For qCVFxGo at 1.3 this writes four seeds, from
        // Scene_Vfx_VFxGo_1_0 to Scene_Vfx_VFxGo_1_3.
        for (u16 minor = c.m_uFirstMinor; minor <= current.m_u16Minor; ++minor)
        {
            qCGameLevel level;
            AddSeedObjects(level);
            const std::string name = std::string("Scene_Vfx_") + c.m_pName + "_1_" + std::to_string(minor);
            qCGameLevelIdentifier identifier;
            qCGameLevelLinks links;
            // While the lower version is set, this one class is written in its older layout and
            // the other classes in their current one. Nothing may leave the loop body before the
            // version is put back, so the results are kept in variables and checked afterwards.
            meta->SetVersion(current.m_u16Major, minor);
            const bool text = WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false,
                                                 &identifier, &links);
            const bool binary = WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(),
                                                     false, &identifier, &links);
            // Restored before reading, so the files below are read by the current class, as older
            // files would be.
            meta->SetVersion(current.m_u16Major, current.m_u16Minor);
            EXPECT_TRUE(text && binary) << name;
            for (const std::string folder : {"/LevelTextFuzz/", "/LevelBinaryFuzz/"})
            {
                qCGameLevel read;
                const std::string path = std::string(dir) + folder + name;
                EXPECT_TRUE(folder == "/LevelTextFuzz/" ? ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr)
                                                        : ReadLevelBinaryFile(&read, path.c_str(), nullptr, nullptr))
                    << path;
            }
        }
    }
}
} // namespace VFxGoSeeds
