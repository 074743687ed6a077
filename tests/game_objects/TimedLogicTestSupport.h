// A game scene with one level for the logic-object tests, and a call that notes its tag when it
// runs, so that a test sees which signals fired and in which order.
#pragma once

#include "game_framework/GameCall.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/MarkGameCallTestSupport.h"
#include "game_objects/GameObject.h"
#include "meta/MetaTestSupport.h"

#include <string>
#include <vector>

std::vector<std::string>& LogicMarks();

class qCLogicMarkCall : public qCTMarkGameCall<&LogicMarks>
{
    Q_META_CLASS(qCLogicMarkCall, 0x7E5C3E01u)

public:
    using qCTMarkGameCall::qCTMarkGameCall;
};

// Scene before level: the level (and the objects it owns) goes first.
class CLogicScene
{
public:
    CLogicScene() { EnsureMetaStarted(); LogicMarks().clear(); }
    ~CLogicScene()
    {
        if (m_bLevelAdded)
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
    // The level enters the scene; the game starts when asked.
    void Enter(bool start = true)
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bLevelAdded = true;
        if (start)
            m_oScene.StartGame();
    }
    void Advance(f32 elapsed)
    {
        m_oTime.Advance(elapsed);
        m_oScene.Update(m_oTime);
    }
    // A frame of the game: the scene's time scale applies.
    void Frame(f32 elapsed)
    {
        m_oTime.Advance(elapsed);
        const bool flags[2] = {false, false};
        m_oScene.Frame(m_oTime, flags);
    }
    static void Mark(qCGameCallSignal& signal, const char* tag)
    {
        signal.AddCall(new qCLogicMarkCall(tag), true);
    }
    qCScheduler& Steps() { return m_oScene.GetScaledSteps(); }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qSTime m_oTime;

private:
    bool m_bLevelAdded = false;
};
