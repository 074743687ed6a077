// A root game state with its game scene, made as the game makes it, for the game scene's tests;
// Push puts it on the game's stack (which starts the scene) and the fixture takes it down again.
// The saves root is a fresh temporary folder while the fixture lives: the game start reads the
// settings profile from there, never from the user's own folder.
#pragma once

#include "game/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game_framework/SavesTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

class TkRootStateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pSavesRoot = std::make_unique<ScopedSavesRoot>();
        m_pRoot = static_cast<qCTkRootGs*>(qCTkRootGs::GetStaticMetaClass()->Allocate());
        ASSERT_TRUE(qCTkRootGs::GetStaticMetaClass()->Construct(m_pRoot));
    }
    void TearDown() override
    {
        if (m_bPushed)
            m_oGame.PopAllStates(m_oTime);
        else
            qCTkRootGs::GetStaticMetaClass()->DeleteInstance(m_pRoot);
        m_pSavesRoot.reset();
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
    std::unique_ptr<ScopedSavesRoot> m_pSavesRoot;
};
