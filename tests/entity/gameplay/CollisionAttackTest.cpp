// The collision attack over a scripted collision volume: hits per activation, re-hits, single
// hits and the contacts that are not entities.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/CollisionAttack.h"
#include "entity/gameplay/GpnTargetAttack.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/ZoneAttack.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "physics/FakePhysicWorldTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A collision volume whose contact groups the test sets.
class CContactsCpnt : public qIEntityCpnt, public qIEntityCollisionContacts
{
    Q_META_CLASS(CContactsCpnt, 0x7E6C0C01u)

public:
    bool IsVolumeActive() const override { return m_bActive; }
    // Counts passes instead of computing anything, so a test can tell how often the attack
    // refreshed the volume. The groups stay exactly as the test set them.
    void UpdateContacts() override { ++m_uUpdates; }
    // Assigns over whatever the caller's vector held, so groups from an earlier pass don't pile up
    // in it.
    void GetContactGroups(std::vector<qSCollisionContactGroup>& out) const override { out = m_vGroups; }
    qCMatrix4 GetVolumeMatrix() const override { return qCMatrix4::Identity; }

    bool m_bActive = true;
    u32 m_uUpdates = 0;
    // Each group holds a bare pointer to the touching object, so that object has to outlive the
    // entity that owns this component.
    std::vector<qSCollisionContactGroup> m_vGroups;
};

class CContactsCpntSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CContactsCpntSettings, 0x7E6C0C02u)

public:
    // Links the settings to the component: building an entity from these settings yields a
    // CContactsCpnt, which Volume() relies on for its cast.
    const qIMetaClass* GetCpntMetaClass() const override { return CContactsCpnt::s_pMetaClass; }
};

Q_META_CLASS_REGISTER(CContactsCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CContactsCpntSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)

void KeepContactPoint(std::vector<qCVec3>* out, const qCEntityValueUnionArg& value)
{
    // Appends one entry per published value, so the vector's size also tells how many contacts
    // published a point.
    out->push_back(value.GetValue().GetVec3());
}

// Listener that logs each hit a target receives. The two vectors grow together, so index i in both
// belongs to the same hit.
struct CCollisionHits
{
    void On(const qSEntityHitEvent& event)
    {
        // An event without a source still adds an entry, but a null one, which keeps both vectors
        // the same length.
        m_vpDamages.push_back(event.m_pSource ? event.m_pDamage : nullptr);
        m_vpFeedbacks.push_back(event.m_pFeedback);
    }
    // Kept for counting and for comparing addresses only. The log doesn't own the records, so
    // nothing here should dereference them later.
    std::vector<const qCBasicDamage*> m_vpDamages;
    std::vector<const qCBasicDamageFeedback*> m_vpFeedbacks;
};

// An entity touching the volume; with a hittable it accepts the hits, without one it ignores them.
struct SCollisionTarget
{
    std::unique_ptr<qCEntity> m_pEntity;
    qCFakePhysicObject m_oObject;
    CCollisionHits m_oLog;
};

class CollisionAttackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // Settings are changed before any entity is built from them; AddTarget builds its hittable
        // targets from this one shared object.
        m_oHittable.m_bInitiallyActive = true;
    }
    void TearDown() override
    {
        // The attacker goes first, because its volume holds raw pointers to the objects inside the
        // targets.
        m_pEntity.reset();
        m_vTargets.clear();
    }

    // Builds the attacking entity from the fixture's settings and brings it into the scene, but
    // leaves the attack inactive so that a test can add contacts and listeners first. Any change
    // to m_oAttack has to come before this call.
    qCEntityCpntCollisionAttack* Make()
    {
        // One test calls Make twice; without clearing, the second entity would be built from six
        // settings instead of three.
        m_vpSettings.Clear();
        // The order fixes the component indices: volume 0, damage 1, attack 2. Volume() and the
        // return below use these numbers with unchecked casts.
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oVolume, &m_oDamage, &m_oAttack})
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        return static_cast<qCEntityCpntCollisionAttack*>(m_pEntity->GetCpnts()[2]);
    }
    // Needs a built entity, so Make has to run before this and before AddTarget.
    CContactsCpnt* Volume() const { return static_cast<CContactsCpnt*>(m_pEntity->GetCpnts()[0]); }
    // A touching entity; its contact group goes to the volume.
    SCollisionTarget& AddTarget(bool hittable)
    {
        // Targets live behind unique_ptr so that their addresses survive growth of the vector. The
        // contact group, the hit listener and the returned reference all point into the target,
        // and tests add up to three.
        auto& target = m_vTargets.emplace_back(std::make_unique<SCollisionTarget>());
        target->m_pEntity = std::make_unique<qCEntity>();
        target->m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        // With the hittable as the sole setting it becomes component 0, which the cast further
        // down depends on.
        if (hittable)
            settings.Append(&m_oHittable);
        target->m_pEntity->Build(settings);
        target->m_pEntity->EnterScene();
        if (hittable)
        {
            auto* cpnt = static_cast<qCEntityCpntHittable*>(target->m_pEntity->GetCpnts()[0]);
            cpnt->Activate();
            cpnt->m_oHitListeners.ConnectMember<&CCollisionHits::On>(&target->m_oLog);
            // The user data is the way from a touched physics object back to a component, and it
            // comes with the meta class that tells its type.
            target->m_oObject.SetUserData(cpnt, qCEntityCpntHittable::s_pMetaClass);
        }
        else
        {
            // An entity that takes no hits still owns its object through a component.
            m_vpPlainCpnts.push_back(std::make_unique<CJournalCpnt>());
            // The component isn't built from settings here, so it is tied to its entity by hand;
            // m_vpPlainCpnts keeps it alive.
            m_vpPlainCpnts.back()->Init(target->m_pEntity.get());
            target->m_oObject.SetUserData(m_vpPlainCpnts.back().get(), CJournalCpnt::s_pMetaClass);
        }
        qSCollisionContactGroup group;
        group.m_pOther = &target->m_oObject;
        // Two points at x = 1 and x = 3 give a mean of (1 + 3) / 2 = 2, a position that neither
        // point has, so a test can tell the mean from the first or last point.
        group.m_vPoints = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {{3.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}};
        // Groups are kept in the order of the AddTarget calls, and the single-hit test depends on
        // that order.
        Volume()->m_vGroups.push_back(group);
        return *target;
    }
    void Step() { m_oHost.RunPhase(EntityPhase_Step, 0.1f); }

    CTestEntityHost m_oHost;
    CContactsCpntSettings m_oVolume;
    qCEntityCpntBasicDamageSettings m_oDamage;
    qCEntityCpntCollisionAttackSettings m_oAttack;
    qCEntityCpntHittableSettings m_oHittable;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    std::vector<std::unique_ptr<SCollisionTarget>> m_vTargets;
    std::vector<std::unique_ptr<CJournalCpnt>> m_vpPlainCpnts;
};
} // namespace

TEST_F(CollisionAttackTest, TouchingEntitiesAreHitOncePerActivationOrOnEveryPass)
{
    // Both modes share one body; it has to leave no entity or target behind, since the fixture
    // isn't set up again between rounds.
    for (bool rehit : {false, true})
    {
        SCOPED_TRACE(rehit);
        m_oAttack.m_bRehitEntities = rehit;
        qCEntityCpntCollisionAttack* attack = Make();
        SCollisionTarget& a = AddTarget(true);
        SCollisionTarget& b = AddTarget(true);
        // Static geometry: its object has no entity component behind it.
        qCFakePhysicObject wall;
        // The group points at the local wall, so the entity has to be gone before this round of
        // the loop ends.
        qSCollisionContactGroup group;
        group.m_pOther = &wall;
        group.m_vPoints = {{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}};
        Volume()->m_vGroups.push_back(group);

        std::vector<qCVec3> points;
        // Connected before Activate, because activation itself runs the first pass and publishes
        // its points.
        attack->GetValueListeners(qCEntityCpntCollisionAttack::kContactPointValueId)
            ->Append(qCEntityValueListener::FromFunction<&KeepContactPoint>(&points));
        attack->Activate();
        // One damage record for the pass, a feedback each.
        ASSERT_EQ(a.m_oLog.m_vpDamages.size(), 1u);
        ASSERT_EQ(b.m_oLog.m_vpDamages.size(), 1u);
        EXPECT_NE(a.m_oLog.m_vpFeedbacks[0], b.m_oLog.m_vpFeedbacks[0]);
        // Two entries for three groups: the wall publishes nothing, otherwise its point at the
        // origin would show up here.
        EXPECT_EQ(points, (std::vector<qCVec3>{{2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}})) << "the mean point";

        Step();
        Step();
        // Activation and two steps make three passes. With re-hits each pass hits, giving 3;
        // without them only the first does, giving 1.
        EXPECT_EQ(a.m_oLog.m_vpDamages.size(), rehit ? 3u : 1u);
        // The contacts are refreshed once per pass in both modes, even when no entity is left to
        // hit.
        EXPECT_EQ(Volume()->m_uUpdates, 3u);
        // A new activation hits again.
        attack->Deactivate();
        attack->Activate();
        // Deactivating forgets who was hit, so one more pass adds one hit: 3 + 1 = 4 with re-hits,
        // 1 + 1 = 2 without.
        EXPECT_EQ(b.m_oLog.m_vpDamages.size(), rehit ? 4u : 2u);
        attack->Deactivate();
        // Ends the entity while the wall, the point list and the targets it refers to still exist.
        m_pEntity.reset();
        m_vTargets.clear();
    }
}

TEST_F(CollisionAttackTest, SingleHitEndsAtTheFirstAcceptedHit)
{
    m_oAttack.m_bSingleHit = true;
    // Re-hits are on so that a missing second hit can only come from the single-hit rule, not from
    // the memory of entities already hit.
    m_oAttack.m_bRehitEntities = true;
    qCEntityCpntCollisionAttack* attack = Make();
    // Placed first on purpose: if an unaccepted hit ended the pass, the accepting target behind it
    // would get nothing.
    AddTarget(false); // takes the hit but accepts nothing
    SCollisionTarget& accepting = AddTarget(true);
    SCollisionTarget& last = AddTarget(true);
    attack->Activate();
    EXPECT_EQ(accepting.m_oLog.m_vpDamages.size(), 1u);
    EXPECT_TRUE(last.m_oLog.m_vpDamages.empty()) << "the pass stopped";
    EXPECT_TRUE(attack->IsDone());
    Step();
    // With re-hits on, this step would have raised the count to 2 if the attack were still
    // running.
    EXPECT_EQ(accepting.m_oLog.m_vpDamages.size(), 1u) << "done until the next activation";
    attack->Deactivate();
    attack->Activate();
    EXPECT_EQ(accepting.m_oLog.m_vpDamages.size(), 2u);
    attack->Deactivate();
}

TEST_F(CollisionAttackTest, NothingWithoutAnActiveVolume)
{
    qCEntityCpntCollisionAttack* attack = Make();
    SCollisionTarget& target = AddTarget(true);
    // Switched off before Activate, since the first pass runs there. The target is in contact all
    // the same, so the flag alone prevents the hit.
    Volume()->m_bActive = false;
    attack->Activate();
    EXPECT_TRUE(target.m_oLog.m_vpDamages.empty());
    attack->Deactivate();
}

TEST_F(CollisionAttackTest, StoredForms)
{
    m_oAttack.m_bSingleHit = true;
    m_oAttack.m_bRehitEntities = true;
    const std::string text = SaveToText(m_oAttack);
    qCEntityCpntCollisionAttackSettings read;
    // Stops the test here if loading fails, before the class version is touched.
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_TRUE(read.m_bSingleHit);
    EXPECT_TRUE(read.m_bRehitEntities);

    // Minor 0 carried the auto-deactivate flag after the three pickers.
    m_oAttack.m_bAutoDeactivate = true;
    // The version belongs to the class, not to one settings object, so changing it affects later
    // saves in the same process.
    auto* meta = static_cast<qCMetaClass*>(qCEntityCpntCollisionAttackSettings::GetStaticMetaClass());
    meta->SetVersion(1, 0);
    const std::string older = SaveToText(m_oAttack);
    // Restored before loading, so the older text is read by the class at its current version, and
    // later tests save the current form again.
    meta->SetVersion(1, 4);
    qCEntityCpntCollisionAttackSettings old;
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    EXPECT_TRUE(old.m_bAutoDeactivate);
    // The flag was true when saved, but the older form doesn't carry it, so the loaded object
    // keeps its default.
    EXPECT_FALSE(old.m_bSingleHit);
}

// The attacks' pickers offer the settings of the components they take (first found when empty);
// the component is still found by what it offers.
TEST(AttackPickers, AcceptTheSettingsClassesOfTheirComponents)
{
    EnsureMetaStarted();
    qCEntityCpntCollisionAttackSettings collision;
    qCEntityGpnAttackSettings zone;
    qCEntityCpntGpnTargetAttackSettings target;
    struct SCase
    {
        const char* m_pWhat;
        // A reference into one of the three settings objects above, which therefore have to
        // outlive the table.
        const qCEntityCpntPicker& m_oPicker;
        const char* m_pClass;
        u32 m_uTypeId;
    };
    const SCase cases[] = {
        {"collision damage", collision.m_oDamageCpntPicker, "qCEntityCpntBasicDamageSettings", 0x0FE53DBEu},
        {"collision volume", collision.m_oCollisionVolumePicker, "qCEntityCpntCollisionVolumeSettings", 0x0FA0B75Bu},
        {"zone damage", zone.m_oDamageCpntPicker, "qCEntityCpntBasicDamageSettings", 0x0FE53DBEu},
        {"zone traverser", zone.m_oTraverserCpntPicker, "qCEntityCpntGpnTraverserSettings", 0x0DD74CE8u},
        {"target computer", target.m_oTargetComputerPicker, "qCEntityCpntGpnTargetComputerSettings", 0x125A2B05u},
        {"target damage", target.m_oDamageCpntPicker, "qCEntityCpntBasicDamageSettings", 0x0FE53DBEu},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pWhat);
        // Ends the test on a null class, because the next two checks dereference it.
        ASSERT_NE(c.m_oPicker.m_pRequiredClass, nullptr);
        EXPECT_STREQ(c.m_oPicker.m_pRequiredClass->GetName().CStr(), c.m_pClass);
        EXPECT_EQ(c.m_oPicker.m_pRequiredClass->GetTypeId(), c.m_uTypeId);
        EXPECT_TRUE(c.m_oPicker.m_bAcceptAny);
    }
    // The on-hit pickers are the opposite case: they demand no class, and an empty one must not
    // fall back to the first component found.
    for (const qCEntityCpntPicker* open : {&collision.m_oOnHitCpntPicker, &collision.m_oOnHitAcceptedCpntPicker,
                                           &zone.m_oOnHitCpntPicker, &target.m_oOnHitCpntPicker})
    {
        EXPECT_EQ(open->m_pRequiredClass, nullptr);
        EXPECT_FALSE(open->m_bAcceptAny);
    }
    qCTString<qChar> label;
    collision.m_oCollisionVolumePicker.GetClassLabel(label);
    // Only the ending is compared, so the text in front of it may change without breaking the
    // test.
    EXPECT_TRUE(std::string(label.CStr()).ends_with(" (Collision volume)")) << label.CStr();
}
