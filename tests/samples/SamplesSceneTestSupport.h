// A game scene with one level for the test-object tests, frames of a fixed step, and a call that
// notes its tag when it runs.
#pragma once

#include "game_framework/GameCall.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/MarkGameCallTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <string>
#include <vector>

// Declared here without a body, so one source file of the test program must define it. The list is
// shared by every scene, which is why each new scene clears it.
std::vector<std::string>& SampleMarks();

class qCSampleMarkCall : public qCTMarkGameCall<&SampleMarks>
{
    Q_META_CLASS(qCSampleMarkCall, 0x7E5C4901u)

public:
    using qCTMarkGameCall::qCTMarkGameCall;
};

class CSampleScene
{
public:
    CSampleScene()
    {
        EnsureMetaStarted();
        SampleMarks().clear();
    }
    // The level is declared after the scene and so is destroyed first. It is taken out here, while
    // both still live, so that the scene is not left pointing at a dead level. A scene that was
    // never entered has nothing to remove.
    ~CSampleScene()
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
    // With start false the level is added but the game does not start, for tests of the state
    // before it.
    void Enter(bool start = true)
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bLevelAdded = true;
        if (start)
            m_oScene.StartGame();
    }
    void Frame(f32 elapsed)
    {
        m_oTime.Advance(elapsed);
        const bool flags[2] = {false, false};
        m_oScene.Frame(m_oTime, flags);
    }
    static void Mark(qCGameCallSignal& signal, const char* tag) { signal.AddCall(new qCSampleMarkCall(tag), true); }
    qCScheduler& Steps() { return m_oScene.GetScaledSteps(); }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qSTime m_oTime;

private:
    bool m_bLevelAdded = false;
};
