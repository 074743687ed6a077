// The platform movement compensation: how much of a horizontal movement it takes back for each
// reference direction, the gate, vertical movements, and moving only on changes while active.
#include "game/level_mechanics/TkPlatformMovementCompensation.h"

#include "app/SettingsTestSupport.h"
#include "game/player/TkPlayerTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Publishes a movement vector on demand, as a platform does.
class CTkMovementSourceCpnt : public qIEntityCpnt
{
    Q_META_CLASS(CTkMovementSourceCpnt, 0x7E6D1301u)

public:
    static constexpr u32 kMovementValueId = 0x7E6D130Au;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override
    {
        // Other ids go to the base class, so a picker reaches these listeners only with
        // kMovementValueId.
        return valueId == kMovementValueId ? &m_oListeners : qIEntityCpnt::GetValueListeners(valueId);
    }
    void Publish(const qCVec3& v) { PublishEntityValue(m_oListeners, qCEntityValueUnionArg(qCEntityValueUnion(v))); }

    qCEntityValueListeners m_oListeners;
};

class CTkMovementSourceSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CTkMovementSourceSettings, 0x7E6D1302u)

public:
    // Ties the settings to the component, which is how Source() finds a CTkMovementSourceCpnt
    // under the name given to the settings.
    const qIMetaClass* GetCpntMetaClass() const override { return CTkMovementSourceCpnt::s_pMetaClass; }
};
} // namespace

// Registered at global scope between two unnamed namespace blocks; the class names still resolve
// because both blocks belong to this translation unit.
Q_META_CLASS_REGISTER(CTkMovementSourceCpnt, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CTkMovementSourceSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)

namespace
{
class TkPlatformMovementCompensationTest : public TkPlayerEntityTest
{
protected:
    // Names, picker source and defaults are set before Build, and the entity is placed before
    // Activate. Direction and gate get no source here, so their pickers' defaults supply the
    // values.
    void Start(const qCVec3& direction, f32 gate)
    {
        TkName(m_oSource, "platform");
        TkName(m_oSettings, "compensation");
        // The name must match the one given to m_oSource above. The id stays positive as i32
        // because it lies below 0x80000000.
        m_oSettings.m_oMovement.SetSource("platform"_qs, i32(CTkMovementSourceCpnt::kMovementValueId));
        m_oSettings.m_oReferenceDirection.m_oDefault.SetVec3(direction);
        m_oSettings.m_oCompensationEnabled.m_oDefault.SetFloat(gate);
        Add(m_oSource);
        Add(m_oSettings);
        Build();
        // Moved() subtracts this same position, so the two literals must change together.
        m_pEntity->SetPosition(qCVec3(10.0f, 2.0f, -4.0f), "");
        Compensation()->Activate();
    }
    // Looked up on each call, since the table test rebuilds the entity for every row and a kept
    // pointer would dangle.
    qCTkEntityCpntPlatformMovementCompensation* Compensation() const
    {
        return Get<qCTkEntityCpntPlatformMovementCompensation>("compensation");
    }
    CTkMovementSourceCpnt* Source() const { return Get<CTkMovementSourceCpnt>("platform"); }
    // Where the entity went, from where Start put it.
    qCVec3 Moved() const { return m_pEntity->GetPosition() - qCVec3(10.0f, 2.0f, -4.0f); }

    CTkMovementSourceSettings m_oSource;
    qCTkEntityCpntPlatformMovementCompensationSettings m_oSettings;
};

struct SCompensationCase
{
    const char* m_szName;
    qCVec3 m_v3Direction;
    f32 m_fGate;
    qCVec3 m_v3Movement;
    qCVec3 m_v3Expected;
};
} // namespace

TEST_F(TkPlatformMovementCompensationTest, EachDirectionTakesBackItsShareOfTheHorizontalMovement)
{
    // Cosine and sine of 60 degrees, giving a unit direction in the XZ plane. That row expects 1.2
    // of the 2 units back, a share of 0.6, between the full share near parallel and none at 90
    // degrees.
    const f32 c60 = 0.5f, s60 = std::sqrt(3.0f) / 2.0f;
    const SCompensationCase cases[] = {
        {"parallel", {1, 0, 0}, 1.0f, {2, 0, 0}, {-2, 0, 0}},
        {"opposite", {-3, 0, 0}, 1.0f, {2, 0, 1}, {-2, 0, -1}},
        {"within 33 degrees is full", {1, 0, 0.6f}, 1.0f, {2, 0, 0}, {-2, 0, 0}},
        {"60 degrees", {c60, 0, s60}, 1.0f, {2, 0, 0}, {-1.2f, 0, 0}},
        {"perpendicular", {0, 0, 1}, 1.0f, {2, 0, 0}, {0, 0, 0}},
        {"the vertical part stays", {1, 5, 0}, 1.0f, {2, 7, 0}, {-2, 0, 0}},
        {"a vertical movement is ignored", {1, 0, 0}, 1.0f, {0, 3, 0}, {0, 0, 0}},
        {"gate at 0", {1, 0, 0}, 0.0f, {2, 0, 0}, {0, 0, 0}},
        {"gate below 0", {1, 0, 0}, -1.0f, {2, 0, 0}, {0, 0, 0}},
        {"a vertical direction is none", {0, 1, 0}, 1.0f, {2, 0, 0}, {0, 0, 0}},
    };
    for (const SCompensationCase& c : cases)
    {
        // Start adds both settings again for each row, so the previous row's list and entity are
        // dropped first.
        m_vpSettings = {};
        m_pEntity.reset();
        Start(c.m_v3Direction, c.m_fGate);
        Source()->Publish(c.m_v3Movement);
        const qCVec3 moved = Moved();
        EXPECT_NEAR(moved.m_fX, c.m_v3Expected.m_fX, 1e-5f) << c.m_szName;
        // Compared exactly, because height must not change at all: 2 - 2 is 0 without rounding.
        EXPECT_EQ(moved.m_fY, 0.0f) << c.m_szName;
        EXPECT_NEAR(moved.m_fZ, c.m_v3Expected.m_fZ, 1e-5f) << c.m_szName;
        // Asked for after the move was measured, it must still give the full vector for the last
        // published movement.
        const qCVec3 computed = Compensation()->ComputeCompensation();
        EXPECT_NEAR(computed.m_fX, c.m_v3Expected.m_fX, 1e-5f) << c.m_szName;
        EXPECT_NEAR(computed.m_fZ, c.m_v3Expected.m_fZ, 1e-5f) << c.m_szName;
    }
}

TEST_F(TkPlatformMovementCompensationTest, ItMovesOnChangesOnlyAndOnlyWhileActive)
{
    Start(qCVec3(1.0f, 0.0f, 0.0f), 1.0f);
    Source()->Publish(qCVec3(1.0f, 0.0f, 0.0f));
    // A move on every publish would end at -2 instead of -1.
    Source()->Publish(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(Moved().m_fX, -1.0f, 1e-6f) << "the same value twice moves once";
    // The new value counts whole, not as a difference from the last one: -1 - 0.5 = -1.5.
    Source()->Publish(qCVec3(0.5f, 0.0f, 0.0f));
    EXPECT_NEAR(Moved().m_fX, -1.5f, 1e-6f);
    Compensation()->Deactivate();
    // Were it still active, this would bring the total to -4.5.
    Source()->Publish(qCVec3(3.0f, 0.0f, 0.0f));
    EXPECT_NEAR(Moved().m_fX, -1.5f, 1e-6f) << "inactive, it leaves the entity alone";
}

TEST(TkPlatformMovementCompensationSettings, ItsPickersRoundTripWithTheirDefaults)
{
    EnsureMetaStarted();
    qCTkEntityCpntPlatformMovementCompensationSettings fresh;
    // With a gate of 0 by default, nothing is compensated until the gate is set, as the "gate at
    // 0" row shows.
    EXPECT_EQ(fresh.m_oCompensationEnabled.m_oDefault.GetFloat(), 0.0f);
    EXPECT_EQ(fresh.m_oMovement.m_oDefault.GetType(), qCEntityValueUnion::Type_Vec3);
    qCTkEntityCpntPlatformMovementCompensationSettings written;
    // The 7 is an arbitrary id; only its return after loading matters.
    written.m_oMovement.SetSource("platform"_qs, 7);
    written.m_oReferenceDirection.m_oDefault.SetVec3(qCVec3(0.0f, 0.0f, 1.0f));
    written.m_oCompensationEnabled.m_oDefault.SetFloat(1.0f);
    qCTkEntityCpntPlatformMovementCompensationSettings read;
    ASSERT_TRUE(LoadFromText(SaveToText(written), read));
    EXPECT_EQ(read.m_oMovement.m_iValueId, 7);
    EXPECT_EQ(read.m_oReferenceDirection.m_oDefault.GetVec3().m_fZ, 1.0f);
    EXPECT_EQ(read.m_oCompensationEnabled.m_oDefault.GetFloat(), 1.0f);
    EXPECT_EQ(qCTkEntityCpntPlatformMovementCompensationSettings::GetStaticMetaClass()->GetLabel(),
              "Tiklins PlatformMovementCompensation"_qs);
}
