// Scenes for the state-store and state-save tests: named levels (short ids) made empty by the
// level set, lamps whose save state is their brightness, and stores placed in the levels.
#pragma once

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoState.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

class qCTestLampState : public qIGoState
{
    Q_META_CLASS(qCTestLampState, 0x7E5C3301u)

public:
    u32 m_uBrightness = 0;
    bool Serialize(qISerializer& s) override
    {
        return qIGoState::Serialize(s) && s.SerializeUInt(m_uBrightness, "Brightness");
    }
};

// A second state class, for objects whose save class changes.
class qCTestDimmerState : public qCTestLampState
{
    Q_META_CLASS(qCTestDimmerState, 0x7E5C3302u)
};

class qCTestLampGo : public qCGameObject
{
public:
    u32 m_uBrightness = 0;
    u32 m_uApplied = 0; // states applied
    bool m_bDimmer = false;
    bool m_bNoState = false;

    qIMetaClass* GetSaveStateClass() const override
    {
        if (m_bNoState)
            return qCGameObject::GetSaveStateClass();
        return m_bDimmer ? qCTestDimmerState::GetStaticMetaClass() : qCTestLampState::GetStaticMetaClass();
    }
    void SaveState(qIGoState* state) override { static_cast<qCTestLampState*>(state)->m_uBrightness = m_uBrightness; }
    void LoadState(qIGoState* state) override
    {
        m_uBrightness = static_cast<qCTestLampState*>(state)->m_uBrightness;
        ++m_uApplied;
    }
};

class StateSceneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override { m_oScene.GetLevelSet().UnloadAll(); }

    // An empty level of the scene with that short id.
    qCGameLevel& Level(const char* shortId)
    {
        qCLevelRecord* record = m_oScene.GetLevelSet().CreateEmptyLevel();
        record->m_oIdentifier.UiSetShortId(qCTString<qChar>(shortId));
        return record->m_oLevel;
    }
    // An object of class T named name, added to level (and so to the scene).
    template <class T = qCTestLampGo>
    T* Add(qCGameLevel& level, const char* name)
    {
        T* object = new T();
        object->SetName(qCTStringRef<qChar>(name));
        level.AddGameObject(object);
        return object;
    }

    qCGameScene m_oScene;
};
