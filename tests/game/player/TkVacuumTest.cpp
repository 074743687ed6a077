// Aspirable objects and the vacuum: catching into the barrel, storing last in first out,
// throwing, free flight, anchored objects, and the inventory's published values.
#include "TkDrawRecorder.h"
#include "TkPlayerTestSupport.h"

#include "game/core/TkGameScene.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkToolTargets.h"
#include "game/player/TkVacuum.h"
#include "game_framework/GameState.h"
#include "ui/elements/LabelDesc.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <cmath>

namespace
{
using Aspirable = qCTkEntityCpntAspirable;

// Drives a vacuum and the objects it catches through suction, storage, display, aiming and
// shooting, and checks that settings stored in older layouts still load. The fixture's player
// carries the vacuum plus two traversers that the tests fill by hand with Find, in place of a real
// search. Post hands the vacuum its input, runs the host's post-update phase and moves the scene
// clock; Step advances a single object and leaves the clock alone. Objects made by MakeObject
// share m_oAspirable unless given their own settings, so changing it also affects objects that
// already exist.
class TkVacuumTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oVacuum, "vacuum");
        TkName(m_oSuction, "suction");
        TkName(m_oTargets, "targets");
        TkName(m_oLoaded, "loaded");
        TkName(m_oAim, "aim");
        TkPick(m_oVacuum.m_oSuctionTraverserPicker, "suction");
        TkPick(m_oVacuum.m_oTargetTraverserPicker, "targets");
        TkPick(m_oVacuum.m_oLoadedCpntPicker, "loaded");
        TkPick(m_oVacuum.m_oAimCpntPicker, "aim");
        Add(m_oVacuum);
        Add(m_oSuction);
        Add(m_oTargets);
        Add(m_oLoaded);
        Add(m_oAim);
        Build();
        // The barrel is found at this point, facing +z: caught objects end at z 0 and shots leave
        // with a positive z velocity.
        m_pEntity->SetPosition(qCVec3(0.0f, 1.0f, 0.0f), "test");
        Vac()->Activate();
        // Runs a first update without moving the scene clock, so the tests start at the time of
        // activation, from which the shooting gate is counted.
        Post(0.0f);
        TkName(m_oAspirable, "asp");
        TkName(m_oStop, "stop");
        TkName(m_oAspirated, "aspirated");
        TkPick(m_oAspirable.m_oStopCpnt, "stop");
        TkPick(m_oAspirable.m_oAspiratedCpnt, "aspirated");
        m_oStop.m_bAutoDeactivate = true;
    }
    qCTkEntityCpntVacuum* Vac() const { return Get<qCTkEntityCpntVacuum>("vacuum"); }
    CTkTraverserCpnt* Suction() const { return Get<CTkTraverserCpnt>("suction"); }
    CTkTraverserCpnt* Targets() const { return Get<CTkTraverserCpnt>("targets"); }
    // One vacuum post-update of dt at the scene time, which then moves on by dt.
    void Post(f32 dt, f32 input)
    {
        qSTime time;
        time.m_fElapsed = dt;
        time.m_fTotal = m_oHost.m_fSceneTime;
        // The input goes in before the phase runs, so the vacuum's post-update works with this
        // frame's value and not the previous one. A negative input sucks and a positive one
        // shoots.
        Vac()->Use(input, time);
        m_oHost.m_aoSchedulers[EntityPhase_PostUpdate].Update(time);
        m_oHost.m_fSceneTime += dt;
    }
    // Repeats the input of the previous call, so a held trigger stays held.
    void Post(f32 dt) { Post(dt, Vac()->GetInput()); }
    // An object with the aspirable settings at position, active.
    Aspirable* MakeObject(const qCVec3& position, qCTkEntityCpntAspirableSettings* own = nullptr)
    {
        // The entity is built from pointers to the settings, so own must outlive the object. A
        // test that passes a local must clear m_vpObjects before that local goes.
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(own ? own : &m_oAspirable);
        settings.Append(&m_oStop);
        settings.Append(&m_oAspirated);
        // m_vpObjects owns the entity. The returned component is valid until its entry is reset or
        // the vector is cleared.
        m_vpObjects.push_back(MakeEntity(settings));
        qCEntity* entity = m_vpObjects.back().get();
        entity->SetPosition(position, "test");
        auto* aspirable = static_cast<Aspirable*>(entity->FindCpnt(Aspirable::s_pMetaClass));
        aspirable->Activate();
        return aspirable;
    }
    static void Step(Aspirable* aspirable, f32 dt)
    {
        qSTime time;
        time.m_fElapsed = dt;
        aspirable->PostUpdate(time);
    }
    static f32 Speed(const Aspirable* a) { return std::sqrt(a->GetVelocity().Dot(a->GetVelocity())); }

    qCTkEntityCpntVacuumSettings m_oVacuum;
    CTkTraverserSettings m_oSuction, m_oTargets;
    CTkMarkCpntSettings m_oLoaded, m_oAim;
    qCTkEntityCpntAspirableSettings m_oAspirable;
    CTkMarkCpntSettings m_oStop, m_oAspirated;
    // Declared last and therefore destroyed first, so the objects go before the settings they were
    // built from.
    std::vector<std::unique_ptr<qCEntity>> m_vpObjects;
};
} // namespace

TEST_F(TkVacuumTest, CaughtObjectsShrinkIntoTheBarrelAndThoseWithoutSlotsAreConsumed)
{
    Aspirable* kept = MakeObject(qCVec3(0.0f, 1.0f, 1.0f));
    kept->Catch(Vac(), false);
    // Three steps make 0.3 s, more than the default transition time of 0.25 s, so the move from z
    // 1 to the barrel is complete and the scale has come down to 0.01.
    for (int i = 0; i < 3; ++i)
        Step(kept, 0.1f);
    EXPECT_EQ(kept->GetState(), Aspirable::State_AtBarrel);
    EXPECT_FLOAT_EQ(kept->GetEntity()->GetScale().m_fX, 0.01f);
    EXPECT_FLOAT_EQ(kept->GetEntity()->GetPosition().m_fZ, 0.0f);
    EXPECT_EQ(kept->GetEntity()->GetDeferredNotifyCount(), 0u);
    // An ordinary catch waits at the barrel until it is told that it has been stored; this call
    // makes the change to the inventory state.
    kept->MarkStored();
    EXPECT_EQ(kept->GetState(), Aspirable::State_InInventory);

    m_oAspirable.m_uInventorySlots = 0;
    Aspirable* consumed = MakeObject(qCVec3(0.0f, 1.0f, 1.0f));
    consumed->Catch(Vac(), false);
    for (int i = 0; i < 3; ++i)
        Step(consumed, 0.1f);
    // With no slots to take, the arriving object is used up: its entity gets one deferred notify,
    // where the kept object had none.
    EXPECT_EQ(consumed->GetEntity()->GetDeferredNotifyCount(), 1u);
}

TEST_F(TkVacuumTest, FreeFlightSlowsToAStopThatActivatesTheStopComponent)
{
    Aspirable* object = MakeObject(qCVec3(0.0f, 0.0f, 0.0f));
    // Not shrunk: the throw goes straight to idle and flies along the barrel.
    Vac()->ShootItem(object);
    EXPECT_EQ(object->GetState(), Aspirable::State_Idle);
    EXPECT_FLOAT_EQ(object->GetVelocity().m_fZ, 20.0f);
    EXPECT_FLOAT_EQ(object->GetEntity()->GetPosition().m_fZ, 0.1f); // 0.1 in front of the barrel
    // Replaces the throw's 20 m/s with a small speed, so the stop falls exactly on a step.
    object->SetVelocity(qCVec3(1.0f, 0.0f, 0.0f));
    Step(object, 0.25f);
    EXPECT_NEAR(Speed(object), 0.5f, 1e-6f);
    Step(object, 0.25f);
    EXPECT_FLOAT_EQ(Speed(object), 0.0f);
    const f32 x = object->GetEntity()->GetPosition().m_fX;
    // The speed drops by 2 m/s each second, and a step moves the object before slowing it: 1 x
    // 0.25 + 0.5 x 0.25 = 0.375. Slowing first would give 0.125.
    EXPECT_NEAR(x, 0.375f, 1e-6f);
    Step(object, 0.25f);
    EXPECT_FLOAT_EQ(object->GetEntity()->GetPosition().m_fX, x); // at rest
}

// A frame that overruns the transition time ends the move at the barrel and the regrowth at the
// object's own size: the weights stop at 1.
TEST_F(TkVacuumTest, LongFramesEndTransitionsAtTheBarrelAndAtTheObjectsOwnSize)
{
    Aspirable* last = MakeObject(qCVec3(0.0f, 1.0f, 1.0f));
    // True marks the last item caught. It passes straight into the inventory state when the move
    // ends, with no MarkStored call.
    last->Catch(Vac(), true);
    Step(last, 0.2f);
    Step(last, 0.2f); // 0.4 of 0.25 s: an unclamped weight of 1.6 would go past the barrel
    EXPECT_EQ(last->GetState(), Aspirable::State_InInventory);
    EXPECT_NEAR(last->GetEntity()->GetPosition().m_fZ, Vac()->GetMuzzle().m_fZ, 1e-6f);

    Aspirable* thrown = MakeObject(qCVec3(0.0f, 1.0f, 1.0f));
    thrown->Catch(Vac(), false);
    for (int i = 0; i < 3; ++i)
        Step(thrown, 0.1f);
    ASSERT_FLOAT_EQ(thrown->GetEntity()->GetScale().m_fX, 0.01f);
    // Because the object is still shrunk, the throw passes through the thrown state while it
    // regrows. Three steps are 0.3 / 0.25 = 1.2 of the transition, and 0.01 + 0.99 x 1.2 would
    // give the 1.198 mentioned below.
    thrown->Throw(Vac());
    ASSERT_EQ(thrown->GetState(), Aspirable::State_Thrown);
    for (int i = 0; i < 3; ++i)
        Step(thrown, 0.1f);
    EXPECT_EQ(thrown->GetState(), Aspirable::State_Idle);
    EXPECT_FLOAT_EQ(thrown->GetEntity()->GetScale().m_fX, 1.0f); // not 1.198
}

TEST_F(TkVacuumTest, ResourcesHoldTransformAndDebugDrawingFollowTheSettings)
{
    // Loading marks the value pickers' defaults and the transform's as loaded; unloading clears them.
    m_oAspirable.LoadResources(nullptr);
    for (const qCEntityCpntValuePicker* picker :
         {&m_oAspirable.m_oSpeed, &m_oAspirable.m_oPullAcceleration, &m_oAspirable.m_oDeceleration,
          &m_oAspirable.m_oTransitionTime, &m_oAspirable.m_oCatchRadius, &m_oAspirable.m_oReleasedOnStop,
          &m_oAspirable.m_oAnchored, &m_oAspirable.m_oAspirationTime,
          &m_oAspirable.m_oTransform.m_aoValues[qCEntity3dTransformPicker::ScaleZ]})
        EXPECT_TRUE(picker->m_oDefault.AreResourcesLoaded());
    m_oAspirable.UnloadResources();
    EXPECT_FALSE(m_oAspirable.m_oSpeed.m_oDefault.AreResourcesLoaded());
    EXPECT_FALSE(m_oAspirable.m_oAspirationTime.m_oDefault.AreResourcesLoaded());
    EXPECT_FALSE(m_oAspirable.m_oTransform.m_aoValues[0].m_oDefault.AreResourcesLoaded());

    // The hold position is the transform listener's, bound with the links.
    m_oAspirable.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(0.5f);
    Aspirable* object = MakeObject(qCVec3(0.0f, 0.0f, 0.0f));
    qCQuaternion rotation;
    qCVec3 offset;
    const qCEntityCpntValuePickerRt& y = object->GetTransformListener().GetValue(qCEntity3dTransformPicker::PositionY);
    // The listener points at the picker in the shared settings, not at a copy, so the hold offset
    // of 0.5 comes straight from the default set above.
    EXPECT_EQ(y.GetSettings(), &m_oAspirable.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionY]);
    object->GetHoldTransform(rotation, offset);
    EXPECT_FLOAT_EQ(offset.m_fY, 0.5f);

    // Debug drawing: only with the flag; the state label, the catch sphere and the velocity line.
    CTkDrawRecorder drawn;
    object->SetVelocity(qCVec3(0.0f, 0.0f, 2.0f));
    object->DebugDraw(&drawn, nullptr);
    EXPECT_TRUE(drawn.m_vTexts.empty());
    // The flag is read from the settings at each draw, so an object made earlier starts drawing
    // now.
    m_oAspirable.m_bDebugDraw = true;
    object->Catch(Vac(), false);
    Step(object, 0.3f);
    // Set again after the catch so the line has a known length: it covers one second of travel,
    // here 2 units along z.
    object->SetVelocity(qCVec3(0.0f, 0.0f, 2.0f));
    object->DebugDraw(&drawn, nullptr);
    ASSERT_EQ(drawn.m_vTexts.size(), 1u);
    EXPECT_EQ(drawn.m_vTexts[0], "AT_BARREL");
    ASSERT_EQ(drawn.m_vSpheres.size(), 1u);
    EXPECT_FLOAT_EQ(drawn.m_vSpheres[0].m_fRadius, 0.25f);
    ASSERT_EQ(drawn.m_vLines.size(), 1u); // no blocked component: no obstruction ray
    EXPECT_FLOAT_EQ(drawn.m_vLines[0].m_v3To.m_fZ - drawn.m_vLines[0].m_v3From.m_fZ, 2.0f);
}

TEST_F(TkVacuumTest, AnchoredObjectsReturnToRestOrAccumulateAspiration)
{
    m_oAspirable.m_oAnchored.m_oDefault.SetBool(true);
    m_oAspirable.m_bHeldWhileAspirated = false;
    Aspirable* loose = MakeObject(qCVec3(0.0f, 0.0f, 0.0f));
    loose->GetEntity()->SetPosition(qCVec3(1.0f, 0.0f, 0.0f), "test");
    // Five steps make 1.25 s for a return that takes 1 s, so this also checks that the object does
    // not run past its rest position.
    for (int i = 0; i < 5; ++i)
        Step(loose, 0.25f);
    EXPECT_NEAR(loose->GetEntity()->GetPosition().m_fX, 0.0f, 1e-6f); // linear over 1 s
    m_oAspirable.m_bHeldWhileAspirated = true;
    Aspirable* held = MakeObject(qCVec3(0.0f, 0.0f, 2.0f));
    const u32 id = qCHashId(qCTStringRef<qChar>("aspirated")).GetId();
    qIEntityCpnt* aspirated = held->GetEntity()->FindCpntByName(&id);
    for (int i = 0; i < 3; ++i)
    {
        // Aspiration has to be renewed before each update. Three rounds collect 0.3 s, which is
        // enough; the later step without a call switches the component off and sets the collected
        // time back to 0.
        held->Aspirate(0.1f, 4.0f);
        Step(held, 0.1f);
        EXPECT_TRUE(aspirated->IsActive());
    }
    EXPECT_TRUE(held->IsAspiratedEnough());
    Step(held, 0.1f);
    EXPECT_FALSE(aspirated->IsActive());
    EXPECT_FLOAT_EQ(held->GetAspiratedTime(), 0.0f);
}

TEST_F(TkVacuumTest, InventoryIsLastInFirstOutAndPublishesClampedCountFullAndHeavy)
{
    CTkValueLog& count = m_aoLogs[0];
    CTkValueLog& full = m_aoLogs[1];
    CTkValueLog& heavy = m_aoLogs[2];
    Listen(Vac(), qCTkEntityCpntVacuum::kCountValueId, count);
    Listen(Vac(), qCTkEntityCpntVacuum::kFullValueId, full);
    Listen(Vac(), qCTkEntityCpntVacuum::kBlockingValueId, heavy);
    std::vector<Aspirable*> objects;
    for (int i = 0; i < 8; ++i)
    {
        objects.push_back(MakeObject(qCVec3(0.0f, 0.0f, 1.0f)));
        // Stored directly, without a catch, so the states of the objects play no part here. The
        // default capacity is 8, which makes the loop fill the vacuum exactly.
        Vac()->AddToInventory(objects.back());
    }
    EXPECT_EQ(Vac()->GetCount(), 8u);
    EXPECT_TRUE(Vac()->IsFull());
    Aspirable* extra = MakeObject(qCVec3(0.0f, 0.0f, 1.0f));
    // Storing past the capacity keeps every object; the published count stays clamped.
    EXPECT_TRUE(Vac()->AddToInventory(extra));
    EXPECT_EQ(Vac()->GetRawCount(), 9u);
    EXPECT_EQ(count.m_vValues.back(), "8");
    EXPECT_EQ(full.m_vValues.back(), "1");
    EXPECT_FALSE(Vac()->AddToInventory(extra)); // one object is never listed twice
    EXPECT_EQ(Vac()->GetRawCount(), 9u);
    Vac()->ShootItem(extra);
    EXPECT_EQ(Vac()->GetRawCount(), 8u);
    EXPECT_FALSE(Vac()->Holds(extra));
    // Items are appended, so the last index holds the newest. With 8 stored that is objects[7],
    // and its departure leaves objects[6] at index 6.
    Vac()->ShootItem(Vac()->GetInventory()[Vac()->GetRawCount() - 1]);
    EXPECT_EQ(Vac()->GetRawCount(), 7u);
    EXPECT_EQ(Vac()->GetInventory()[6], objects[6]); // the newest left first
    // A capacity below the stored count clamps the published count.
    m_oVacuum.m_oCapacityValuePicker.m_oDefault.SetInt(6);
    // The capacity is taken up when links are resolved, so the changed default has no effect until
    // they are dropped and resolved again.
    Vac()->UnresolveLinks();
    Vac()->ResolveLinks();
    // One of the 7 leaves, and the remaining 6 just meet the new capacity. The departure below
    // then brings the count under it, which is why full goes back to 0.
    Vac()->RemoveFromInventory(objects[0]);
    EXPECT_EQ(Vac()->GetCount(), 6u);
    EXPECT_STREQ(Vac()->GetCounterText(), "6");
    // A stored object whose entity leaves drops out without a throw.
    objects[1]->GetEntity()->LeaveScene();
    EXPECT_EQ(Vac()->GetRawCount(), 5u);
    EXPECT_EQ(count.m_vValues.back(), "5");
    EXPECT_EQ(full.m_vValues.back(), "0");
    EXPECT_EQ(heavy.m_vValues.back(), "0");
    Vac()->ReleaseAll();
    EXPECT_TRUE(Vac()->IsEmpty());
    // This object was still stored when everything was released, and its entity got one deferred
    // notify, as a consumed object's does.
    EXPECT_EQ(objects[2]->GetEntity()->GetDeferredNotifyCount(), 1u);
}

TEST_F(TkVacuumTest, AHeavyObjectFillsTheVacuumAndColoursTheCounter)
{
    qCTkEntityCpntAspirableSettings heavy;
    heavy.m_bHeavy = true;
    Aspirable* rock = MakeObject(qCVec3(0.0f, 1.0f, 0.1f), &heavy);
    Suction()->Find(rock);
    // At 0.2 from the muzzle the pebble is also inside the default catch radius of 0.25, so
    // distance is not what keeps it from being caught.
    Aspirable* pebble = MakeObject(qCVec3(0.0f, 1.0f, 0.2f));
    Suction()->Find(pebble);
    Post(0.1f, -1.0f);
    EXPECT_EQ(rock->GetState(), Aspirable::State_LastCaught);
    EXPECT_EQ(Vac()->GetRawCount(), 1u); // heavy: nothing more is caught
    EXPECT_EQ(pebble->GetState(), Aspirable::State_Idle);
    EXPECT_TRUE(Vac()->HasBlockingItem());
    EXPECT_TRUE(Vac()->IsCounterFull());
    Vac()->ReleaseAll();
    // The rock was built from the local heavy settings, so its entity must go before they do. The
    // vacuum has released it by then.
    m_vpObjects.clear();
}

namespace
{
// Writes the members as data of stored version m_uVersion holds them.
struct COldAspirableSettings : qCTkEntityCpntAspirableSettings
{
    // The order of these calls is the stored layout. It has to match, branch by branch, what the
    // real settings read for that version, or the loader takes a value from the wrong record.
    bool Serialize(qISerializer& s) override
    {
        const u32 v = m_uVersion;
        qIEntityCpntSettings::Serialize(s);
        s.SerializeObject(m_oCatchCpnt, nullptr);
        s.SerializeObject(m_oThrowCpnt, nullptr);
        // Before version 2 the tuning values were plain floats instead of pickers, and the fifth,
        // the catch radius, was absent from version 0. The numbers differ from today's defaults,
        // so a read that ignored them would show.
        if (v < 2)
        {
            f32 values[5] = {30.0f, 5.0f, 3.0f, 0.5f, 0.75f};
            for (u32 i = 0; i < (v >= 1 ? 5u : 4u); ++i)
                s.SerializeFloat(values[i], nullptr);
        }
        else
            for (qCEntityCpntValuePicker* p :
                 {&m_oSpeed, &m_oPullAcceleration, &m_oDeceleration, &m_oTransitionTime, &m_oCatchRadius})
                s.SerializeObject(*p, nullptr);
        if (v >= 3)
        {
            s.SerializeObject(m_oPullCpnt, nullptr);
            s.SerializeObject(m_oStopCpnt, nullptr);
        }
        if (v >= 4)
            s.SerializeBool(m_bInert, nullptr);
        if (v >= 5)
            s.SerializeUInt(m_uInventorySlots, nullptr);
        // m_oAnchored only fills the place of the obsolete picker here. Versions 8 to 12 therefore
        // hold it twice, and the second one, below, is the current member.
        if (v <= 12)
            s.SerializeObject(m_oAnchored, nullptr); // the obsolete picker
        if (v >= 8)
        {
            s.SerializeObject(m_oAnchored, nullptr);
            s.SerializeObject(m_oAspirationTime, nullptr);
            s.SerializeObject(m_oAspiratedCpnt, nullptr);
        }
        if (v >= 9)
            s.SerializeObject(m_oReleasedOnStop, nullptr);
        // Present in version 10 alone; version 11 has a different flag in that place.
        bool obsolete = true;
        if (v == 10)
            s.SerializeBool(obsolete, nullptr);
        if (v >= 11)
            s.SerializeBool(m_bHeldWhileAspirated, nullptr);
        if (v >= 12)
            s.SerializeBool(m_bHeavy, nullptr);
        if (v >= 13)
            s.SerializeObject(m_oTransform, nullptr);
        if (v >= 14)
        {
            m_oFilter.Serialize(s);
            s.SerializeObject(m_oBlockedCpnt, nullptr);
        }
        if (v >= 15)
            s.SerializeFloat(m_fBarrelBackOffset, nullptr);
        return v < 16 || s.SerializeBool(m_bKeyObject, nullptr);
    }
    u32 m_uVersion = 0;
};
} // namespace

TEST(TkAspirableSettings, EachStoredVersionReadsItsOwnMembers)
{
    EnsureMetaStarted();
    // Chosen around changes of layout: for example, 1 adds the fifth float, 2 turns the floats
    // into pickers, 10 has its extra flag and 13 drops the obsolete picker.
    for (u32 v : {0u, 1u, 2u, 5u, 9u, 10u, 12u, 13u, 14u, 16u})
    {
        SCOPED_TRACE(v);
        COldAspirableSettings written;
        written.m_uVersion = v;
        // These values all differ from the defaults, so a default found after loading means that
        // the version did not hold the member.
        written.m_uInventorySlots = 3;
        written.m_bHeavy = true;
        written.m_bKeyObject = true;
        written.m_fBarrelBackOffset = 0.4f;
        written.m_bHeldWhileAspirated = false;
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&written, "Aspirable"));
        CRecordingLoader loader(records);
        // The base class part is written in its current layout, so it keeps its current version.
        // The next line makes the loader treat the derived part as version v.
        loader.m_FileVersions[qIEntityCpntSettings::kTypeId] = {1, qIEntityCpntSettings::kVersionMinor};
        loader.m_FileVersions[qCTkEntityCpntAspirableSettings::kTypeId] = {1, u16(v)};
        qCTkEntityCpntAspirableSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Aspirable"));
        // Reading must end exactly at the last record; a member skipped or read in excess leaves
        // the position elsewhere.
        EXPECT_EQ(loader.GetPosition(), records.size());
        EXPECT_FLOAT_EQ(read.m_oSpeed.m_oDefault.GetFloat(), v < 2 ? 30.0f : 20.0f);
        // Version 0 has no radius and keeps the default 0.25, version 1 brings 0.75 from its fifth
        // float, and later versions write the picker, whose default is untouched.
        EXPECT_FLOAT_EQ(read.m_oCatchRadius.m_oDefault.GetFloat(), v == 1 ? 0.75f : 0.25f);
        EXPECT_EQ(read.m_uInventorySlots, v >= 5 ? 3u : 1u);
        EXPECT_EQ(read.m_bHeldWhileAspirated, v < 11);
        EXPECT_EQ(read.m_bHeavy, v >= 12);
        EXPECT_FLOAT_EQ(read.m_fBarrelBackOffset, v >= 15 ? 0.4f : 0.1f);
        EXPECT_EQ(read.m_bKeyObject, v >= 16);
    }
}

TEST_F(TkVacuumTest, CatchingWeighsTheSlotsAnItemTakesAgainstTheFreeRoom)
{
    // slots is what the item asks for, while countAfter counts objects: the 12-slot item adds 1 to
    // an empty vacuum, not 12.
    struct Case
    {
        u32 stored, slots;
        bool caught;
        u32 countAfter;
    } cases[] = {
        {7, 2, false, 7}, // one free slot, two asked
        {7, 1, true, 8},
        {0, 12, true, 1}, // an empty vacuum takes anything
        {3, 0, true, 3},  // caught without being stored
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slots);
        for (u32 i = 0; i < c.stored; ++i)
            ASSERT_TRUE(Vac()->AddToInventory(MakeObject(qCVec3(0.0f, 1.0f, 0.0f))));
        CTkValueLog& count = m_aoLogs[0];
        // Emptied before listening, so values from filling the vacuum or from the previous case
        // are not counted.
        count.m_vValues.clear();
        Listen(Vac(), qCTkEntityCpntVacuum::kCountValueId, count);
        qCTkEntityCpntAspirableSettings own;
        own.m_uInventorySlots = c.slots;
        Aspirable* item = MakeObject(qCVec3(0.0f, 1.0f, 0.1f), &own);
        Suction()->Find(item);
        Vac()->ClearCaught();
        Post(1.0f / 60.0f, -1.0f);
        EXPECT_EQ(item->GetState() == Aspirable::State_Caught || item->GetState() == Aspirable::State_LastCaught,
                  c.caught);
        EXPECT_EQ(Vac()->HasCaught(), c.caught);
        EXPECT_EQ(Vac()->GetCount(), c.countAfter);
        // The count is published once when it changes and not at all when it stays the same, which
        // covers both the refused item and the one without slots.
        EXPECT_EQ(count.m_vValues.size(), c.countAfter != c.stored ? 1u : 0u);
        // The vacuum lives through all cases. Leaving the listener in place would log each later
        // change more than once.
        Vac()->GetValueListeners(qCTkEntityCpntVacuum::kCountValueId)->Clear();
        Suction()->Clear();
        Vac()->ReleaseAll();
        Post(0.0f, 0.0f);
        // The item was built from own, which ends with this round of the loop, so the entities are
        // destroyed now, after the traverser and the vacuum have let go of them.
        m_vpObjects.clear();
    }
}

TEST_F(TkVacuumTest, PullStrengthFallsToNothingAtTheSuctionRange)
{
    // Keeps both objects well outside the catch radius, so what the two frames show is the pull
    // alone: the near one sits at half the range and the other at its very end.
    m_oAspirable.m_oCatchRadius.m_oDefault.SetFloat(0.1f);
    Aspirable* near = MakeObject(qCVec3(0.0f, 1.0f, 1.5f));
    Aspirable* edge = MakeObject(qCVec3(0.0f, 1.0f, 3.0f)); // exactly at the default 3 m
    Suction()->Find(near);
    Suction()->Find(edge);
    Post(0.1f, -1.0f);
    Post(0.1f, -1.0f);
    EXPECT_LT(near->GetVelocity().m_fZ, 0.0f); // towards the muzzle
    EXPECT_FLOAT_EQ(Speed(edge), 0.0f);
    EXPECT_FALSE(Vac()->HasCaught());
}

TEST_F(TkVacuumTest, ShootingWaitsForTheGateAndForItemsStillOnTheirWay)
{
    // Activated at 0 with the default delay 0.1: the gate is 0.1 and a shot needs a time over 0.2.
    Aspirable* stored = MakeObject(qCVec3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(Vac()->AddToInventory(stored));
    for (f32 t : {0.0f, 0.1f, 0.19f})
    {
        // Post moves the clock on by its dt, so the time is set afresh before each attempt. All
        // three are under 0.2 s, and 0.21 s below is the first to pass.
        m_oHost.m_fSceneTime = t;
        Post(0.01f, 1.0f);
    }
    EXPECT_EQ(Vac()->GetRawCount(), 1u);
    m_oHost.m_fSceneTime = 0.21f;
    Post(0.01f, 1.0f);
    EXPECT_EQ(Vac()->GetRawCount(), 0u);
    EXPECT_NE(stored->GetState(), Aspirable::State_InInventory);

    // An item still caught (on its way to the muzzle) blocks shooting: nothing leaves.
    Aspirable* first = MakeObject(qCVec3(0.0f, 1.0f, 0.0f));
    Aspirable* flying = MakeObject(qCVec3(0.0f, 1.0f, 2.0f));
    Vac()->AddToInventory(first);
    Vac()->AddToInventory(flying);
    flying->Catch(Vac(), false);
    // A millisecond is far too short for the 0.25 s move to the muzzle, so the flying item is
    // still on its way when the shot is asked for.
    Post(0.001f, 1.0f);
    EXPECT_EQ(Vac()->GetRawCount(), 2u);
    Vac()->ReleaseAll();
}

TEST_F(TkVacuumTest, AFullVacuumNeitherPullsNorCatchesAndShowsItsLastItemAtTheMuzzle)
{
    m_oVacuum.m_oCapacityValuePicker.m_oDefault.SetInt(2);
    Vac()->UnresolveLinks();
    Vac()->ResolveLinks();
    m_oAspirable.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(0.25f);
    Aspirable* a = MakeObject(qCVec3(0.0f, 1.0f, 0.0f));
    Aspirable* b = MakeObject(qCVec3(0.0f, 1.0f, 0.0f));
    Vac()->AddToInventory(a);
    Vac()->AddToInventory(b);
    b->Catch(Vac(), true); // last caught: becomes in-inventory at the muzzle
    // Only 0.05 from the muzzle, well within reach of a catch, so the full inventory is what
    // leaves it idle and at rest.
    Aspirable* loose = MakeObject(qCVec3(0.0f, 1.0f, 0.05f));
    Suction()->Find(loose);
    for (int i = 0; i < 60; ++i)
        Post(1.0f / 60.0f, -1.0f);
    EXPECT_EQ(b->GetState(), Aspirable::State_InInventory);
    EXPECT_TRUE(Vac()->IsLoaded());
    EXPECT_TRUE(Get<qIEntityCpnt>("loaded")->IsActive());
    const qCVec3 shown = b->GetEntity()->GetPosition();
    EXPECT_NEAR(shown.m_fY, 1.25f, 1e-5f); // the hold offset above the muzzle
    EXPECT_EQ(loose->GetState(), Aspirable::State_Idle);
    EXPECT_FLOAT_EQ(Speed(loose), 0.0f);
    EXPECT_FALSE(Vac()->HasCaught());
    // Takes away the item shown at the muzzle. The other one is still stored, so being loaded
    // depends on an item in place there and not on the inventory holding something.
    Vac()->ShootItem(b);
    EXPECT_FALSE(Vac()->IsLoaded());
    Vac()->ReleaseAll();
}

TEST(TkVacuumCounter, ItsGameUiLabelShowsTheCountInTheAlertColourOnceFull)
{
    EnsureMetaStarted();
    constexpr u32 kLayer = 0x137A982Du;
    qCUIManager manager;
    qCUIDesktop* desktopRoot = manager.CreateDesktop(nullptr, "Main");
    desktopRoot->SetSize(1920, 1080);
    manager.Init();
    qCGameUiDesktop* desktop = qCGameUiDesktop::Create(desktopRoot);
    desktop->AddLayer(kLayer, "Hud");
    qCTkGameScene scene;
    CTkPlayerHost host;
    qCTkEntityCpntVacuumSettings vacuum;
    vacuum.m_oCapacityValuePicker.m_oDefault.SetInt(2);
    qCEntityCpntGameUiSettings gameUi;
    TkName(gameUi, "ui");
    gameUi.m_iLayerId = i32(kLayer);
    gameUi.m_bFollowLocator = false;
    gameUi.m_oRootDesc.m_sName = qCTString<>("Screen");
    qC2dElementDesc* labelDesc = gameUi.m_oRootDesc.AddNewChild(qC2dLabelDesc::GetStaticMetaClass());
    // The vacuum finds its counter label by this name inside its own game UI. The HUD has a window
    // of the same name, and the test keeps checking that the two are not mixed up.
    labelDesc->m_sName = qCTString<>("VACUUM_COUNTER");
    qCTkEntityCpntAspirableSettings aspirable;
    // The entities keep using the settings passed in, which are declared earlier and so outlive
    // them. The host is set before Build, and the entity enters the scene last.
    const auto make = [&](std::initializer_list<qIEntityCpntSettings*> all) {
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* settings : all)
            list.Append(settings);
        auto entity = std::make_unique<qCEntity>(&scene);
        entity->SetSceneHost(&host);
        entity->Build(list);
        entity->EnterScene();
        return entity;
    };
    const auto item = [](qCEntity& e) { return static_cast<qCTkEntityCpntAspirable*>(e.FindCpnt(qCTkEntityCpntAspirable::s_pMetaClass)); };
    auto a = make({&aspirable}), b = make({&aspirable});
    {
        // Without its game UI the vacuum writes no counter: the HUD's own window stays untouched.
        auto bare = make({&vacuum});
        auto* vac = static_cast<qCTkEntityCpntVacuum*>(bare->FindCpnt(qCTkEntityCpntVacuum::s_pMetaClass));
        scene.GetHud().Start(nullptr, &scene);
        // Set by hand, so that the check after the store can show that a vacuum without a game UI
        // leaves the scene's flag alone.
        scene.SetInventoryEmpty(true);
        ASSERT_TRUE(vac->AddToInventory(item(*a)));
        EXPECT_STREQ(scene.GetHud().GetWindowText("VACUUM_COUNTER"), "");
        EXPECT_TRUE(scene.IsInventoryEmpty());
        vac->ReleaseAll();
        scene.GetHud().Stop();
    }
    // The settings are shared with the first vacuum, whose entity is gone by now; the pick applies
    // to the player built next.
    TkPick(vacuum.m_oGameUiPicker, "ui");
    auto player = make({&vacuum, &gameUi});
    auto* vac = static_cast<qCTkEntityCpntVacuum*>(player->FindCpnt(qCTkEntityCpntVacuum::s_pMetaClass));
    ASSERT_NE(vac->GetGameUi(), nullptr);
    ASSERT_TRUE(vac->GetGameUi()->IsBuilt());
    auto* label = vac->GetGameUi()->GetRootWindow()->FindDescendantOf<qCUILabel>(qCTString<>("VACUUM_COUNTER"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(vac->AddToInventory(item(*a)));
    EXPECT_STREQ(label->GetText().CStr(), ""); // before play starts there is no HUD
    scene.GetHud().Start(nullptr, &scene);
    CLogCapture log;
    // The second item reaches the capacity of 2, and this is the first store with the HUD running,
    // so the label jumps from empty text to 2.
    ASSERT_TRUE(vac->AddToInventory(item(*b)));
    EXPECT_STREQ(label->GetText().CStr(), "2");
    // Full: the alert colour (red); below capacity the normal one (gold).
    EXPECT_EQ(label->m_cTextColor, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(scene.IsInventoryEmpty());
    EXPECT_STREQ(scene.GetHud().GetWindowText("VACUUM_COUNTER"), "") << "the HUD screen's own label is not the counter";
    vac->RemoveFromInventory(item(*b));
    EXPECT_STREQ(label->GetText().CStr(), "1");
    EXPECT_EQ(label->m_cTextColor, qCColor(0.84f, 0.74f, 0.27f, 1.0f));
    EXPECT_TRUE(log.Contains("Vacuum: VACUUM_COUNTER shows \"2\" (full)"));
    // Still 0 after going from two items to one; the gauge's show time is set when the last item
    // leaves.
    EXPECT_FLOAT_EQ(scene.GetHud().GetAmmoShowTime(), 0.0f);
    vac->ReleaseAll();
    EXPECT_STREQ(label->GetText().CStr(), "0");
    EXPECT_FLOAT_EQ(scene.GetHud().GetAmmoShowTime(), 3.0f) << "the emptied tool shows its gauge";
    EXPECT_TRUE(scene.IsInventoryEmpty());
    ASSERT_TRUE(vac->AddToInventory(item(*a)));
    EXPECT_FALSE(scene.IsInventoryEmpty());
    vac->ReleaseAll();
    scene.GetHud().Stop();
    a.reset();
    b.reset();
    player.reset();
    // The UI desktop is held statically, while the manager and its desktop are locals of this
    // test, so it is cleared before they are destroyed.
    qIGameState::SetUiDesktop(nullptr, nullptr);
}

TEST_F(TkVacuumTest, AimFollowsTheTargetableOrTheLockAndHidesWhileFullySucking)
{
    qCTkEntityCpntTargetableSettings targetable;
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&targetable);
    std::unique_ptr<qCEntity> target = MakeEntity(list);
    target->SetPosition(qCVec3(0.0f, 1.0f, 4.0f), "test");
    qIEntityCpnt* targetCpnt = target->FindCpnt(qCTkEntityCpntTargetable::s_pMetaClass);
    CTkValueLog& aiming = m_aoLogs[0];
    CTkValueLog& direction = m_aoLogs[1];
    Listen(Vac(), qCTkEntityCpntVacuum::kAimingValueId, aiming);
    Listen(Vac(), qCTkEntityCpntVacuum::kAimDirectionValueId, direction);
    // Deliberately not where the target's entity stands: seen from the player at (0, 1, 0) this
    // point lies along x and the entity along z, so the published direction tells which one was
    // used.
    const qCVec3 point(3.0f, 1.0f, 0.0f);
    Targets()->Find(targetCpnt, &point);
    Post(0.01f, 0.0f);
    EXPECT_EQ(aiming.Joined(), "0"); // empty: no aim
    Aspirable* item = MakeObject(qCVec3(0.0f, 1.0f, 0.0f));
    Vac()->AddToInventory(item);
    struct Case
    {
        f32 input;
        const char* aimed;
    } cases[] = {{0.0f, "1"}, {-0.5f, "1"}, {-1.0f, "0"}, {1e-3f, "1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        // Cleared for each case, yet each case expects one value, even when it equals the last:
        // the aiming value is published on every update, not just on a change. The zero-length
        // updates leave the clock at 0.01 s, before the shooting gate, so the small positive input
        // does not throw the item.
        aiming.m_vValues.clear();
        Post(0.0f, c.input);
        EXPECT_EQ(aiming.Joined(), c.aimed);
        EXPECT_EQ(Get<qIEntityCpnt>("aim")->IsActive(), c.aimed[0] == '1');
    }
    EXPECT_EQ(direction.m_vValues.back(), "(1 0 0)"); // towards the traversal's point
    // The traverser still holds its target here, so this also shows that the lock takes
    // precedence.
    Vac()->SetLockedTarget(target.get());
    Post(0.0f, 0.0f);
    EXPECT_EQ(direction.m_vValues.back(), "(0 0 1)"); // the locked entity's position
    target.reset();
    EXPECT_EQ(Vac()->GetLockedTarget(), nullptr);
    // Its entry belongs to the entity just destroyed, so it is removed before the next update can
    // look at it. The lock needed no such step: it dropped by itself.
    Targets()->Clear();
    Post(0.0f, 0.0f);
    EXPECT_EQ(aiming.m_vValues.back(), "0");
    Vac()->ReleaseAll();
}

TEST_F(TkVacuumTest, ALockedTargetIsAimedAtThroughItsPointNetworkNode)
{
    qCTkEntityCpntTargetableSettings targetable;
    qCEntityCpntGpnSettings node;
    // The offset is added to the entity's position: (0, 1, 4) + (3, 0, -4) = (3, 1, 0), which is
    // straight along x from the player.
    node.m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionX].m_oDefault.SetFloat(3.0f);
    node.m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionZ].m_oDefault.SetFloat(-4.0f);
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&targetable);
    list.Append(&node);
    std::unique_ptr<qCEntity> target = MakeEntity(list);
    target->SetPosition(qCVec3(0.0f, 1.0f, 4.0f), "test");
    target->FindCpnt(qCEntityCpntGpn::s_pMetaClass)->Activate(); // the node at (3, 1, 0)
    CTkValueLog& direction = m_aoLogs[0];
    Listen(Vac(), qCTkEntityCpntVacuum::kAimDirectionValueId, direction);
    Vac()->AddToInventory(MakeObject(qCVec3(0.0f, 1.0f, 0.0f)));
    Vac()->SetLockedTarget(target.get());
    Post(0.0f, 0.0f);
    ASSERT_FALSE(direction.m_vValues.empty());
    EXPECT_EQ(direction.m_vValues.back(), "(1 0 0)"); // not the entity's position, straight ahead
    Vac()->ClearLockedTarget();
    target.reset();
    Vac()->ReleaseAll();
}

// Unbinding with nothing bound tells nobody; binding and unbinding publish on the locked value.
TEST_F(TkVacuumTest, UnbindingWithNothingBoundDoesNothing)
{
    CTkValueLog& locked = m_aoLogs[0];
    Listen(Vac(), qCTkEntityCpntVacuum::kLockedValueId, locked);
    Vac()->ClearLockedTarget();
    EXPECT_EQ(locked.Joined(), "");
    std::unique_ptr<qCEntity> target = MakeEntity(qCTVector<qIEntityCpntSettings*>());
    Vac()->SetLockedTarget(target.get());
    Vac()->ClearLockedTarget();
    Vac()->ClearLockedTarget();
    // Three clears and one lock give two values: the clear before the lock and the repeated one
    // after it publish nothing.
    EXPECT_EQ(locked.Joined(), "1 0");
}

TEST_F(TkVacuumTest, AStoredPropDestroyedWhileHeldFreesItsSlot)
{
    CTkValueLog& count = m_aoLogs[0];
    Listen(Vac(), qCTkEntityCpntVacuum::kCountValueId, count);
    Vac()->AddToInventory(MakeObject(qCVec3(0.0f, 1.0f, 0.0f)));
    Vac()->AddToInventory(MakeObject(qCVec3(0.0f, 1.0f, 0.0f)));
    // Destroys the older of the two, without a release beforehand. The vacuum has to drop its
    // pointer by itself and publish the lower count.
    m_vpObjects[0].reset();
    EXPECT_EQ(Vac()->GetRawCount(), 1u);
    EXPECT_EQ(count.Joined(), "1 2 1");
    EXPECT_STREQ(Vac()->GetCounterText(), "1");
    Post(0.01f, 1.0f); // the remaining item still shoots
    Vac()->ReleaseAll();
    EXPECT_TRUE(Vac()->IsEmpty());
}

namespace
{
// Writes the vacuum settings' fields in the layout of stored version m_uVersion.
struct COldVacuumSettings : qCTkEntityCpntVacuumSettings
{
    bool Serialize(qISerializer& s) override
    {
        const u32 v = m_uVersion;
        qITkEntityCpntAbilitySettings::Serialize(s);
        // These three fill the places of fields that later versions dropped. Their values match
        // nothing checked below, so one that slipped into a current field would show up.
        u32 legacy = 7;
        f32 f = 9.0f;
        bool b = true;
        if (v <= 11)
            s.SerializeUInt(legacy, nullptr);
        s.SerializeObject(m_oSuctionTraverserPicker, nullptr);
        s.SerializeFloat(m_fDistance, nullptr);
        m_oCurve.Serialize(s);
        s.SerializeFloat(m_fSuctionRange, nullptr);
        // Three floats lie in a row here with different lifetimes: versions 0 to 2 write all
        // three, 3 to 5 just the middle one, and later versions none.
        if (v <= 2)
            s.SerializeFloat(f, nullptr);
        if (v <= 5)
            s.SerializeFloat(f, nullptr);
        if (v <= 2)
            s.SerializeFloat(f, nullptr);
        // Version 5 holds both this flag and the shoot delay that follows, so their order matters
        // there.
        if (v == 4 || v == 5)
            s.SerializeBool(b, nullptr);
        if (v >= 5)
            s.SerializeFloat(m_fShootDelay, nullptr);
        if (v >= 7)
            for (qCEntityCpntPicker* p : {&m_oLoadedCpntPicker, &m_oCatchCpntPicker, &m_oShootCpntPicker})
                s.SerializeObject(*p, nullptr);
        // Two floats that exist in versions 7 and 8 alone. In version 8 they come before the
        // target traverser, which starts with that version.
        if (v == 7 || v == 8)
        {
            s.SerializeFloat(f, nullptr);
            s.SerializeFloat(f, nullptr);
        }
        if (v >= 8)
            s.SerializeObject(m_oTargetTraverserPicker, nullptr);
        if (v >= 10)
            s.SerializeObject(m_oAimCpntPicker, nullptr);
        if (v >= 11)
            s.SerializeObject(m_oGameUiPicker, nullptr);
        if (v >= 12)
            s.SerializeObject(m_oCapacityValuePicker, nullptr);
        return v < 13 || s.SerializeObject(m_oFactorValuePicker, nullptr);
    }
    u32 m_uVersion = 0;
};
} // namespace

TEST(TkVacuumSettings, EachStoredVersionReadsItsOwnFields)
{
    EnsureMetaStarted();
    for (u32 v = 0; v <= 13; ++v)
    {
        SCOPED_TRACE(v);
        COldVacuumSettings written;
        written.m_uVersion = v;
        written.m_fSuctionRange = 4.5f;
        written.m_fShootDelay = 0.25f;
        TkPick(written.m_oShootCpntPicker, "shoot");
        TkPick(written.m_oTargetTraverserPicker, "targets");
        TkPick(written.m_oGameUiPicker, "ui");
        written.m_oCapacityValuePicker.m_oDefault.SetInt(3);
        written.m_oFactorValuePicker.m_oDefault.SetFloat(2.0f);
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&written, "Vacuum"));
        CRecordingLoader loader(records);
        loader.m_FileVersions[qIEntityCpntSettings::kTypeId] = {1, qIEntityCpntSettings::kVersionMinor};
        // Both base classes are written in their current layout and keep their current versions;
        // the vacuum's own part alone is read as version v.
        loader.m_FileVersions[qITkEntityCpntAbilitySettings::kTypeId] = {1, qITkEntityCpntAbilitySettings::kVersionMinor};
        loader.m_FileVersions[qCTkEntityCpntVacuumSettings::kTypeId] = {1, u16(v)};
        qCTkEntityCpntVacuumSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Vacuum"));
        EXPECT_EQ(loader.GetPosition(), records.size());
        EXPECT_FLOAT_EQ(read.m_fSuctionRange, 4.5f);
        EXPECT_FLOAT_EQ(read.m_fShootDelay, v >= 5 ? 0.25f : 0.1f);
        // A picker that the version does not hold stays empty, with id 0. The plain values below
        // fall back to their defaults instead: a delay of 0.1, a capacity of 8 and a factor of 1.
        EXPECT_EQ(read.m_oShootCpntPicker.m_oMainId.GetId(), v >= 7 ? written.m_oShootCpntPicker.m_oMainId.GetId() : 0u);
        EXPECT_EQ(read.m_oTargetTraverserPicker.m_oMainId.GetId() != 0, v >= 8);
        EXPECT_EQ(read.m_oGameUiPicker.m_oMainId.GetId() != 0, v >= 11);
        EXPECT_EQ(read.m_oCapacityValuePicker.m_oDefault.GetInt(), v >= 12 ? 3 : 8);
        EXPECT_FLOAT_EQ(read.m_oFactorValuePicker.m_oDefault.GetFloat(), v >= 13 ? 2.0f : 1.0f);
    }
}
