// Aspirable objects and the vacuum: catching into the barrel, storing last in first out,
// throwing, free flight, anchored objects, and the inventory's published values.
#include "TkPlayerTestSupport.h"

#include "game/player/TkAspirable.h"
#include "game/player/TkVacuum.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <cmath>

namespace
{
using Aspirable = qCTkEntityCpntAspirable;

class TkVacuumTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oVacuum, "vacuum");
        Add(m_oVacuum);
        Build();
        Vac()->Activate();
        Vac()->SetBarrel(qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f));
        TkName(m_oAspirable, "asp");
        TkName(m_oStop, "stop");
        TkName(m_oAspirated, "aspirated");
        TkPick(m_oAspirable.m_oStopCpnt, "stop");
        TkPick(m_oAspirable.m_oAspiratedCpnt, "aspirated");
        m_oStop.m_bAutoDeactivate = true;
    }
    qCTkEntityCpntVacuum* Vac() const { return Get<qCTkEntityCpntVacuum>("vacuum"); }
    // An object with the aspirable settings at position, active.
    Aspirable* MakeObject(const qCVec3& position, qCTkEntityCpntAspirableSettings* own = nullptr)
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(own ? own : &m_oAspirable);
        settings.Append(&m_oStop);
        settings.Append(&m_oAspirated);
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
    qCTkEntityCpntAspirableSettings m_oAspirable;
    CTkMarkCpntSettings m_oStop, m_oAspirated;
    std::vector<std::unique_ptr<qCEntity>> m_vpObjects;
};
} // namespace

TEST_F(TkVacuumTest, CaughtObjectsShrinkIntoTheBarrelAndThoseWithoutSlotsAreConsumed)
{
    Aspirable* kept = MakeObject(qCVec3(0.0f, 1.0f, 1.0f));
    kept->Catch(Vac(), false);
    for (int i = 0; i < 3; ++i)
        Step(kept, 0.1f);
    EXPECT_EQ(kept->GetState(), Aspirable::State_AtBarrel);
    EXPECT_FLOAT_EQ(kept->GetEntity()->GetScale().m_fX, 0.01f);
    EXPECT_FLOAT_EQ(kept->GetEntity()->GetPosition().m_fZ, 0.0f);
    EXPECT_EQ(kept->GetEntity()->GetDeferredNotifyCount(), 0u);
    kept->MarkStored();
    EXPECT_EQ(kept->GetState(), Aspirable::State_InInventory);

    m_oAspirable.m_uInventorySlots = 0;
    Aspirable* consumed = MakeObject(qCVec3(0.0f, 1.0f, 1.0f));
    consumed->Catch(Vac(), false);
    for (int i = 0; i < 3; ++i)
        Step(consumed, 0.1f);
    EXPECT_EQ(consumed->GetEntity()->GetDeferredNotifyCount(), 1u);
}

TEST_F(TkVacuumTest, FreeFlightSlowsToAStopThatActivatesTheStopComponent)
{
    Aspirable* object = MakeObject(qCVec3(0.0f, 0.0f, 0.0f));
    // Not shrunk: the throw goes straight to idle and flies along the barrel.
    Vac()->ThrowObject(object);
    EXPECT_EQ(object->GetState(), Aspirable::State_Idle);
    EXPECT_FLOAT_EQ(object->GetVelocity().m_fZ, 20.0f);
    EXPECT_FLOAT_EQ(object->GetEntity()->GetPosition().m_fZ, 0.1f); // 0.1 in front of the barrel
    object->SetVelocity(qCVec3(1.0f, 0.0f, 0.0f));
    Step(object, 0.25f);
    EXPECT_NEAR(Speed(object), 0.5f, 1e-6f);
    Step(object, 0.25f);
    EXPECT_FLOAT_EQ(Speed(object), 0.0f);
    const f32 x = object->GetEntity()->GetPosition().m_fX;
    EXPECT_NEAR(x, 0.375f, 1e-6f);
    Step(object, 0.25f);
    EXPECT_FLOAT_EQ(object->GetEntity()->GetPosition().m_fX, x); // at rest
}

TEST_F(TkVacuumTest, AnchoredObjectsReturnToRestOrAccumulateAspiration)
{
    m_oAspirable.m_oAnchored.m_oDefault.SetBool(true);
    m_oAspirable.m_bHeldWhileAspirated = false;
    Aspirable* loose = MakeObject(qCVec3(0.0f, 0.0f, 0.0f));
    loose->GetEntity()->SetPosition(qCVec3(1.0f, 0.0f, 0.0f), "test");
    for (int i = 0; i < 5; ++i)
        Step(loose, 0.25f);
    EXPECT_NEAR(loose->GetEntity()->GetPosition().m_fX, 0.0f, 1e-6f); // linear over 1 s
    m_oAspirable.m_bHeldWhileAspirated = true;
    Aspirable* held = MakeObject(qCVec3(0.0f, 0.0f, 2.0f));
    const u32 id = qCHashId(qCTStringRef<qChar>("aspirated")).GetId();
    qIEntityCpnt* aspirated = held->GetEntity()->FindCpntByName(&id);
    for (int i = 0; i < 3; ++i)
    {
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
    Listen(Vac(), qCTkEntityCpntVacuum::kHeavyValueId, heavy);
    std::vector<Aspirable*> objects;
    for (int i = 0; i < 8; ++i)
    {
        objects.push_back(MakeObject(qCVec3(0.0f, 0.0f, 1.0f)));
        Vac()->AddToInventory(objects.back());
    }
    EXPECT_EQ(Vac()->GetInventoryCount(), 8u);
    EXPECT_TRUE(Vac()->IsInventoryFull());
    Aspirable* extra = MakeObject(qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(Vac()->AddToInventory(extra)); // never past the capacity
    EXPECT_EQ(Vac()->GetRawInventoryCount(), 8u);
    Vac()->ThrowObject(Vac()->GetInventory()[Vac()->GetRawInventoryCount() - 1]);
    EXPECT_EQ(Vac()->GetRawInventoryCount(), 7u);
    EXPECT_EQ(Vac()->GetInventory()[6], objects[6]); // the newest left first
    // A capacity below the stored count clamps the published count.
    m_oVacuum.m_oCapacity.m_oDefault.SetInt(6);
    Vac()->UnresolveLinks();
    Vac()->ResolveLinks();
    Vac()->RemoveFromInventory(objects[0]);
    EXPECT_EQ(Vac()->GetInventoryCount(), 6u);
    EXPECT_STREQ(Vac()->GetCounterText(), "6");
    // A stored object whose entity leaves drops out without a throw.
    objects[1]->GetEntity()->LeaveScene();
    EXPECT_EQ(Vac()->GetRawInventoryCount(), 5u);
    EXPECT_EQ(count.m_vValues.back(), "5");
    EXPECT_EQ(full.m_vValues.back(), "0");
    EXPECT_EQ(heavy.m_vValues.back(), "0");
    Vac()->EmptyInventory();
    EXPECT_TRUE(Vac()->IsInventoryEmpty());
    EXPECT_EQ(objects[2]->GetEntity()->GetDeferredNotifyCount(), 1u);
}

TEST_F(TkVacuumTest, AHeavyObjectFillsTheVacuumAndColoursTheCounter)
{
    qCTkEntityCpntAspirableSettings heavy;
    heavy.m_bHeavy = true;
    Aspirable* rock = MakeObject(qCVec3(0.0f, 1.0f, 0.1f), &heavy);
    qCTVector<Aspirable*> candidates;
    candidates.Append(rock);
    Aspirable* pebble = MakeObject(qCVec3(0.0f, 1.0f, 0.2f));
    candidates.Append(pebble);
    Vac()->SetCandidates(candidates);
    qSTime frame;
    frame.m_fElapsed = 0.1f;
    Vac()->Use(-1.0f, frame);
    Vac()->PostUpdate(frame);
    EXPECT_EQ(rock->GetState(), Aspirable::State_LastCaught);
    EXPECT_EQ(Vac()->GetRawInventoryCount(), 1u); // heavy: nothing more is caught
    EXPECT_EQ(pebble->GetState(), Aspirable::State_Idle);
    EXPECT_TRUE(Vac()->HoldsHeavyObject());
    EXPECT_TRUE(Vac()->IsCounterAlert());
    Vac()->EmptyInventory();
    m_vpObjects.clear();
}

namespace
{
// Writes the members as data of stored version m_uVersion holds them.
struct COldAspirableSettings : qCTkEntityCpntAspirableSettings
{
    bool Serialize(qISerializer& s) override
    {
        const u32 v = m_uVersion;
        qIEntityCpntSettings::Serialize(s);
        s.SerializeObject(m_oCatchCpnt, nullptr);
        s.SerializeObject(m_oThrowCpnt, nullptr);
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
    for (u32 v : {0u, 1u, 2u, 5u, 9u, 10u, 12u, 13u, 14u, 16u})
    {
        SCOPED_TRACE(v);
        COldAspirableSettings written;
        written.m_uVersion = v;
        written.m_uInventorySlots = 3;
        written.m_bHeavy = true;
        written.m_bKeyObject = true;
        written.m_fBarrelBackOffset = 0.4f;
        written.m_bHeldWhileAspirated = false;
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&written, "Aspirable"));
        CRecordingLoader loader(records);
        loader.m_FileVersions[qIEntityCpntSettings::kTypeId] = {1, qIEntityCpntSettings::kVersionMinor};
        loader.m_FileVersions[qCTkEntityCpntAspirableSettings::kTypeId] = {1, u16(v)};
        qCTkEntityCpntAspirableSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Aspirable"));
        EXPECT_EQ(loader.GetPosition(), records.size());
        EXPECT_FLOAT_EQ(read.m_oSpeed.m_oDefault.GetFloat(), v < 2 ? 30.0f : 20.0f);
        EXPECT_FLOAT_EQ(read.m_oCatchRadius.m_oDefault.GetFloat(), v == 1 ? 0.75f : 0.25f);
        EXPECT_EQ(read.m_uInventorySlots, v >= 5 ? 3u : 1u);
        EXPECT_EQ(read.m_bHeldWhileAspirated, v < 11);
        EXPECT_EQ(read.m_bHeavy, v >= 12);
        EXPECT_FLOAT_EQ(read.m_fBarrelBackOffset, v >= 15 ? 0.4f : 0.1f);
        EXPECT_EQ(read.m_bKeyObject, v >= 16);
    }
}
