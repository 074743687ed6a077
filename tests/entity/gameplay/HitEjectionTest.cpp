// The hit ejection computer: the velocity it gives a spawned entity around its locator, and its
// listening to the entity's spawner components.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/gameplay/HitEjection.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The tolerance is absolute and applies to each component, so rounding in the faded speeds, which
// run up to 200 here, does not fail a case.
void ExpectEjectionVec(const qCVec3& a, const qCVec3& b)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-3f);
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-3f);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-3f);
}

// Keeps each impulse as a velocity and origin pair in order of arrival, so a test can tell one
// ejection given twice from one stronger ejection.
struct CEjectionImpulses
{
    void On(const qCVec3& velocity, const qCVec3& origin) { m_vImpulses.emplace_back(velocity, origin); }
    std::vector<std::pair<qCVec3, qCVec3>> m_vImpulses;
};

class HitEjectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oSpawner.m_oName.SetNameString("spawner"_qs);
    }
    // Destroys the entity while the settings and the host it was given by pointer are still alive.
    void TearDown() override { m_pEntity.reset(); }

    // Builds the entity from the settings as they stand, so a test changes them before calling
    // this. The list order matters: the spawner comes first and the ejection second, and the
    // unchecked casts on indices 0 and 1 rely on it. The entity owns the returned component, which
    // is left inactive.
    qCEntityCpntHitEjection* Make()
    {
        m_vpSettings.Clear();
        m_vpSettings.Append(&m_oSpawner);
        m_vpSettings.Append(&m_oEjection);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        return static_cast<qCEntityCpntHitEjection*>(m_pEntity->GetCpnts()[1]);
    }
    void PickSpawner()
    {
        // Ownership passes to the ejection settings, so the picker is not deleted here. It finds
        // the spawner through the name given in SetUp.
        auto* picker = new qCEntityCpntPicker;
        picker->m_oMainId.SetNameString("spawner"_qs);
        m_oEjection.AddSpawnerPicker(picker);
    }

    CTestEntityHost m_oHost;
    qCEntityCpntEntitySpawnerSettings m_oSpawner;
    qCEntityCpntHitEjectionSettings m_oEjection;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(HitEjectionTest, AxialAndRadialSpeedsFadeAwayFromTheAxisAndTheOrigin)
{
    // The locator is the entity's frame: origin at 0, axis +Z.
    struct Case
    {
        const char* name;
        qCVec3 position;
        qCVec3 velocity;
    };
    // The rows fit an axial speed of 100, a radial speed of 100 and a radius of 1. The axial part
    // fades with the distance from the axis, the radial part with the distance from the origin. At
    // (0, 0, 0.5) the axial part stays 100 and the radial part is 50, giving 150 along +Z. At
    // (0.5, 0, 0) both are halved, but the radial part points along +X.
    const Case cases[] = {
        {"at the origin: both along the axis", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 200.0f}},
        {"on the axis, half the radius", {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 150.0f}},
        {"beside the axis, half the radius", {0.5f, 0.0f, 0.0f}, {50.0f, 0.0f, 50.0f}},
        {"on the axis, at the radius", {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 100.0f}},
        {"beyond the radius off the axis", {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    qCEntityCpntHitEjection* ejection = Make();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCVec3 velocity, origin;
        ASSERT_TRUE(ejection->ComputeEjection(c.position, velocity, origin));
        ExpectEjectionVec(velocity, c.velocity);
        ExpectEjectionVec(origin, qCVec3(0.0f, 0.0f, 0.0f));
    }
}

TEST_F(HitEjectionTest, NoRadiusThrowsNothing)
{
    // Has to come before Make, which builds the component from these settings.
    m_oEjection.m_oRadiusValuePicker.m_oDefault.SetFloat(0.0f);
    qCVec3 velocity, origin;
    EXPECT_FALSE(Make()->ComputeEjection(qCVec3(), velocity, origin));
}

TEST_F(HitEjectionTest, EverySpawnerPickerEjectsWhileActive)
{
    // Two pickers naming the same spawner: each spawn is ejected twice.
    PickSpawner();
    PickSpawner();
    m_oEjection.m_fSpeedScale = 0.5f;
    qCEntityCpntHitEjection* ejection = Make();
    auto* spawner = static_cast<qCEntityCpntEntitySpawner*>(m_pEntity->GetCpnts()[0]);

    qCEntity spawned;
    CEjectionImpulses log;
    spawned.m_vImpulseListeners.Append(qCEntity::ImpulseListener::FromMember<&CEjectionImpulses::On>(&log));
    // The entity is in the scene but the ejection has not been activated, so this spawn must leave
    // no impulse.
    spawner->NotifySpawned(&spawned);
    EXPECT_TRUE(log.m_vImpulses.empty()) << "inactive";

    ejection->Activate();
    spawner->NotifySpawned(&spawned);
    ASSERT_EQ(log.m_vImpulses.size(), 2u);
    // The second impulse is a whole one: 200 at the origin times the speed scale of 0.5 gives 100.
    ExpectEjectionVec(log.m_vImpulses[1].first, qCVec3(0.0f, 0.0f, 100.0f));

    ejection->Deactivate();
    spawner->NotifySpawned(&spawned);
    EXPECT_EQ(log.m_vImpulses.size(), 2u);
    // The spawned entity dies with this test body, before TearDown destroys the spawner's entity,
    // so the link between them is cleared first.
    spawned.SetLinkedEntity(nullptr);
}

TEST_F(HitEjectionTest, StoredForms)
{
    PickSpawner();
    m_oEjection.m_oRadialSpeedValuePicker.m_oDefault.SetFloat(7.0f);
    m_oEjection.m_fSpeedScale = 2.0f;
    const std::string text = SaveToText(m_oEjection);
    qCEntityCpntHitEjectionSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_oRadialSpeedValuePicker.m_oDefault.GetFloat(), 7.0f);
    EXPECT_EQ(read.m_fSpeedScale, 2.0f);
    ASSERT_EQ(read.m_vpSpawnerCpnts.GetCount(), 1u);
    EXPECT_EQ(read.m_vpSpawnerCpnts[0]->m_oMainId.GetId(), m_oSpawner.m_oName.GetId());
    // PickSpawner sets no required class, yet the picker that was read back must have one.
    EXPECT_EQ(read.m_vpSpawnerCpnts[0]->m_pRequiredClass, qCEntityCpntEntitySpawner::s_pMetaClass);

    // A file naming one picker twice: kept once (the settings free each picker they hold).
    PickSpawner();
    std::string twice = SaveToText(m_oEjection);
    const size_t first = twice.find("Vector[0]=&");
    const size_t second = twice.find("Vector[1]=&");
    ASSERT_NE(second, std::string::npos) << twice;
    // 11 is the length of "Vector[0]=&", so this takes what follows the ampersand up to the line
    // end.
    const std::string index = twice.substr(first + 11, twice.find('\n', first) - first - 11);
    // Both entries now refer to the same stored object.
    twice.replace(second + 11, twice.find('\n', second) - second - 11, index);
    qCEntityCpntHitEjectionSettings once;
    ASSERT_TRUE(LoadFromText(twice, once)) << twice;
    EXPECT_EQ(once.m_vpSpawnerCpnts.GetCount(), 1u);
}
