/*
 * Checks the Sc_ methods that measure, move and turn a game object, called directly and by id
 * through the reflection. Each test gets two placed objects in one level of a started scene that
 * has already run a frame of 0.5 s, so a speed becomes a step of known length. Targets travel as
 * typed pointers, an address paired with a meta class, which lets one parameter take a position or
 * an object. Results are read back from the world transform.
 */
#include "game_objects/GameObject.h"
#include "game_objects/PosRotGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "meta/maths/MathsReflection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Ignores the mask and counts calls, so one counter can serve both the world and the local
// listener list.
void CountMask(u32* calls, u32)
{
    ++*calls;
}

class GameObjectScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pMover = new qCDynPosRotGo;
        m_pMover->SetName("mover"_qs);
        m_pTarget = new qCDynPosRotGo;
        m_pTarget->SetName("target"_qs);
        m_oLevel.AddGameObject(m_pMover);
        m_oLevel.AddGameObject(m_pTarget);
        m_oScene.AddLevel(&m_oLevel, true);
        m_oScene.StartGame();
        // A frame of 0.5 s of scene time.
        qSTime time;
        time.m_fElapsed = 0.5f;
        time.m_fTotal = 0.5f;
        m_oScene.Update(time);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, m_oLevel before m_oScene, so the level is taken
        // out of the scene while both still exist.
        m_oScene.StopGame();
        m_oScene.RemoveLevel(&m_oLevel);
    }

    // Keeps the address of the caller's vector. The non-const reference refuses temporaries, which
    // is why the tests name each position as a local.
    static qCTypedPtr At(qCVec3& position) { return qCTypedPtr(&position, qSTMathsMetaClass<qCVec3>::Get()); }
    static qCTypedPtr Object(qCGameObject* object)
    {
        // The typed pointer stores an untyped address, so the object is first cast to qIBase; with
        // several bases that address may differ from the one of the qCGameObject part.
        return qCTypedPtr(static_cast<qIBase*>(object), object->GetMetaClass());
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    // Both objects are handed to m_oLevel in SetUp; the fixture itself does not delete them.
    qCDynPosRotGo* m_pMover = nullptr;
    qCDynPosRotGo* m_pTarget = nullptr;
};
} // namespace

TEST_F(GameObjectScriptTest, DistancesAndProximityToPositionsAndObjects)
{
    m_pMover->SetWorldPosition(qCVec3(1.0f, 2.0f, 3.0f));
    // The offsets are 3, 4 and 0, so the distance is sqrt(9 + 16) = 5. The limit is inclusive: 5.0
    // passes below and 4.9 does not.
    m_pTarget->SetWorldPosition(qCVec3(4.0f, 6.0f, 3.0f));
    EXPECT_FLOAT_EQ(m_pMover->Sc_GetDistanceTo(Object(m_pTarget)), 5.0f);
    qCVec3 same(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(m_pMover->Sc_GetProximity(At(same), 0.0f)) << "distance 0: only the very position";
    qCVec3 near(1.0f, 2.0f, 3.0001f);
    EXPECT_FALSE(m_pMover->Sc_GetProximity(At(near), 0.0f));
    EXPECT_TRUE(m_pMover->Sc_GetProximity(Object(m_pTarget), 5.0f));
    EXPECT_FALSE(m_pMover->Sc_GetProximity(Object(m_pTarget), 4.9f)) << "each axis within, the length beyond";
    EXPECT_FALSE(m_pMover->Sc_GetProximity(Object(m_pTarget), 3.9f));

    // Unusable targets give the neutral answers.
    qCVec3 somewhere;
    // -1 marks a missing answer, since 0 is a real distance.
    EXPECT_EQ(m_pMover->Sc_GetDistanceTo(qCTypedPtr()), -1.0f);
    // A position's address under the level's class: the target has to be refused by its class,
    // before anything is read through the address.
    EXPECT_EQ(m_pMover->Sc_GetDistanceTo(qCTypedPtr(&somewhere, m_oLevel.GetMetaClass())), -1.0f);
    EXPECT_FALSE(m_pMover->Sc_GetProximity(qCTypedPtr(), 100.0f));
    m_pMover->Sc_ForcePosition(qCTypedPtr());
    EXPECT_EQ(m_pMover->GetPos(), qCVec3(1.0f, 2.0f, 3.0f));

    // Through the reflection, by id.
    qCVariant result;
    ASSERT_TRUE(InvokeMetaMethod(m_pMover, m_pMover->GetMetaClass(), 0x015671AEu, MakeMetaArguments(Object(m_pTarget)),
                                 &result));
    EXPECT_FLOAT_EQ(*result.GetValueAs<f32>(), 5.0f);
    ASSERT_TRUE(InvokeMetaMethod(m_pMover, m_pMover->GetMetaClass(), 0x0013701Eu, qCVariantVector(), &result));
}

TEST_F(GameObjectScriptTest, MovesFollowTheFrameTime)
{
    qCVec3 goal(10.0f, 0.0f, 0.0f);
    m_pMover->Sc_MoveTowards(At(goal), 4.0f);
    EXPECT_EQ(m_pMover->GetPos(), qCVec3(2.0f, 0.0f, 0.0f)) << "speed 4 over 0.5 s";
    // 100 over 0.5 s would be a step of 50, but only 8 are left to the goal.
    m_pMover->Sc_MoveTowards(At(goal), 100.0f);
    EXPECT_EQ(m_pMover->GetPos(), goal) << "a longer step lands on the target";

    qCVec3 direction(0.0f, 0.0f, 2.0f);
    // The direction has length 2 but counts as a unit vector: speed 2 over 0.5 s moves 1 along Z,
    // not 2.
    m_pMover->Sc_TranslatePosition(At(direction), 2.0f);
    EXPECT_EQ(m_pMover->GetPos(), qCVec3(10.0f, 0.0f, 1.0f));
    m_pMover->Sc_TranslatePosition(At(direction), 0.0f);
    qCVec3 tiny(0.0f, 0.001f, 0.0f);
    m_pMover->Sc_TranslatePosition(At(tiny), 2.0f);
    EXPECT_EQ(m_pMover->GetPos(), qCVec3(10.0f, 0.0f, 1.0f)) << "speed 0 or a too short direction";

    m_pTarget->SetWorldPosition(qCVec3(-1.0f, -1.0f, -1.0f));
    m_pMover->Sc_ForcePosition(Object(m_pTarget));
    EXPECT_EQ(m_pMover->GetPos(), qCVec3(-1.0f, -1.0f, -1.0f));
}

// Script moves set the world transform and tell no transform listener.
TEST_F(GameObjectScriptTest, MovesAndTurnsTellNoListener)
{
    u32 calls = 0;
    m_pMover->GetWorldTransformListeners().ConnectFunction<&CountMask>(&calls);
    m_pMover->GetLocalTransformListeners().ConnectFunction<&CountMask>(&calls);
    qCVec3 goal(1.0f, 2.0f, 3.0f);
    m_pMover->Sc_ForcePosition(At(goal));
    EXPECT_EQ(m_pMover->GetPos(), goal);
    qCVec3 far(10.0f, 2.0f, 3.0f);
    // A step of 1 leads from (1, 2, 3) to (2, 2, 3), and the upward step of 1 below then gives (2,
    // 3, 3).
    m_pMover->Sc_MoveTowards(At(far), 2.0f);
    qCVec3 up(0.0f, 1.0f, 0.0f);
    m_pMover->Sc_TranslatePosition(At(up), 2.0f);
    EXPECT_EQ(m_pMover->GetPos(), qCVec3(2.0f, 3.0f, 3.0f));
    m_pMover->Sc_LookTowards(At(far));
    m_pMover->Sc_SetOrientation(qCVec3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(calls, 0u);
}

TEST_F(GameObjectScriptTest, TurnsToLookAlongADirection)
{
    qCVec3 ahead(0.0f, 0.0f, 5.0f);
    m_pMover->Sc_LookTowards(At(ahead));
    // Compares the rotated Z axis rather than the quaternion, because a quaternion and its
    // negative describe the same rotation.
    const qCVec3 forward = m_pMover->GetWorldRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(forward.m_fZ, 1.0f, 1e-6f);

    ASSERT_TRUE(InvokeMetaMethod(m_pMover, m_pMover->GetMetaClass(), 0x02997D98u,
                                 MakeMetaArguments(qCVec3(3.0f, 0.0f, 0.0f))));
    const qCVec3 turned = m_pMover->GetWorldRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(turned.m_fX, 1.0f, 1e-6f);
    m_pMover->Sc_SetOrientation(qCVec3(0.001f, 0.0f, 0.0f));
    EXPECT_NEAR(m_pMover->GetWorldRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f)).m_fX, 1.0f, 1e-6f)
        << "a direction of almost no length changes nothing";
}

TEST_F(GameObjectScriptTest, TheLevelComesWithItsClass)
{
    const qCTypedPtr level = m_pMover->Sc_GetLevel();
    EXPECT_EQ(level.m_pObject, static_cast<void*>(static_cast<qIBase*>(&m_oLevel)));
    EXPECT_EQ(level.m_pMetaClass, m_oLevel.GetMetaClass());
    // Belongs to no level, so both the object and the class of the returned pointer are null.
    qCDynPosRotGo loose;
    EXPECT_TRUE(loose.Sc_GetLevel().IsNull());
    EXPECT_EQ(loose.Sc_GetLevel().m_pMetaClass, nullptr);
    EXPECT_STREQ(m_pMover->Sc_GetGoName(), "mover");
    // An unnamed object gives an empty string; a null pointer would fail this comparison.
    EXPECT_STREQ(loose.Sc_GetGoName(), "");
}

TEST_F(GameObjectScriptTest, ArgumentsCarryTheirHelpTexts)
{
    const qIMetaClass* meta = qCGameObject::GetStaticMetaClass();
    struct SCase
    {
        u32 m_uId;
        const char* m_pFirstArgument;
    };
    const SCase cases[] = {
        {0x015671AEu, "Can be a qCGameObject or a qCVec3"}, {0x015671ADu, "Can be a qCGameObject or a qCVec3"},
        {0x02997808u, "Can be a qCGameObject or a qCVec3"}, {0x02997809u, "Can be a qCGameObject or a qCVec3"},
        {0x031BF6D7u, "Can be a qCGameObject or a qCVec3"}, {0x02997B1Cu, "Movement direction, not a position"},
    };
    for (const SCase& c : cases)
    {
        // The cast gives null both for an unknown id and for a member that is not a method, so the
        // assertion below covers the two cases before the method is used.
        auto* method = dynamic_cast<qIMetaMethod*>(meta->FindMemberInList(EMetaMemberList::Methods, c.m_uId, false));
        ASSERT_NE(method, nullptr) << std::hex << c.m_uId;
        EXPECT_EQ(method->GetArgument(0)->GetLabel(), qCTStringRef<qChar>(c.m_pFirstArgument)) << std::hex << c.m_uId;
    }
    auto* level = dynamic_cast<qIMetaMethod*>(meta->FindMemberInList(EMetaMemberList::Methods, 0x0299B035u, false));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetReturnArgument().GetLabel(), "An instance of qCGameLevel"_qs);
}
