#include "game_framework/Game.h"

#include "app/EngineTestSupport.h"
#include "game_framework/InputKeyAction.h"
#include "game_objects/GameObject.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Process.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
class qCTestGame : public qIGame
{
public:
    // With no root state class named, the states in these cases come from explicit PushState
    // calls.
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};

// Records what the game hands it, in order.
class qCRecordingPipeline : public qCRenderPipeline
{
    Q_META_CLASS(qCRecordingPipeline, 0x7E5C1601u)

public:
    void Setup(qCRenderView* view) override
    {
        // Setup is the one override that runs the base version too, and the Play case checks
        // GetView() after it. The other overrides only record.
        qCRenderPipeline::Setup(view);
        m_vCalls.push_back("Setup");
    }
    void CreateGlobalParams() override { m_vCalls.push_back("CreateGlobalParams"); }
    void ApplySettings(qIRenderPipelineSettings* settings) override
    {
        m_vCalls.push_back("ApplySettings");
        // A null settings pointer is recorded as id 0, so the call still shows up in the list.
        m_vApplied.push_back(settings ? settings->GetTypeId() : 0u);
    }
    void SetRenderCamera(qCCamera* camera) override { Record("SetRenderCamera", camera); }
    void SetCullCamera(qCCamera* camera) override { Record("SetCullCamera", camera); }
    void UpdateCameraParams(qCCamera* camera) override { Record("UpdateCameraParams", camera); }
    void Cull(qCCamera* camera) override { Record("Cull", camera); }
    void OnForwarded(u32 value, void* object) override
    {
        // Kept out of m_vCalls, so forwarding doesn't disturb the call orders that the cases
        // compare.
        m_uForwarded = value;
        m_pForwarded = object;
    }
    // Camera calls fill both lists, while Setup, CreateGlobalParams and ApplySettings fill only
    // m_vCalls. The two lists therefore don't match index by index: after "Setup",
    // "SetRenderCamera", "SetCullCamera" there are three calls but two cameras.
    void Record(const char* call, qCCamera* camera)
    {
        m_vCalls.push_back(call);
        m_vCameras.push_back(camera);
    }
    std::vector<std::string> m_vCalls;
    std::vector<const qCCamera*> m_vCameras;
    std::vector<u32> m_vApplied;
    u32 m_uForwarded = 0;
    void* m_pForwarded = nullptr;
};

// Hands the stack one gamma settings object.
class qCGammaOwner : public qIRenderPipelineSettingsOwner
{
public:
    // The list holds the address of this object's own member, so a copy of the owner would still
    // point at the first one's settings.
    qCGammaOwner() { m_vSettings.Append(&m_oGamma); }
    const qCTVector<qIRenderPipelineSettings*>& GetSettings(qCRenderPipelineSettingsStack&, bool) override
    {
        return m_vSettings;
    }
    qCGammaRenderSettings m_oGamma;
    qCTVector<qIRenderPipelineSettings*> m_vSettings;
};

class qCPipelineGame : public qCTestGame
{
public:
    // The game gets a meta class here, not an object, and builds the pipeline from it; the cases
    // reach the result with a dynamic_cast on the view's pipeline.
    qIMetaClass* GetRenderPipelineClass() const override { return qCRecordingPipeline::GetStaticMetaClass(); }
};

// The engine's main window shows view.
class qCViewWindow : public qIRenderWindow
{
public:
    qCViewWindow(qIEngine* engine, qCRenderView* view) : qIRenderWindow(engine, nullptr), m_pView(view) {}
    qCRenderView* GetRenderView() const override { return m_pView; }
    // Not owned: the view belongs to the case and has to outlive its use through the window.
    qCRenderView* m_pView;
};

class qCViewEngine : public qCTestEngine
{
public:
    qIRenderWindow* CreateRenderWindow(qCUIDesktop* desktop, const qSRenderWindowParams& params) override
    {
        (void)desktop;
        (void)params;
        // The view pointer is copied into the window at this moment, so m_pView must be set before
        // the window is created.
        return new qCViewWindow(this, m_pView);
    }
    qCRenderView* m_pView = nullptr;
};

class qCCountingState : public qIGameState
{
public:
    void Update(const qSTime&) override { ++m_uUpdates; }
    void OnForwarded(u32 value, void*, void*) override { m_uForwarded = value; }
    void OnNotify() override { ++m_uNotified; }
    u32 m_uUpdates = 0;
    u32 m_uForwarded = 0;
    u32 m_uNotified = 0;
};

// An input module with a key table of 263 names, arrows at 59 to 62, and the flags a case sets.
class qCFakeInput : public qIInputServices
{
public:
    qCFakeInput()
    {
        // Unnamed keys keep an empty string, so GetKeyName returns a valid pointer for every code
        // below 263. It does no range check, so larger codes must not be passed.
        m_vNames.assign(263, "");
        m_vNames[0] = "None";
        m_vNames[1] = "A";
        m_vNames[59] = "Up";
        m_vNames[60] = "Down";
        m_vNames[61] = "Left";
        m_vNames[62] = "Right";
        m_vNames[78] = "Space";
        // Installing the module returns the one before it, which the destructor puts back. Two of
        // these must therefore be destroyed in the reverse order of their making.
        m_pPrevious = SetInputServices(this);
    }
    ~qCFakeInput() override { SetInputServices(m_pPrevious); }
    void GetCurrentPadState(qSPadState& out) const override { out = m_oPad; }
    u32 GetKeyCount() const override { return u32(m_vNames.size()); }
    const char* GetKeyName(u32 code) const override { return m_vNames[code].c_str(); }
    u32 GetKeyFlags(u32 code) const override
    {
        const auto found = m_Flags.find(code);
        // A key that the case gave no flags reads as 0, that is, as untouched.
        return found == m_Flags.end() ? 0 : found->second;
    }
    void GetMousePosition(i32& x, i32& y) const override
    {
        x = 12;
        y = 34;
    }

    std::vector<std::string> m_vNames;
    std::map<u32, u32> m_Flags;
    qSPadState m_oPad;
    qIInputServices* m_pPrevious = nullptr;
};

class GameTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
    qSTime m_oTime{0.02f, 3.0f};
};

void ExpectVec(const qCVec3& v, f32 x, f32 y, f32 z)
{
    // Near 100 the step between neighbouring floats is larger than this tolerance, so for values
    // such as the free camera's target the check amounts to equality.
    EXPECT_NEAR(v.m_fX, x, 1e-6f);
    EXPECT_NEAR(v.m_fY, y, 1e-6f);
    EXPECT_NEAR(v.m_fZ, z, 1e-6f);
}
} // namespace

Q_META_CLASS_REGISTER(qCRecordingPipeline, qCRenderPipeline, MetaClassOption_NoCopy, nullptr)

namespace
{
// The game's own classes are named "qC" + its infix; one has a category of its own.
class qCZqLampGo : public qCGameObject
{
    Q_META_CLASS(qCZqLampGo, 0x7E5C1602u)
};
// Fits the name rule as well, but its registration passes FileUnderLights, so it already has a
// category when the game starts.
class qCZqFiledGo : public qCGameObject
{
    Q_META_CLASS(qCZqFiledGo, 0x7E5C1603u)
};
// Has the infix in its name but derives from qISerializable, so only the test for a game object
// can keep it out.
class qCZqRecord : public qISerializable
{
    Q_META_CLASS(qCZqRecord, 0x7E5C1604u)
};
// A game object whose name starts with "qCOther" instead of "qCZq", so only the name test can keep
// it out.
class qCOtherLampGo : public qCGameObject
{
    Q_META_CLASS(qCOtherLampGo, 0x7E5C1605u)
};
void FileUnderLights(qIMetaClass* meta)
{
    AddCategory(meta, qCMetaClassCategory("Lights"_qs, qCTStringRef<qChar>()));
}
class qCZqGame : public qCTestGame
{
public:
    const char* GetClassInfix() const override { return "Zq"; }
    const char* GetGameTitle() const override { return "Zq title"; }
};
} // namespace

Q_META_CLASS_REGISTER(qCZqLampGo, qCGameObject, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCZqFiledGo, qCGameObject, MetaClassOption_None, &FileUnderLights)
Q_META_CLASS_REGISTER(qCZqRecord, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCOtherLampGo, qCGameObject, MetaClassOption_None, nullptr)

u32 CategoryCount(const qIMetaClass* meta)
{
    // Counting shows a class filed twice, which FindCategory would not, since it returns a single
    // entry.
    u32 count = 0;
    for (const qIMetaItemUserData* data : meta->GetUserData())
        count += data->GetUserDataId() == MetaUserData_Category;
    return count;
}

// Start files the game's own game-object classes under its title, once: not a class filed
// elsewhere, not one of another name, not one that is no game object.
TEST_F(GameTest, StartFilesTheGamesOwnObjectClassesUnderItsTitle)
{
    qCZqGame game;
    // The category stays on the meta class after the first Start, so the second pass checks that
    // Start finds it and adds no other: the counts stay at 1.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        game.Start();
        const qCMetaClassCategory* lamp = FindCategory(qCZqLampGo::s_pMetaClass);
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->GetName(), "Zq title"_qs);
        EXPECT_TRUE(lamp->GetIconPath().IsEmpty());
        EXPECT_EQ(CategoryCount(qCZqLampGo::s_pMetaClass), 1u);
        EXPECT_EQ(CategoryCount(qCZqFiledGo::s_pMetaClass), 1u);
        EXPECT_EQ(FindCategory(qCZqFiledGo::s_pMetaClass)->GetName(), "Lights"_qs);
        EXPECT_EQ(CategoryCount(qCZqRecord::s_pMetaClass), 0u);
        EXPECT_EQ(CategoryCount(qCOtherLampGo::s_pMetaClass), 0u);
    }
}

TEST_F(GameTest, TheGameIsTheProcessWideGameWhileItLivesAndRunsItsStack)
{
    // Constructing a game replaces the process-wide instance, and destroying it leaves null, not
    // the game before it. A former instance is therefore remembered here and written back by hand.
    qIGame* const before = qIGame::GetInstance();
    {
        qCTestGame game;
        EXPECT_EQ(qIGame::GetInstance(), &game);
        EXPECT_STREQ(game.GetResourcesFolder().CStr(), "IGameResources\\");
        // The application is named after the game's title when its settings give no name.
        EXPECT_STREQ(game.GetApplicationName(), "Game interface");
        const qIMetaClass* meta = qIGame::s_pMetaClass;
        EXPECT_EQ(meta->GetTypeId(), 0x0000169Du);
        EXPECT_TRUE(static_cast<const qCMetaClass*>(meta)->HasFlags(4));

        // An empty stack: no update, nothing forwarded.
        EXPECT_FALSE(game.Update(m_oTime));
        EXPECT_FALSE(game.UpdateAndRender(m_oTime));
        game.ForwardToTopState(5, nullptr, nullptr);
        // The time was taken over although the stack was empty and Update returned false.
        EXPECT_EQ(game.GetTime().m_fTotal, 3.0f);

        auto* root = new qCCountingState();
        auto* top = new qCCountingState();
        game.PushState(m_oTime, root);
        game.PushState(m_oTime, top);
        EXPECT_EQ(root->GetGame(), &game);
        EXPECT_TRUE(game.UpdateAndRender(m_oTime));
        // A covered state is still updated: root lies under top, and both counts are 1.
        // Forwarding, in contrast, reaches only the top state.
        EXPECT_EQ(root->m_uUpdates, 1u);
        EXPECT_EQ(top->m_uUpdates, 1u);
        game.ForwardToTopState(5, nullptr, nullptr);
        EXPECT_EQ(top->m_uForwarded, 5u);
        EXPECT_EQ(root->m_uForwarded, 0u);
        game.NotifyStates();
        EXPECT_EQ(root->m_uNotified + top->m_uNotified, 2u);

        game.StartPlay(m_oTime);
        EXPECT_TRUE(game.IsPlaying());
        game.PopAllStates(m_oTime);
        EXPECT_TRUE(game.WereStatesReset());
        EXPECT_EQ(game.GetStateStack().GetCount(), 0u);
        game.StopPlay(m_oTime);
        EXPECT_FALSE(game.IsPlaying());
    }
    EXPECT_EQ(qIGame::GetInstance(), nullptr);
    if (before)
        *qIGame::GetInstanceAddress() = before;
}

TEST_F(GameTest, KeyQueriesFindKeysByNameAndReadTheirFlags)
{
    qCFakeInput input;
    qCTestGame game;
    struct Case
    {
        const char* name;
        u32 code;
        u32 flags;
        bool released, pressed, down;
    };
    // The flags are tested separately: 0x10 answers released, 0x08 pressed and 0x04 down, while
    // 0x01 silences the first two but not down. The last three rows set all of 0x1C, so their
    // false answers can come only from the name lookup. Code 0 means "not found", so its flags
    // must not be read even though they are set here.
    const Case cases[] = {
        {"Space", 78, 0x10, true, false, false},
        {"space", 78, 0x08 | 0x04, false, true, true},
        {"SPACE", 78, 0x08 | 0x04 | 0x01, false, false, true}, // ignored: no press, still held
        {"Space", 78, 0x10 | 0x01, false, false, false},
        {"A", 1, 0x04, false, false, true},
        {"Spac", 78, 0x1C, false, false, false}, // lengths differ
        {"None", 0, 0x1C, false, false, false},  // never matches
        {"Unknown", 0, 0x1C, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Replaces the whole map, so no flags of the case before remain.
        input.m_Flags = {{c.code, c.flags}};
        EXPECT_EQ(game.IsKeyReleased(c.name), c.released);
        EXPECT_EQ(game.IsKeyPressed(c.name), c.pressed);
        EXPECT_EQ(game.IsKeyDown(c.name), c.down);
    }
    // The lookup ignores upper and lower case: "right" finds "Right" at 62. A null name gives 0,
    // the same answer as an unknown one.
    EXPECT_EQ(qIGame::FindKeyCode("right"), 62u);
    EXPECT_EQ(qIGame::FindKeyCode(nullptr), 0u);
}

TEST_F(GameTest, DebugMoveInputComesFromTheArrowsElseFromThePad)
{
    qCFakeInput input;
    qCTestGame game;
    // The pad keeps these values through all the cases. Only the row without keys returns them,
    // unscaled; a single held arrow replaces both components.
    input.m_oPad.m_afAnalog[0] = 0.25f;
    input.m_oPad.m_afAnalog[1] = -0.5f;
    // One over the square root of two, the size of each component of a diagonal of length 1. With
    // Up and Right held, (1, -1) becomes (h, -h).
    const f32 h = 0.70710677f;
    struct Case
    {
        std::vector<u32> held;
        f32 x, y;
    };
    const Case cases[] = {
        {{}, 0.25f, -0.5f},
        {{59}, 0.0f, -1.0f},
        {{60}, 0.0f, 1.0f},
        {{59, 60}, 0.0f, 1.0f}, // Down wins; two keys, still of length 1
        {{61, 62}, 1.0f, 0.0f}, // Right wins
        {{59, 62}, h, -h},
        {{60, 61}, -h, h},
        {{59, 60, 61, 62}, h, h},
    };
    for (const Case& c : cases)
    {
        input.m_Flags.clear();
        for (u32 key : c.held)
            input.m_Flags[key] = 0x04;
        const qCVec2 move = game.GetDebugMoveInput();
        EXPECT_NEAR(move.m_fX, c.x, 1e-6f) << c.held.size();
        EXPECT_NEAR(move.m_fY, c.y, 1e-6f) << c.held.size();
    }

    // Right and Up held, the game camera looking along +z from the origin.
    input.m_Flags = {{59, 0x04}, {62, 0x04}};
    // Worked through for the world direction below: the input is x = h and y = -h, so the two
    // scaled axes add up to (h, 0, h), and the minus turns this into (-h, 0, -h).
    game.GetGameCamera().m_v3Eye = qCVec3(0.0f, 0.0f, 0.0f);
    game.GetGameCamera().m_v3Target = qCVec3(0.0f, 0.0f, 10.0f);
    // This one doesn't depend on the camera: it is (-x, 0, -y), so the input (h, -h) gives (-h, 0,
    // h).
    ExpectVec(game.GetDebugMoveVector(), -h, 0.0f, h);
    // minus (right axis (1, 0, 0) * x + view axis (0, 0, -1) * y)
    ExpectVec(game.GetDebugMoveWorldDirection(), -h, 0.0f, -h);
    ExpectVec(game.GetMousePositionVector(), 12.0f, 34.0f, 0.0f);
}

TEST_F(GameTest, TheFreeCameraReplacesTheGameCameraInTheViewsItIsSetFor)
{
    qCTestGame game;
    ExpectVec(game.GetFreeCamera().m_v3Eye, 0.0f, 0.0f, 0.0f);
    ExpectVec(game.GetFreeCamera().m_v3Target, 100.0f, 30.0f, 80.0f);
    ExpectVec(qIGame::s_vFreeCameraDefaultTarget, 100.0f, 30.0f, 80.0f);
    ExpectVec(game.GetGameCamera().m_v3Target, 0.0f, 0.0f, 0.0f); // the camera's own default

    // These values differ from the free camera's defaults, so the checks can tell whether
    // SetFreeCamera copied them. Its third argument decides that: false leaves the eye at the
    // origin, true carries over eye and field of view.
    game.GetGameCamera().m_v3Eye = qCVec3(1.0f, 2.0f, 3.0f);
    game.GetGameCamera().m_fFov = 55.0f;
    game.SetFreeCamera(true, false, false);
    // Addresses are compared, because the getters return the camera itself and not a copy; a
    // change to the free camera shows at once in the views that use it.
    EXPECT_EQ(&game.GetFirstViewCamera(), &game.GetFreeCamera());
    EXPECT_EQ(&game.GetSecondViewCamera(), &game.GetGameCamera());
    ExpectVec(game.GetFreeCamera().m_v3Eye, 0.0f, 0.0f, 0.0f); // not copied

    game.SetFreeCamera(true, true, true);
    EXPECT_EQ(&game.GetSecondViewCamera(), &game.GetFreeCamera());
    ExpectVec(game.GetFreeCamera().m_v3Eye, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(game.GetFreeCamera().m_fFov, 55.0f);

    // Switching the first view off also switches the second off, even though true is passed for
    // it.
    game.SetFreeCamera(false, true, true);
    EXPECT_FALSE(game.IsFreeCameraFirstView());
    EXPECT_FALSE(game.IsFreeCameraSecondView());
}

// Play takes the engine's main view and starts it; each frame it hands the view's pipeline the
// first-view and second-view cameras for its four calls; stopping play stops the view.
TEST_F(GameTest, PlayRunsTheMainViewAndItsPipelineGetsTheViewCameras)
{
    qSEngineTestGuard guard;
    qIGame* const before = qIGame::GetInstance();
    {
        qCViewEngine engine;
        qCRenderView view;
        // Has to come before CreateWindow, which hands this pointer to the new window; StartPlay
        // later finds the view by way of the engine's main window.
        engine.m_pView = &view;
        qIRenderWindow* window = engine.CreateWindow(nullptr, 320, 180, false, ""_qs, true, 0);
        ASSERT_NE(window, nullptr);
        qCPipelineGame game;
        // Giving the two views different cameras makes a mix-up visible: the render camera has to
        // be the free one and the cull camera the game's.
        game.SetFreeCamera(true, false, false); // first view free, second the game camera

        game.CreateRenderPipeline(&view, 0);
        // The game creates the pipeline and the view owns it, so this pointer is only borrowed and
        // must not be deleted here.
        auto* pipeline = dynamic_cast<qCRecordingPipeline*>(view.m_pPipeline);
        ASSERT_NE(pipeline, nullptr);
        EXPECT_TRUE(view.OwnsPipeline());
        EXPECT_EQ(pipeline->GetView(), &view);
        EXPECT_EQ(pipeline->m_vCalls, (std::vector<std::string>{"Setup", "SetRenderCamera", "SetCullCamera"}));
        EXPECT_EQ(pipeline->m_vCameras,
                  (std::vector<const qCCamera*>{&game.GetFreeCamera(), &game.GetGameCamera()}));

        // Not playing: no play view, nothing rendered.
        pipeline->m_vCalls.clear();
        pipeline->m_vCameras.clear();
        game.Render();
        EXPECT_TRUE(pipeline->m_vCalls.empty());

        game.StartPlay(m_oTime);
        // StartPlay was given no view: the game took the one that the engine's window shows.
        EXPECT_EQ(game.GetPlayView(), &view);
        EXPECT_TRUE(view.IsPlaying());
        game.Render();
        EXPECT_EQ(pipeline->m_vCalls,
                  (std::vector<std::string>{"SetRenderCamera", "SetCullCamera", "UpdateCameraParams", "Cull"}));
        // The cameras alternate in step with the four calls: SetRenderCamera and
        // UpdateCameraParams get the first view's, SetCullCamera and Cull the second view's.
        EXPECT_EQ(pipeline->m_vCameras, (std::vector<const qCCamera*>{&game.GetFreeCamera(), &game.GetGameCamera(),
                                                                      &game.GetFreeCamera(), &game.GetGameCamera()}));

        int object = 0;
        game.ForwardToViewPipeline(&view, 7, &object);
        EXPECT_EQ(pipeline->m_uForwarded, 7u);
        EXPECT_EQ(pipeline->m_pForwarded, &object);
        game.ForwardToViewPipeline(nullptr, 8, &object); // no view: nothing

        // Mode 2: set up for its own view, prepared, given the main pipeline's settings stack and
        // listed with the play view's pipelines; mode 1: set up only.
        qCGammaOwner owner;
        qCRenderPipelineSettingsUser user;
        user.m_pOwner = &owner;
        user.m_fWeight = 1.0f;
        // The stack keeps the address of a local, so the user is removed again below, before user
        // and owner go out of scope.
        pipeline->GetSettingsStack().AddUser(&user);
        // Set only around the creation of the mode 2 pipeline, which takes its settings from here,
        // and cleared right after so that no pointer to this case's pipeline stays behind.
        SetMainViewPipeline(pipeline);
        qCRenderView tool;
        game.CreateRenderPipeline(&tool, 2);
        SetMainViewPipeline(nullptr);
        pipeline->GetSettingsStack().RemoveUser(&user);
        auto* listed = dynamic_cast<qCRecordingPipeline*>(tool.m_pPipeline);
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(listed->m_vCalls, (std::vector<std::string>{"Setup", "CreateGlobalParams", "ApplySettings"}));
        // One entry, the type id of owner's gamma object: the settings came from the main
        // pipeline's stack, as the new pipeline was given no user of its own.
        EXPECT_EQ(listed->m_vApplied, (std::vector<u32>{0x11EB75B3u}));
        ASSERT_EQ(view.m_vpPlayPipelines.GetCount(), 1u);
        EXPECT_EQ(view.m_vpPlayPipelines[0], listed);
        // Emptied so that the IsEmpty check below speaks for mode 1 alone.
        view.m_vpPlayPipelines.Clear();
        qCRenderView other;
        game.CreateRenderPipeline(&other, 1);
        auto* plain = dynamic_cast<qCRecordingPipeline*>(other.m_pPipeline);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->m_vCalls, (std::vector<std::string>{"Setup"}));
        EXPECT_TRUE(view.m_vpPlayPipelines.IsEmpty());

        game.StopPlay(m_oTime);
        EXPECT_FALSE(view.IsPlaying());
        EXPECT_EQ(game.GetPlayView(), nullptr);
        pipeline->m_vCalls.clear();
        game.Render();
        EXPECT_TRUE(pipeline->m_vCalls.empty());
        view.Release();
        engine.DestroyWindow(window);
        engine.DestroyQueuedWindows();
    }
    *qIGame::GetInstanceAddress() = before;
}

TEST_F(GameTest, RenderSettingsReadFullScreenFromTheEngineSettings)
{
    qSEngineTestGuard guard;
    struct Case
    {
        const char* file; // null: no settings file
        bool fullScreen;
    };
    // Only the value 1 under [Render] turns full screen on. "yes", a key in another section and a
    // missing file all give false.
    const Case cases[] = {
        {nullptr, false},
        {"[Render]\r\nFullScreen=1\r\n", true},
        {"[Render]\r\nFullScreen=0\r\n", false},
        {"[Render]\r\nFullScreen=yes\r\n", false},
        {"[Other]\r\nFullScreen=1\r\n", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file ? c.file : "no file");
        qCTestResourceRoot root;
        if (c.file)
            root.Write("EngineSettings.ini", c.file);
        qCTestEngine engine;
        engine.SetInstance();
        engine.m_uDisplayWidth = 10;
        engine.m_sDisplayDeviceName = "Monitor 2"_qs;
        // Starts as the opposite of the expected answer, so ReadRenderSettings has to write the
        // flag in every row, even without a file. The width and device name above are likewise
        // stale values that it must reset.
        engine.m_bFullScreen = !c.fullScreen;
        qCTestGame game;
        game.ReadRenderSettings();
        EXPECT_EQ(engine.m_bFullScreen, c.fullScreen);
        EXPECT_EQ(engine.m_uDisplayWidth, qIEngine::kDefaultWidth);
        EXPECT_TRUE(engine.m_sDisplayDeviceName.IsEmpty());
    }
}

namespace
{
// The desktop the start-screen tests pretend to have.
u32 gTestMonitorCount = 0;
void ListTestMonitors(qCTVector<qSMonitorInfo>& out)
{
    for (u32 i = 0; i < gTestMonitorCount; ++i)
    {
        // The pointer refers into the vector and is used only until the next append, which may
        // move the elements.
        qSMonitorInfo* monitor = out.AppendDefault();
        monitor->m_sDeviceName = qCTString<>(i == 0 ? "Monitor 1" : "Monitor 2");
        monitor->m_uWidth = 1920;
        monitor->m_uHeight = 1080;
    }
}
} // namespace

TEST_F(GameTest, StartScreenIndexSelectsAMonitorThatTheFinalResetForgets)
{
    qSEngineTestGuard guard;
    // The source in use before is kept and put back at the end of the case.
    const qFnEnumerateMonitors oldSource = SetMonitorSource(&ListTestMonitors);
    struct Case
    {
        const char* value; // null: no key
        u32 monitors;
        i32 selected;
        bool warned;
    };
    // Valid indices run from 0 to the monitor count minus one: "1" is refused with one monitor and
    // accepted with two. A refused or unreadable value selects -1 and logs a warning. A missing
    // key also gives -1 but silently, and so does a list without monitors.
    const Case cases[] = {
        {"0", 0, -1, false}, // headless: no monitor, nothing to say
        {"0", 1, 0, false},  {"1", 1, -1, true}, {"1", 2, 1, false}, {"0", 2, 0, false},
        {"-1", 2, -1, true}, {"two", 2, -1, true}, {"", 2, -1, true}, {nullptr, 2, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.value ? c.value : "no key") + " of " + std::to_string(c.monitors));
        gTestMonitorCount = c.monitors;
        qCTestResourceRoot root;
        std::string file = "[Render]\r\n";
        if (c.value)
            file += std::string("StartScreenIndex=") + c.value + "\r\n";
        // Written after the index in the same section, so the full-screen check below also shows
        // that a refused index doesn't stop the rest from being read.
        file += "FullScreen=1\r\n";
        root.Write("EngineSettings.ini", file.c_str());
        qCTestEngine engine;
        engine.SetInstance();
        CLogCapture log;
        EXPECT_EQ(ReadStartScreenIndex(engine.GetEngineSettingsIni(), engine), c.selected);
        EXPECT_EQ(log.Contains({"EngineSettings.ini", "StartScreenIndex"}, qSLogLevel::Warn), c.warned);

        engine.m_uDisplayHeight = 10;
        // Neither the default nor a listed name. It has to end up empty even in rows where a
        // monitor was selected, such as "1" of 2.
        engine.m_sDisplayDeviceName = "Monitor 9"_qs;
        qCTestGame game;
        game.ReadRenderSettings();
        EXPECT_TRUE(engine.m_bFullScreen);
        EXPECT_EQ(engine.m_uDisplayHeight, qIEngine::kDefaultHeight);
        EXPECT_TRUE(engine.m_sDisplayDeviceName.IsEmpty()) << "the selection leaves no trace";
    }
    // The platform's list: no video system runs here, so only the default monitor.
    SetMonitorSource(nullptr);
    {
        qCTestEngine engine;
        ASSERT_EQ(engine.EnumerateMonitors().GetCount(), 1u);
        EXPECT_STREQ(engine.EnumerateMonitors()[0].m_sDescription.CStr(), "Default monitor");
    }
    SetMonitorSource(oldSource);
}

TEST_F(GameTest, AMessageIsLoggedWhenHeadless)
{
    // The headless flag is process-wide, so its former value is kept and put back once the message
    // has been shown.
    const bool wasHeadless = IsHeadless();
    SetHeadless(true);
    qCTestGame game;
    CLogCapture log;
    game.ShowMessage("Level loaded"_qs);
    SetHeadless(wasHeadless);
    EXPECT_TRUE(log.Contains({"Message", "Level loaded"}, qSLogLevel::Info));
}
