// A game scene for the camera tests: a camera context writing into a camera of the test's own,
// one level, objects that stand where the test puts them, held keys and sticks, and static boxes
// in a physics world made on demand.
#pragma once

#include "cameras/CameraSceneContext.h"
#include "app/Scheduler.h"
#include "game_framework/Game.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/physics/PhysicFlags.h"
#include "game_framework/physics/PhysicModule.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

// An object that stands and turns where the test puts it.
class CStandingGo : public qCGameObject
{
public:
    qCVec3 GetPosition() const override { return m_v3At; }
    qCQuaternion GetRotation() const override { return m_qTurn; }
    qCVec3 m_v3At{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qTurn;
};

// Keys held, sticks pushed and a mouse movement, as the input module would report them.
class CHeldInput : public qIInputServices
{
public:
    CHeldInput() { m_pPrevious = SetInputServices(this); }
    ~CHeldInput() override { SetInputServices(m_pPrevious); }
    CHeldInput(const CHeldInput&) = delete;
    CHeldInput& operator=(const CHeldInput&) = delete;

    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        static const qSInputKeyState up;
        static const qSInputKeyState down = [] {
            qSInputKeyState state;
            state.m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown;
            return state;
        }();
        return m_sHeld.count(code) ? down : up;
    }
    qCVec2 GetMouseMovement() const override { return m_v2Mouse; }
    bool GetPadStick(i32, bool left, qCVec2& out) const override
    {
        out = left ? m_v2LeftStick : m_v2RightStick;
        return true;
    }

    std::set<u32> m_sHeld;
    qCVec2 m_v2Mouse{0.0f, 0.0f};
    qCVec2 m_v2LeftStick{0.0f, 0.0f};
    qCVec2 m_v2RightStick{0.0f, 0.0f};

private:
    qIInputServices* m_pPrevious = nullptr;
};

// A game with no root state: its game camera is what a camera context attached to its scene writes.
class CCameraTestGame : public qIGame
{
public:
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};

// Records the game camera's eye each frame from a scaled step between the cameras' own steps and
// the camera context's final one, where the LOD manager reads it.
class CGameCameraReader
{
public:
    explicit CGameCameraReader(qIGame& game) : m_oGame(game), m_oStep(-3000)
    {
        m_oStep.BindMember<&CGameCameraReader::Read>(this);
    }
    void Read(const qSTime&) { m_vEyes.push_back(m_oGame.GetGameCamera().m_v3Eye); }

    qIGame& m_oGame;
    qCCallScheduleStep m_oStep;
    std::vector<qCVec3> m_vEyes;
};

class CCameraScene
{
public:
    CCameraScene(bool withContext = true)
    {
        EnsureMetaStarted();
        if (withContext)
        {
            m_pContext = m_oScene.CreateContext<qCCameraSceneContext>();
            m_pContext->SetOutputCamera(&m_oOutput);
        }
    }
    ~CCameraScene()
    {
        if (m_bEntered)
            m_oScene.RemoveLevel(&m_oLevel);
        if (m_pPhysics)
        {
            for (qIStaticBox* box : m_vpBoxes)
                m_pPhysics->GetWorld()->DestroyStaticBox(box);
            m_oScene.RemoveContext(m_pPhysics);
            qIPhysicModule::GetCurrent()->DestroySceneContext(m_pPhysics);
        }
    }
    CCameraScene(const CCameraScene&) = delete;
    CCameraScene& operator=(const CCameraScene&) = delete;

    template <class T>
    T* Add(const char* name)
    {
        auto* object = new T();
        object->SetName(qCTStringRef<qChar>(name));
        m_oLevel.AddGameObject(object);
        return object;
    }
    void Enter(bool start = true)
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bEntered = true;
        if (start)
            m_oScene.StartGame();
    }
    // One scene frame of dt seconds (the scaled steps run).
    void Frame(f32 dt = 0.1f)
    {
        m_oTime.Advance(dt);
        m_oScene.Update(m_oTime);
    }
    // A static box of the given centre and half extents in the scene's physics world.
    void AddBox(const qCVec3& centre, const qCVec3& halfExtents)
    {
        qIPhysicModule* module = qIPhysicModule::GetCurrent();
        ASSERT_NE(module, nullptr);
        if (!m_pPhysics)
        {
            m_pPhysics = module->CreateSceneContext();
            m_oScene.AddContext(m_pPhysics);
        }
        qSPhysicPlacement placement;
        placement.m_mTransform.m_af[3][0] = centre.m_fX;
        placement.m_mTransform.m_af[3][1] = centre.m_fY;
        placement.m_mTransform.m_af[3][2] = centre.m_fZ;
        qIStaticBox* box = m_pPhysics->GetWorld()->CreateStaticBox(kPhysicFilterAll, halfExtents, placement);
        ASSERT_NE(box, nullptr);
        box->SetActive(true);
        m_vpBoxes.push_back(box);
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qSTime m_oTime;
    qCCamera m_oOutput;
    qCCameraSceneContext* m_pContext = nullptr;
    qIPhysicSceneContext* m_pPhysics = nullptr;

private:
    bool m_bEntered = false;
    std::vector<qIStaticBox*> m_vpBoxes;
};
