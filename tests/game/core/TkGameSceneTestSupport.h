// A root game state with its game scene, made as the game makes it, for the game scene's tests;
// Push puts it on the game's stack (which starts the scene) and the fixture takes it down again.
// The sample root's level files can be read for the length of a test.
// The saves root is a fresh temporary folder while the fixture lives: the game start reads the
// settings profile from there, never from the user's own folder.
#pragma once

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "app/Application.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/InputKeyAction.h"
#include "ui/toolkit/UIManager.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/SavesTestSupport.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/ExecutablePath.h"
#include "meta/MetaTestSupport.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A file of the sample root the build's sample-data step writes (data/TiklinsResources/ of the
// source tree, from build/<preset>/tests/), as a POSIX path; relative uses backslashes.
inline std::string SampleDataFile(const char* relative)
{
    qCTString<> path;
    AppendExecutableFolder(path);
    path.Append("..\\..\\..\\data\\TiklinsResources\\"_qs);
    path.Append(qCTString<>(relative));
    NormalisePath(path, false);
    return ToPosixPath(path);
}

// A screen the resource tool writes ("Menus\\X.level.ot" of the "Ui" archive) loaded into the
// scene's level set, where a state's holder finds it.
inline ::testing::AssertionResult LoadSampleScreen(qCGameScene& scene, const char* name)
{
    const std::string file = SampleDataFile(("Ui\\" + std::string(name)).c_str());
    qCGameLevel level;
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    if (!ReadLevelTextFile(&level, file.c_str(), &identifier, &links))
        return ::testing::AssertionFailure() << file << " cannot be read: the build's sample-data step writes it";
    qCMemoryBinaryStream stream;
    if (!WriteLevelBinaryStream(&level, stream, false, &identifier, &links))
        return ::testing::AssertionFailure() << file << " cannot be written to a stream";
    stream.m_uReadPos = 0;
    if (!scene.GetLevelSet().LoadLevelFromStream(qSResourcePath("Ui"_qs, qCTString<>(name)), stream, nullptr))
        return ::testing::AssertionFailure() << file << " cannot be loaded into the scene";
    return ::testing::AssertionSuccess();
}

// The sample root's files for the length of a test, read as the program reads them (resource
// database and libraries); the scene's levels and the resources go at the end, and the resource
// root comes back.
class TkSampleLevelFiles
{
public:
    explicit TkSampleLevelFiles(qCGameScene& scene) : m_oScene(scene), m_sRoot(GetResourceRoot())
    {
        qCTString<> root;
        AppendExecutableFolder(root);
        root.Append("..\\..\\..\\data\\TiklinsResources\\"_qs);
        NormalisePath(root, true);
        SetResourceRoots(root);
        qCIniFile settings;
        m_bOpen = settings.Open(BuildEngineSettingsPath(GetResourceRoot())) && OpenResourceDatabase(settings);
        if (m_bOpen)
            RegisterLibraries();
    }
    ~TkSampleLevelFiles()
    {
        m_oScene.GetLevelSet().UnloadAll();
        if (m_bOpen)
            UnloadAllResources();
        CloseResourceDatabase();
        SetResourceRoots(m_sRoot);
    }
    TkSampleLevelFiles(const TkSampleLevelFiles&) = delete;
    TkSampleLevelFiles& operator=(const TkSampleLevelFiles&) = delete;
    bool IsOpen() const { return m_bOpen; }
    // How often path is among the scene's loaded paths (once per direct request).
    u32 Count(const qSResourcePath& path) const
    {
        u32 count = 0;
        for (const qSResourcePath& loaded : m_oScene.GetLevelSet().GetLoadedPaths())
            count += loaded == path;
        return count;
    }

private:
    qCGameScene& m_oScene;
    qCTString<> m_sRoot;
    bool m_bOpen = false;
};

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

// The game's layers on its desktop at 320 x 180, the states' root while it lives: a sample screen
// loaded by a state gets a size.
struct TkSampleScreenDesktop
{
    explicit TkSampleScreenDesktop(qCTkGame& game)
        : m_pDesktop(qIGameState::GetUiDesktop()), m_pRoot(qIGameState::GetRootWindow())
    {
        game.RegisterUiLayers();
        qCUIDesktop* desktop = game.GetUiDesktop();
        desktop->SetSize(320, 180);
        qIGameState::SetUiDesktop(desktop, desktop);
    }
    ~TkSampleScreenDesktop() { qIGameState::SetUiDesktop(m_pDesktop, m_pRoot); }
    TkSampleScreenDesktop(const TkSampleScreenDesktop&) = delete;
    TkSampleScreenDesktop& operator=(const TkSampleScreenDesktop&) = delete;
    qCUIDesktop* m_pDesktop;
    qCUIWindow* m_pRoot;
};

// One action of the scene's input context pressed for one update of the game's states; whether
// that update consumed it.
inline bool PressSceneAction(qCTkGame& game, qCTkGameScene& scene, u32 index, const qSTime& time)
{
    qCTkInputSceneContext* input = scene.GetInputSceneContext();
    for (u32 i = 0; i < input->GetActionCount(); ++i)
        input->GetAction(i)->Update(time);
    qCInputKeyAction* action = input->GetAction(index);
    action->RequestSimulatedPress();
    action->Update(time);
    game.GetStateStack().Update(time);
    return action->IsConsumed();
}
