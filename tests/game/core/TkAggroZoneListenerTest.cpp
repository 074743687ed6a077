// The aggro zone listener: who is noted at activation (box faces exclusive, the entity's scale
// widening the zone), each way an attacker drops out, the last one out deactivating the listener,
// and the stored zone.
#include "game/BoxDrawRecorder.h"
#include "app/SettingsTestSupport.h"
#include "game/core/TkAggro.h"
#include "game/core/TkAggroZoneListener.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/player/TkPlayerTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Puts one entity with a single component into the scene for as long as the object lives. The host
// is declared before the entity, so it is destroyed after it and the pointer given to SetSceneHost
// stays valid to the end.
struct SOneCpnt
{
    SOneCpnt(qCGameScene& scene, qIEntityCpntSettings& settings, const qCVec3& position) : m_oEntity(&scene)
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        m_oEntity.SetSceneHost(&m_oHost);
        m_oEntity.Build(list);
        m_oEntity.EnterScene();
        m_oEntity.SetPosition(position, "test");
    }
    ~SOneCpnt()
    {
        // A test that takes the entity out of the scene itself clears m_bInScene, so the entity
        // does not leave a second time here.
        if (m_bInScene)
            m_oEntity.LeaveScene();
    }
    qIEntityCpnt* Cpnt() { return m_oEntity.GetCpnts()[0]; }
    CTkPlayerHost m_oHost;
    qCEntity m_oEntity;
    bool m_bInScene = true;
};

class TkAggroZoneListenerTest : public TkRootStateFixture
{
protected:
    // Being in the scene is not enough: the attacker is also entered in the scene's aggro context
    // by hand, and TearDown or the test has to take it out again.
    qCTkEntityCpntAggroAttacker* Attacker(const qCVec3& position)
    {
        m_vEntities.push_back(std::make_unique<SOneCpnt>(Scene(), m_oAttackerSettings, position));
        auto* attacker = static_cast<qCTkEntityCpntAggroAttacker*>(m_vEntities.back()->Cpnt());
        Scene().GetAggroSceneContext()->AddAttacker(attacker);
        return attacker;
    }
    // The listener sits at the origin and is handed back without being activated, so a test can
    // place its attackers first and then call Activate.
    qCTkEntityCpntAggroZoneListener* Listener(const qCVec3& scale = qCVec3(1.0f, 1.0f, 1.0f))
    {
        m_vEntities.push_back(std::make_unique<SOneCpnt>(Scene(), m_oListenerSettings, qCVec3(0.0f, 0.0f, 0.0f)));
        m_vEntities.back()->m_oEntity.SetScale(scale);
        return static_cast<qCTkEntityCpntAggroZoneListener*>(m_vEntities.back()->Cpnt());
    }
    // Attackers leave the aggro context while their components still exist, then the entities go,
    // and the base fixture comes last because both steps need its scene. The meta class is
    // compared first since the list mixes attackers and listeners, and the cast is only right for
    // the former.
    void TearDown() override
    {
        for (auto& one : m_vEntities)
            if (one->Cpnt()->GetMetaClass() == qCTkEntityCpntAggroAttacker::s_pMetaClass)
                Scene().GetAggroSceneContext()->RemoveAttacker(static_cast<qCTkEntityCpntAggroAttacker*>(one->Cpnt()));
        m_vEntities.clear();
        TkRootStateFixture::TearDown();
    }
    qCTkEntityCpntAggroAttackerSettings m_oAttackerSettings;
    qCTkEntityCpntAggroZoneListenerSettings m_oListenerSettings;
    // Held by pointer so that growing the vector moves no entity: component pointers and
    // references taken earlier in a test stay valid. Declared after the settings, so the entities
    // are destroyed before the settings they were built from.
    std::vector<std::unique_ptr<SOneCpnt>> m_vEntities;
};
} // namespace

// Box faces are outside; a scale of 2 along x doubles the zone's reach there only.
TEST_F(TkAggroZoneListenerTest, NotesTheAttackersInsideTheScaledZone)
{
    struct Case
    {
        qCVec3 m_v3Scale;
        qCVec3 m_v3At;
        bool m_bNoted;
    };
    // The unscaled zone reaches 1 along x, so 0.5 is in and 1.0, on the face, is out. With x
    // scaled by 2 the face moves to 2: 1.9 is in, 2.0 is out. The last case stays out because z
    // still ends at 1, short of 1.5.
    const Case cases[] = {
        {{1, 1, 1}, {0.5f, 0.0f, 0.0f}, true},  {{1, 1, 1}, {1.0f, 0.0f, 0.0f}, false},
        {{2, 1, 1}, {1.9f, 0.0f, 0.0f}, true},  {{2, 1, 1}, {2.0f, 0.0f, 0.0f}, false},
        {{2, 1, 1}, {0.0f, 0.0f, 1.5f}, false},
    };
    for (const Case& c : cases)
    {
        // The sum of x and z differs in each case, which is enough to tell which one failed.
        SCOPED_TRACE(c.m_v3At.m_fX + c.m_v3At.m_fZ);
        qCTkEntityCpntAggroAttacker* attacker = Attacker(c.m_v3At);
        qCTkEntityCpntAggroZoneListener* listener = Listener(c.m_v3Scale);
        listener->Activate();
        EXPECT_EQ(listener->GetTracked().Contains(attacker), c.m_bNoted);
        // An empty zone at activation is not the same as the last attacker leaving; only the
        // latter ends the listener.
        EXPECT_TRUE(listener->IsActive()) << "nobody noted: stays active";
        listener->Deactivate();
        EXPECT_TRUE(listener->GetTracked().IsEmpty());
        EXPECT_EQ(attacker->m_oLeaveSignal.GetCount(), 0u) << "no delegate left behind";
        // Done before the entities are cleared, because TearDown no longer sees this attacker
        // afterwards. The next case then starts without leftovers.
        Scene().GetAggroSceneContext()->RemoveAttacker(attacker);
        m_vEntities.clear();
    }
}

// Two listeners share an attacker: its leave signal drops it from both; the other attacker's entity
// leaving the scene drops it without a signal, and the last one out deactivates each listener.
TEST_F(TkAggroZoneListenerTest, TheLastAttackerOutDeactivates)
{
    qCTkEntityCpntAggroAttacker* shared = Attacker(qCVec3(0.2f, 0.0f, 0.0f));
    qCTkEntityCpntAggroAttacker* other = Attacker(qCVec3(0.0f, 0.0f, 0.3f));
    // Taken now, while the second attacker is still the newest entry; the listeners are appended
    // behind it.
    SOneCpnt& otherEntity = *m_vEntities.back();
    qCTkEntityCpntAggroZoneListener* one = Listener();
    qCTkEntityCpntAggroZoneListener* two = Listener();
    one->Activate();
    two->Activate();
    ASSERT_EQ(one->GetTracked().GetCount(), 2u);
    Scene().GetAggroSceneContext()->RemoveAttacker(other);
    otherEntity.m_oEntity.LeaveScene();
    otherEntity.m_bInScene = false;
    EXPECT_EQ(one->GetTracked().GetCount(), 1u);
    EXPECT_EQ(two->GetTracked().GetCount(), 1u);
    EXPECT_TRUE(one->IsActive());
    // Raised by hand in place of a real departure. It was the last attacker in both lists, so by
    // the time the call returns both listeners are inactive and have unhooked themselves.
    shared->m_oLeaveSignal.Invoke(shared);
    EXPECT_FALSE(one->IsActive());
    EXPECT_FALSE(two->IsActive());
    EXPECT_EQ(shared->m_oLeaveSignal.GetCount(), 0u);
}

TEST(TkAggroZoneListenerSettings, ZoneStoredFromMinorOne)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u})
    {
        qCTkEntityCpntAggroZoneListenerSettings written;
        // Differs from the default zone along x, so a point at 1.5 tells whether the box was read
        // back: inside a reach of 2, outside the default reach of 1.
        written.m_oZone.SetBox(qCVec3(2.0f, 3.0f, 4.0f));
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntAggroZoneListenerSettings::GetStaticMetaClass()};
            // Lives in a block of its own so that the older minor version applies to saving only,
            // not to the load below.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntAggroZoneListenerSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_oZone.Contains(qCVec3(1.5f, 0.0f, 0.0f)), minor >= 1) << minor;
    }
}


// The triangle shows the state (dark green active, dark red inactive); the zone is drawn in the
// view's own colour, only when details are asked for.
TEST_F(TkAggroZoneListenerTest, TheZoneIsDrawnInTheViewsColourAndTheTriangleInTheState)
{
    qCTkEntityCpntAggroZoneListener* listener = Listener();
    ASSERT_NE(listener, nullptr);
    qSEntityDebugDrawParams view;
    view.m_cColor = qCColor(0.25f, 0.75f, 1.0f, 1.0f);
    CBoxDrawRecorder plain;
    listener->DebugDraw(&plain, &view);
    ASSERT_EQ(plain.m_vTriangleColours.size(), 1u);
    EXPECT_TRUE(plain.m_vBoxColours.empty()) << "no details asked for";
    const qCColor stateColour = plain.m_vTriangleColours[0];
    // Either state passes, as the test never activates the listener and pins only the two
    // permitted colours.
    EXPECT_TRUE(stateColour == qCColor(0.0f, 0.5f, 0.0f, 1.0f) || stateColour == qCColor(0.5f, 0.0f, 0.0f, 1.0f));
    view.m_abViewFlags[0] = true;
    CBoxDrawRecorder detailed;
    listener->DebugDraw(&detailed, &view);
    ASSERT_EQ(detailed.m_vBoxColours.size(), 1u);
    // The view's colour equals neither state colour, so a zone drawn in the triangle's colour
    // would fail here.
    EXPECT_EQ(detailed.m_vBoxColours[0], qCColor(0.25f, 0.75f, 1.0f, 1.0f));
}
