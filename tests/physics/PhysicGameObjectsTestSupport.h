// A game scene with a Bullet physics context and one level, for the placed physics objects.
#pragma once

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "physics/BulletSceneContext.h"

class CPhysicsScene
{
public:
    CPhysicsScene()
    {
        EnsureMetaStarted();
        m_pContext = m_oScene.CreateContext<qCBulletSceneContext>();
    }
    // The level (and its objects) leaves before the scene and its context go.
    ~CPhysicsScene()
    {
        if (m_bEntered)
            m_oScene.RemoveLevel(&m_oLevel);
    }

    template <class T>
    T* Add(const char* name)
    {
        auto* object = new T();
        object->SetName(qCTStringRef<qChar>(name));
        m_oLevel.AddGameObject(object);
        return object;
    }
    void Enter()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bEntered = true;
    }
    void Leave()
    {
        m_oScene.RemoveLevel(&m_oLevel);
        m_bEntered = false;
    }
    // Scene updates of 1/60 s for the given seconds.
    void Run(f32 seconds)
    {
        for (f32 t = 0.0f; t < seconds - 1e-4f; t += 1.0f / 60.0f)
        {
            m_oTime.Advance(1.0f / 60.0f);
            m_oScene.Update(m_oTime);
        }
    }
    qCBulletWorld& World() { return m_pContext->GetBulletWorld(); }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qSTime m_oTime;
    qCBulletSceneContext* m_pContext = nullptr;

private:
    bool m_bEntered = false;
};
