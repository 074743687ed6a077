// A root game state with its game scene, made as the game makes it, for the game scene's tests;
// Push puts it on the game's stack (which starts the scene) and the fixture takes it down again.
#pragma once

#include "game/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

class TkRootStateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pRoot = static_cast<qCTkRootGs*>(qCTkRootGs::GetStaticMetaClass()->Allocate());
        ASSERT_TRUE(qCTkRootGs::GetStaticMetaClass()->Construct(m_pRoot));
    }
    void TearDown() override
    {
        if (m_bPushed)
            m_oGame.PopAllStates(m_oTime);
        else
            qCTkRootGs::GetStaticMetaClass()->DeleteInstance(m_pRoot);
    }
    qCTkGameScene& Scene() { return m_pRoot->GetScene(); }
    void Push()
    {
        m_oGame.PushState(m_oTime, m_pRoot);
        m_bPushed = true;
    }

    qCTkGame m_oGame;
    qSTime m_oTime{0.02f, 1.0f};
    qCTkRootGs* m_pRoot = nullptr;
    bool m_bPushed = false;
};
