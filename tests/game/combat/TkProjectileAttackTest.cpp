// The projectile attack: the overlap of consecutive sweeps by the margin, the damage sent to a hit
// entity (landing only where a hittable takes it), and the stored forms per minor version.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "game/combat/TkProjectileAttack.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TkProjectileAttackTests
{

namespace
{
// Runs one entity through its whole scene life: built from the listed settings and entered in the
// constructor, left in the destructor. The host must be declared before it, so that it is still
// there when the entity leaves.
struct SEntity
{
    SEntity(CTestEntityHost& host, std::initializer_list<qIEntityCpntSettings*> settings)
    {
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* s : settings)
            list.Append(s);
        m_oEntity.SetSceneHost(&host);
        m_oEntity.Build(list);
        m_oEntity.EnterScene();
    }
    // The destructor body runs before the members are destroyed, so the entity leaves the scene
    // while it is still complete.
    ~SEntity() { m_oEntity.LeaveScene(); }
    qCEntity m_oEntity;
};
} // namespace

TEST(TkProjectileAttack, SweepsOverlapByTheMargin)
{
    EnsureMetaStarted();
    // The stored default 0.2, then the two ends: 0 starts a sweep at the current position with no
    // overlap, 1 starts it at the previous position.
    for (f32 margin : {0.2f, 0.0f, 1.0f})
    {
        // A new host and entity for each margin, so that no previous position carries over from
        // the last round.
        CTestEntityHost host;
        qCTkEntityCpntProjectileAttackSettings settings;
        settings.m_fMarginPercentage = margin;
        SEntity shot(host, {&settings});
        // The cast is unchecked; it holds because the attack's settings are the first in the list.
        auto* attack = static_cast<qCTkEntityCpntProjectileAttack*>(shot.m_oEntity.GetCpnts()[0]);
        // Activated while the entity still stands at the origin, the previous position that the
        // first expected start counts from.
        attack->Activate();
        shot.m_oEntity.SetPosition(qCVec3(10.0f, 0.0f, 0.0f), "test");
        attack->Sweep();
        // Back from 10 towards the previous position 0 by the margin.
        EXPECT_NEAR(attack->GetSweepStart().m_fX, 10.0f * (1.0f - margin), 1e-5f) << margin;
        shot.m_oEntity.SetPosition(qCVec3(20.0f, 0.0f, 0.0f), "test");
        attack->Sweep();
        // With a margin of 0.2 this is 10 × 0.2 + 20 × 0.8 = 18: a fifth of the 10 units just
        // travelled, back from 20.
        EXPECT_NEAR(attack->GetSweepStart().m_fX, 10.0f * margin + 20.0f * (1.0f - margin), 1e-5f) << margin;
        // The sweeps above are called by hand, so the registration for the step phase is checked
        // on its own.
        EXPECT_TRUE(attack->IsPhaseRegistered(EntityPhase_Step));
    }
}

TEST(TkProjectileAttack, DamageLandsOnlyWhereAHittableTakesIt)
{
    EnsureMetaStarted();
    CTestEntityHost host;
    qCEntityCpntBasicDamageSettings damage;
    damage.m_oName.SetNameString("Damage"_qs);
    damage.m_oAmountValuePicker.m_oDefault.SetFloat(3.0f);
    qCTkEntityCpntProjectileAttackSettings settings;
    // The link is by name: this id has to match the name given to the damage settings above, or
    // the attack finds no damage to send.
    settings.m_oCollisionDamageSettingsCpnt.m_oMainId.SetNameString("Damage"_qs);
    // The attack's settings come first because the next line takes the component at index 0.
    SEntity shot(host, {&settings, &damage});
    auto* attack = static_cast<qCTkEntityCpntProjectileAttack*>(shot.m_oEntity.GetCpnts()[0]);

    qCEntityCpntHittableSettings hittable;
    hittable.m_oName.SetNameString("Hittable"_qs);
    // Nothing in the test activates the target's components, so they have to start active.
    hittable.m_bInitiallyActive = true;
    qCEntityCpntHitPointSettings hitPoints;
    hitPoints.m_bInitiallyActive = true;
    hitPoints.m_oHittableCpnt.m_oMainId.SetNameString("Hittable"_qs);
    hitPoints.m_oMaxHitPointValuePicker.m_oDefault.SetFloat(10.0f);
    SEntity target(host, {&hittable, &hitPoints});
    // An entity without components has no hittable, so the same damage has nowhere to land.
    SEntity wall(host, {});
    // Called directly, without activating the attack or sweeping. The hit takes 3 of the 10 hit
    // points and leaves 7.
    EXPECT_TRUE(attack->_DamageHit(target.m_oEntity, qCVec3(1.0f, 0.0f, 0.0f), qCVec3(-1.0f, 0.0f, 0.0f)));
    auto* points = static_cast<qCEntityCpntHitPoint*>(target.m_oEntity.FindCpnt(qCEntityCpntHitPoint::GetStaticMetaClass()));
    EXPECT_EQ(points->GetHitPoints(), 7.0f);
    EXPECT_FALSE(attack->_DamageHit(wall.m_oEntity, qCVec3(), qCVec3())) << "nothing takes the hit";
    // The settings name no interactor, so even the entity that just took damage gives false.
    EXPECT_FALSE(attack->_InteractWithHit(target.m_oEntity)) << "no linked interactor";
}

TEST(TkProjectileAttackSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u, 2u, 3u})
    {
        qCTkEntityCpntProjectileAttackSettings written;
        // Differs from the default 0.2, so a value that was stored can be told from one that was
        // left out.
        written.m_fMarginPercentage = 0.5f;
        written.m_oLinkedInteractorCpnt.m_oMainId.SetNameString("Hands"_qs);
        written.m_AttackCollisionFilter = qCPhysicFilter(-1, 6u, 9u);
        written.m_oPhysicCollisionFilter = qCPhysicFilter(-1, 3u, 12u);
        written.m_oActivateOnPhysicCollisionCpnt.m_oMainId.SetNameString("Bounce"_qs);
        // Declared outside the block, since the text is written under the older version and read
        // after it.
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntProjectileAttackSettings::GetStaticMetaClass()};
            // Lives for this block alone: the save runs while it is in force, the load below after
            // it has gone.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntProjectileAttackSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        // The two filters hold different numbers, so a mask or group read into the wrong filter
        // would show.
        EXPECT_EQ(read.m_AttackCollisionFilter.m_uMask, 9u);
        EXPECT_EQ(read.m_oPhysicCollisionFilter.m_uGroup, 3u);
        EXPECT_NE(read.m_oActivateOnPhysicCollisionCpnt.m_oMainId.GetId(), 0u);
        EXPECT_EQ(read.m_fMarginPercentage, minor >= 2 ? 0.5f : 0.2f) << minor;
        // An id of 0 means that no component is named, which is what a reader gets from minors 0
        // to 2.
        EXPECT_EQ(read.m_oLinkedInteractorCpnt.m_oMainId.GetId() != 0, minor >= 3) << minor;
    }
}
// The editor knows the seven members under their names, in its order and groups; the margin set
// through its attribute lands in the member.
TEST(TkProjectileAttackSettings, ReflectionNamesAndGroups)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCTkEntityCpntProjectileAttackSettings::GetStaticMetaClass();
    EXPECT_EQ(ToStdString(meta->GetLabel()), "Tiklins Projectile Attack");
    std::vector<std::string> names, groups;
    const qIMetaAttribute* margin = nullptr;
    for (const qIMetaAttribute* attribute : meta->GetAttributes())
    {
        names.push_back(ToStdString(attribute->GetName()));
        groups.push_back(ToStdString(attribute->GetGroup()));
        if (names.back() == "m_fMarginPercentage")
            margin = attribute;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_fMarginPercentage", "m_oLinkedInteractorCpnt",
                                               "m_oCollisionDamageSettingsCpnt", "m_AttackCollisionFilter",
                                               "m_oActivateOnAttackCollisionCpnt", "m_oPhysicCollisionFilter",
                                               "m_oActivateOnPhysicCollisionCpnt"}));
    EXPECT_EQ(groups, (std::vector<std::string>{"", "", "Attack", "Attack", "Attack", "Collide", "Collide"}));
    // Stops here if the loop met no margin attribute, since the pointer is used below.
    ASSERT_NE(margin, nullptr);
    qCTkEntityCpntProjectileAttackSettings settings;
    f32 half = 0.5f;
    qCVariant value;
    // The variant refers to the local and holds no number of its own, so the local has to live
    // until the value is set.
    value.SetReferenceTo(half);
    ASSERT_TRUE(margin->SetValue(&settings, value));
    EXPECT_EQ(settings.m_fMarginPercentage, 0.5f);
}
} // namespace TkProjectileAttackTests
