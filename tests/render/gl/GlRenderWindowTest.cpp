/*
 * Runs GL windows against a real context and checks what becomes current, what size is kept and
 * what is drawn. The fixture makes a render module for each test and tears it down after the
 * windows, because a window's view sits in the module's list. Most tests get hidden windows from
 * MakeWindow, then drive them with MakeCurrent, OnResize, Present or the module's frame calls.
 * They read the outcome back from the current window, its state record and GL itself. The current
 * window and record, the engine service calls and the desktop recorder are process-wide, so
 * whatever a test changes there has to be put back.
 */
#include "app/Engine.h"
#include "meta/MetaTestSupport.h"
#include "platform/Window.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/Texture.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlRenderWindow.h"
#include "render/gl/GlTestSupport.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
class GlRenderWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        std::string why;
        // GTEST_SKIP returns from SetUp, so m_pModule stays null. TearDown still runs after a
        // skip, which is why it tests the pointer.
        if (!GetGlTestWindow(&why))
            GTEST_SKIP() << why;
        GetRenderFrameCounters().Reset();
        m_pModule = std::make_unique<qCGlslRenderModule>();
        ASSERT_TRUE(m_pModule->InitContextCaps());
    }
    void TearDown() override
    {
        // Windows go while the module is still alive: destroying one takes its view out of the
        // module's list. The explicit clear also keeps this order independent of member
        // destruction.
        m_vWindows.clear();
        if (m_pModule)
        {
            // The largest 64-bit value lifts the limit, so one ReleaseGpuObjects call is not cut
            // short by it.
            m_pModule->SetReleaseLimit(~0ull);
            m_pModule->ReleaseGpuObjects();
        }
        m_pModule.reset();
        SetCurrentGlState(nullptr);
        GetGlTestWindow();
        GetRenderFrameCounters().Reset();
    }

    // Creates a hidden window without a UI desktop and hands it to the fixture. Returns null when
    // Create fails, and the half-made window is destroyed on the way out, so callers assert on the
    // result before using it. The raw pointer survives later calls, since growing the vector moves
    // the unique_ptr and not the window; it dies with pop_back or TearDown.
    qCGlRenderWindow* MakeWindow(const char* caption, u32 width, u32 height)
    {
        auto window = std::make_unique<qCGlRenderWindow>(nullptr, nullptr);
        qCRenderWindowNative::qSCreateParams params;
        params.m_pCaption = caption;
        params.m_uWidth = width;
        params.m_uHeight = height;
        params.m_bShow = false;
        if (!window->Create(params))
            return nullptr;
        // Has to follow a successful Create. The tests rely on the window having its view, target
        // and context record once this returns.
        window->OnCreated();
        m_vWindows.push_back(std::move(window));
        return m_vWindows.back().get();
    }

    std::unique_ptr<qCGlslRenderModule> m_pModule;
    std::vector<std::unique_ptr<qCGlRenderWindow>> m_vWindows;
};
} // namespace

TEST_F(GlRenderWindowTest, WindowsShareTheContextEachWithItsOwnRecordAndTheFirstStaysCurrent)
{
    qCGlRenderWindow* first = MakeWindow("First", 64, 48);
    ASSERT_NE(first, nullptr) << GetPlatformWindowError();
    EXPECT_TRUE(IsCurrentWindow(first));
    EXPECT_EQ(GetCurrentGlState(), &first->GetContextState());
    EXPECT_TRUE(first->GetContextState().m_bInitialised);
    EXPECT_STREQ(first->GetContextState().m_sName.CStr(), "First");

    qCGlRenderWindow* second = MakeWindow("Second", 32, 24);
    ASSERT_NE(second, nullptr) << GetPlatformWindowError();
    EXPECT_TRUE(IsCurrentWindow(first)) << "the window current before comes back";
    EXPECT_EQ(GetCurrentGlState(), &first->GetContextState());
    EXPECT_EQ(m_pModule->GetViews().GetCount(), 2u);

    // One context: what the first window set is what the second one finds.
    first->GetContextState().SetDepthMode(3);
    first->GetContextState().SetScissor(1, 2, 3, 4);
    // The switch carries the GL state over into the second window's record: depth mode 3 and the
    // scissor were set through the first record only. The name is not carried over and stays
    // "Second".
    second->MakeCurrent();
    EXPECT_EQ(GetCurrentGlState(), &second->GetContextState());
    EXPECT_EQ(second->GetContextState().m_uDepthMode, 3u);
    EXPECT_TRUE(second->GetContextState().m_bScissor);
    EXPECT_STREQ(second->GetContextState().m_sName.CStr(), "Second");
    second->GetContextState().DisableScissor();
    // Asks GL and not the record, so a record that changed without the GL call would fail here.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    first->SetTitle("Renamed"_qs);
    EXPECT_STREQ(first->GetContextState().m_sName.CStr(), "Renamed");

    // Destroys the second window, which has been current since its MakeCurrent. The first does not
    // take over: there is no current window or record until someone makes one current.
    m_vWindows.pop_back();
    EXPECT_EQ(GetCurrentGlWindow(), nullptr) << "the current window went";
    EXPECT_EQ(GetCurrentGlState(), nullptr);
    EXPECT_EQ(m_pModule->GetViews().GetCount(), 1u);
}

TEST_F(GlRenderWindowTest, TheWindowTargetIsABackBufferThatFollowsTheClientSize)
{
    qCGlRenderWindow* window = MakeWindow("Sizes", 64, 48);
    ASSERT_NE(window, nullptr) << GetPlatformWindowError();
    const qCRenderTargetPtr& target = window->GetRenderTarget();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->m_bIsBackBuffer);
    // Framebuffer 0 is GL's default framebuffer, the one that belongs to the window and not to a
    // created object.
    EXPECT_EQ(target->m_uFramebufferId, 0u);
    ASSERT_NE(window->GetRenderView(), nullptr);
    auto* view = dynamic_cast<qCGlRenderView*>(window->GetRenderView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_pContextState, &window->GetContextState());
    EXPECT_EQ(view->m_pTarget.Get(), target.Get());

    struct qSCase
    {
        u32 m_uWidth, m_uHeight, m_uExpectedWidth, m_uExpectedHeight;
    };
    // The rows run in order on one window, so each expectation depends on the row before. A zero
    // in either dimension drops the whole resize: 0x30 leaves 64x48 and does not take the 30. The
    // last row leaves 20x10, which the viewport check after the loop needs.
    const qSCase cases[] = {
        {64, 48, 64, 48}, {0, 30, 64, 48}, {30, 0, 64, 48}, {80, 60, 80, 60}, {80, 60, 80, 60}, {20, 10, 20, 10},
    };
    for (const qSCase& c : cases)
    {
        // An origin no resize would produce, so a reset to 0,0 can be told from an untouched
        // viewport.
        view->m_oViewport.m_uX = 5;
        view->m_oViewport.m_uY = 7;
        // Must be worked out before OnResize, which overwrites the client size compared here. For
        // the first 80x60 row the width 64 differs, so it is true; for the repeated row nothing
        // differs, so it is false and the origin stays 5,7.
        const bool resized = c.m_uWidth && c.m_uHeight &&
                             (c.m_uWidth != window->m_uClientWidth || c.m_uHeight != window->m_uClientHeight);
        window->OnResize(c.m_uWidth, c.m_uHeight);
        const std::string at = std::to_string(c.m_uWidth) + "x" + std::to_string(c.m_uHeight);
        EXPECT_EQ(window->m_uClientWidth, c.m_uExpectedWidth) << at;
        EXPECT_EQ(window->m_uClientHeight, c.m_uExpectedHeight) << at;
        EXPECT_EQ(target->m_uWidth, c.m_uExpectedWidth) << at;
        EXPECT_EQ(target->m_uHeight, c.m_uExpectedHeight) << at;
        EXPECT_EQ(view->m_oViewport.m_uWidth, c.m_uExpectedWidth) << at;
        EXPECT_EQ(view->m_oViewport.m_uHeight, c.m_uExpectedHeight) << at;
        // A resize puts the viewport back at the origin; an ignored one leaves it.
        EXPECT_EQ(view->m_oViewport.m_uX, resized ? 0u : 5u) << at;
        EXPECT_EQ(view->m_oViewport.m_uY, resized ? 0u : 7u) << at;
    }

    // Binding the window's target binds the window at its size.
    m_pModule->SetRenderTarget(target.Get());
    GLint viewport[4] = {};
    // GL returns x, y, width, height, so the size is in elements 2 and 3.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(viewport[3], 10);
    // With a back buffer bound the module reports no current target; null stands for the window
    // itself.
    EXPECT_EQ(m_pModule->GetCurrentTarget(), nullptr);
}

TEST_F(GlRenderWindowTest, AResizeReachesTheWindowsUiDesktop)
{
    // Static so the lambda can reach it without a capture, which keeps it convertible to a plain
    // function pointer. It outlives the test, hence the clear before use.
    static std::vector<std::string> s_vResizes;
    s_vResizes.clear();
    const qSEngineServiceCalls saved = GetEngineServiceCalls();
    // Starts as a copy of the calls in force, so only the desktop resize is replaced.
    qSEngineServiceCalls calls = saved;
    calls.m_pResizeUiDesktop = [](qCUIDesktop* desktop, u32 width, u32 height) {
        s_vResizes.push_back(std::to_string(desktop != nullptr) + " " + std::to_string(width) + "x" +
                             std::to_string(height));
    };
    SetEngineServiceCalls(&calls);
    {
        // Only an address to pass along: the replaced call just compares it with null. Declared
        // before the window so that it outlives it.
        int desktop = 0;
        qCGlRenderWindow window(nullptr, reinterpret_cast<qCUIDesktop*>(&desktop));
        qCRenderWindowNative::qSCreateParams params;
        params.m_pCaption = "Desktop";
        params.m_uWidth = 64;
        params.m_uHeight = 48;
        params.m_bShow = false;
        ASSERT_TRUE(window.Create(params)) << GetPlatformWindowError();
        window.OnCreated();
        // Of the six sizes two get through. 64x48 is the size already held, 0x30 and 20x0 have an
        // empty side, and the second 80x60 changes nothing, which leaves 80x60 and 20x10.
        for (const auto& [width, height] : {std::pair{64u, 48u}, std::pair{0u, 30u}, std::pair{80u, 60u},
                                            std::pair{80u, 60u}, std::pair{20u, 0u}, std::pair{20u, 10u}})
            window.OnResize(width, height);
        window.ReleaseDesktop();
    }
    SetEngineServiceCalls(&saved);
    EXPECT_EQ(s_vResizes, (std::vector<std::string>{"1 80x60", "1 20x10"}));
}

TEST_F(GlRenderWindowTest, AnOnDemandWindowInvalidatesItselfAtMostEveryHalfSecondWhenUnfocused)
{
    qCGlRenderWindow* window = MakeWindow("On demand", 32, 24);
    ASSERT_NE(window, nullptr) << GetPlatformWindowError();
    ASSERT_FALSE(window->HasFocus()) << "hidden windows take no focus";
    // Switches the window to on-demand presenting, the mode in which the invalidation interval
    // applies.
    window->m_bRenderedEveryFrame = false;
    const i64 start = 10'000'000;
    struct qSCase
    {
        i64 m_iAt;
        u32 m_uInvalidations;
    };
    // Times are microseconds after start, counts are running totals. The interval must be
    // exceeded, not just met: 500'000 adds nothing, 500'001 does. It is then measured from that
    // last invalidation: 900'000 is only 399'999 later, while 1'000'002 is 500'001 later and
    // counts.
    const qSCase cases[] = {{0, 1}, {100'000, 1}, {500'000, 1}, {500'001, 2}, {900'000, 2}, {1'000'002, 3}};
    for (const qSCase& c : cases)
    {
        window->PresentAt(start + c.m_iAt);
        EXPECT_EQ(window->GetInvalidationCount(), c.m_uInvalidations) << c.m_iAt;
    }
}

TEST_F(GlRenderWindowTest, TheViewFrameClearsThenRunsTheDrawStepsInOrder)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    ASSERT_TRUE(target);
    target->m_uWidth = 16;
    target->m_uHeight = 8;
    target->m_bUsesFramebuffer = true;
    ASSERT_TRUE(target->CreateColorTexture(TextureFormat_RGBA8, 0));
    ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(*target));
    qCRenderView* view = m_pModule->CreateRenderView(target);
    ASSERT_NE(view, nullptr);
    view->m_oClearColour = qCColor(1.0f, 0.0f, 0.0f, 1.0f);

    // Each step paints the left columns from its own x onwards, so the order shows in the image.
    struct qSStep
    {
        std::vector<i32>* m_pOrder;
        i32 m_iId;
        i32 m_iX;
        f32 m_fGreen;
    };
    std::vector<i32> order;
    // One function serves all the steps; the user pointer tells them apart. The step objects
    // therefore have to stay alive until the frame has run.
    auto draw = [](void* user, qCRenderView&) {
        auto* step = static_cast<qSStep*>(user);
        step->m_pOrder->push_back(step->m_iId);
        glEnable(GL_SCISSOR_TEST);
        glScissor(step->m_iX, 0, 16, 8);
        glClearColor(0.0f, step->m_fGreen, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };
    qSStep late{&order, 3, 12, 1.0f};
    qSStep early{&order, 1, 4, 0.25f};
    qSStep middle{&order, 2, 8, 0.5f};
    qSStep removed{&order, 9, 0, 0.0f};
    // Added out of order on purpose: the keys -5, 10, 20 must decide the sequence, not the order
    // of the calls.
    m_pModule->AddViewDrawStep(20, draw, &late);
    m_pModule->AddViewDrawStep(-5, draw, &early);
    m_pModule->AddViewDrawStep(10, draw, &removed);
    m_pModule->AddViewDrawStep(10, draw, &middle);
    // The removed step shares both function and key with the middle one, so only the user pointer
    // can pick the right entry.
    m_pModule->RemoveViewDrawStep(draw, &removed);
    EXPECT_EQ(m_pModule->GetViewDrawStepCount(), 3u);

    m_pModule->BeginViewFrame(*view);
    m_pModule->EndViewFrame(*view);
    EXPECT_EQ(order, (std::vector<i32>{1, 2, 3}));
    // Reads the target while it is still bound after the frame, so this comes before
    // SetRenderTarget(nullptr).
    const qSGlTestImage image = ReadGlTestImage(16, 8);
    // Green for each band of four columns, indexed by x / 4. Later steps paint over earlier ones:
    // 0.25 fills 4 to 15, 0.5 then covers 8 to 15, and 1.0 covers 12 to 15. Any other order would
    // wipe out a band. Entry 0 is not used, as columns 0 to 3 keep the red clear colour. Since 0.5
    // * 255 is 127.5, the comparison allows a difference of 1 for rounding.
    const u8 expected[4] = {255, 64, 128, 255};
    bool ok = true;
    for (u32 x = 0; x < 16; ++x)
    {
        const u8* pixel = image.At(x, 3);
        const u8 red = x < 4 ? 255 : 0;
        const u8 green = x < 4 ? 0 : expected[x / 4];
        if (std::abs(pixel[0] - red) > 1 || std::abs(pixel[1] - green) > 1)
        {
            ok = false;
            ADD_FAILURE() << "x " << x << ": " << u32(pixel[0]) << "," << u32(pixel[1]);
        }
    }
    if (!ok)
        SaveGlTestImage(image);
    // Unbinds the target before its view is destroyed and the local reference to it ends.
    m_pModule->SetRenderTarget(nullptr);
    m_pModule->DestroyRenderView(view);
}

// The main view is made again at a given size on a new back-buffer target (the old view leaves
// the module's list), released without a trace, and making it current brings its window's record.
TEST_F(GlRenderWindowTest, TheMainViewIsRemadeAtASizeReleasedAndMadeCurrent)
{
    qCGlRenderWindow* first = MakeWindow("Main", 64, 48);
    qCGlRenderWindow* second = MakeWindow("Other", 32, 24);
    ASSERT_TRUE(first && second) << GetPlatformWindowError();
    ASSERT_EQ(m_pModule->GetViews().GetCount(), 2u);

    // The size comes from the argument and not from the client area, which is still 32x24.
    qCRenderView* view = second->CreateMainView(qCUInt2(40, 30));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(second->GetRenderView(), view);
    EXPECT_EQ(m_pModule->GetViews().GetCount(), 2u) << "the old view left the list";
    const qCRenderTargetPtr& target = second->GetRenderTarget();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->m_bIsBackBuffer);
    EXPECT_EQ(target->m_uWidth, 40u);
    EXPECT_EQ(target->m_uHeight, 30u);

    ASSERT_TRUE(IsCurrentWindow(first));
    EXPECT_TRUE(MakeViewCurrent(*static_cast<qCGlRenderView*>(view)));
    EXPECT_EQ(GetCurrentGlState(), &second->GetContextState());
    // A view tied to no window: the call must refuse it and leave the second window's record
    // current.
    qCGlRenderView unbound;
    EXPECT_FALSE(MakeViewCurrent(unbound));
    EXPECT_EQ(GetCurrentGlState(), &second->GetContextState());

    second->ReleaseMainView();
    EXPECT_EQ(second->GetRenderView(), nullptr);
    EXPECT_FALSE(second->GetRenderTarget());
    EXPECT_EQ(m_pModule->GetViews().GetCount(), 1u);
    // Releasing again is allowed and must not take another view, here the first window's, out of
    // the list.
    second->ReleaseMainView();
    EXPECT_EQ(m_pModule->GetViews().GetCount(), 1u);
    first->MakeCurrent();
}

namespace
{
// What the tool UI recorder saw; it records one command of its own.
struct qSRecorded
{
    qCUIDesktop* m_pDesktop = nullptr;
    const qCRenderTarget* m_pTarget = nullptr;
    const qIRenderWindow* m_pWindow = nullptr;
    qCUInt2 m_vSize;
    u32 m_uCalls = 0;
};
// Global because the recorder is a plain function with no user pointer. It is reset before use so
// the call count starts at zero.
qSRecorded g_Recorded;

void RecordDesktop(qCUIDesktop* desktop, qCRenderCommandBuffer& buffer, const qCRenderTarget* target,
                   const qIRenderWindow* window, const qCUInt2& size)
{
    g_Recorded.m_pDesktop = desktop;
    g_Recorded.m_pTarget = target;
    g_Recorded.m_pWindow = window;
    g_Recorded.m_vSize = size;
    ++g_Recorded.m_uCalls;
    // Leaves a recognisable command, so the test can see that the recorder runs between the begin
    // and end commands.
    buffer.AddDisable2dClippingCommand();
}
} // namespace

TEST_F(GlRenderWindowTest, TheContextLetGoComesBackWithTheWindowAndTheDesktopRecordsItsUiUntilReleased)
{
    // The desktop is only handed through: any address serves.
    int marker = 0;
    auto* desktop = reinterpret_cast<qCUIDesktop*>(&marker);
    // Built by hand because MakeWindow passes no desktop.
    auto owned = std::make_unique<qCGlRenderWindow>(nullptr, desktop);
    qCRenderWindowNative::qSCreateParams params;
    params.m_pCaption = "Desktop";
    params.m_uWidth = 48;
    params.m_uHeight = 32;
    params.m_bShow = false;
    ASSERT_TRUE(owned->Create(params)) << GetPlatformWindowError();
    owned->OnCreated();
    qCGlRenderWindow* window = owned.get();
    m_vWindows.push_back(std::move(owned));

    // One context for every window: asking again keeps it.
    EXPECT_EQ(window->GetNativeHandle(), window->GetDeviceContext());
    EXPECT_TRUE(CreateMainContext(window->GetDeviceContext()));
    EXPECT_FALSE(CreateMainContext(nullptr));

    window->MakeCurrent();
    ASSERT_TRUE(IsCurrentWindow(window));
    // Clears the current window and the current record together, so no record is left describing a
    // context that is not current.
    MakeNoContextCurrent();
    EXPECT_FALSE(IsCurrentWindow(window));
    EXPECT_EQ(GetCurrentGlWindow(), nullptr);
    EXPECT_EQ(GetCurrentGlState(), nullptr);
    // Presenting makes it current again before the swap.
    window->Present();
    EXPECT_TRUE(IsCurrentWindow(window));
    EXPECT_EQ(GetCurrentGlState(), &window->GetContextState());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    for (const bool capture : {true, false})
    {
        window->SetMouseCapture(capture);
        EXPECT_EQ(window->HasMouseCapture(), capture);
    }

    // The view records the window's UI through the desktop viewport.
    qCRenderView* view = window->GetRenderView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->m_pDesktop, &window->GetDesktopViewport());
    qCRenderViewportDesktop::SetDesktopRecorder(&RecordDesktop);
    g_Recorded = qSRecorded();
    qCRenderCommandBuffer buffer;
    view->m_pDesktop->RecordUi(buffer);
    // Begin, the one command from RecordDesktop, and end.
    ASSERT_EQ(buffer.GetCount(), 3u);
    const auto* begin = dynamic_cast<const qCBeginUIRenderCommand*>(buffer.GetCommand(0));
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(begin->m_pTarget.Get(), window->GetRenderTarget().Get());
    EXPECT_EQ(begin->m_vTargetSize, qCUInt2(48, 32));
    EXPECT_NE(dynamic_cast<const qCDisable2dClippingCommand*>(buffer.GetCommand(1)), nullptr);
    EXPECT_NE(dynamic_cast<const qCEndUIRenderCommand*>(buffer.GetCommand(2)), nullptr);
    EXPECT_EQ(g_Recorded.m_pDesktop, desktop);
    EXPECT_EQ(g_Recorded.m_pTarget, window->GetRenderTarget().Get());
    EXPECT_EQ(g_Recorded.m_pWindow, window);
    EXPECT_EQ(g_Recorded.m_vSize, qCUInt2(48, 32));

    // Released: no desktop, no view, no target; the viewport records only the frame.
    const u32 views = m_pModule->GetViews().GetCount();
    window->ReleaseDesktop();
    EXPECT_EQ(window->GetUiDesktop(), nullptr);
    EXPECT_EQ(window->GetRenderView(), nullptr);
    EXPECT_FALSE(window->GetRenderTarget());
    EXPECT_EQ(m_pModule->GetViews().GetCount(), views - 1);
    buffer.Reset();
    // Goes through the window because its view is gone by now. Only begin and end are recorded,
    // and the call count stays 1, so the recorder was not run without a desktop.
    window->GetDesktopViewport().RecordUi(buffer);
    EXPECT_EQ(buffer.GetCount(), 2u);
    EXPECT_EQ(g_Recorded.m_uCalls, 1u);
    // The recorder is static and would otherwise stay installed for the tests that follow.
    qCRenderViewportDesktop::SetDesktopRecorder(nullptr);
}

TEST_F(GlRenderWindowTest, ASecondContextSharesTheObjectsOnAThreadOfItsOwn)
{
    qCGlRenderWindow* main = MakeWindow("Main", 32, 24);
    qCGlRenderWindow* worker = MakeWindow("Worker", 8, 8);
    ASSERT_TRUE(main && worker) << GetPlatformWindowError();
    main->MakeCurrent();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name becomes a texture object only when first bound; before that glIsTexture
    // would report false.
    glBindTexture(GL_TEXTURE_2D, texture);
    const u32 pixel = 0xFF00FF00u;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Completes the upload before another context looks at the object.
    glFinish();

    qSGlSharedContext shared;
    EXPECT_FALSE(shared.Exists());
    // The fixture's address serves only as an owner tag, compared later with m_pOwner.
    EXPECT_FALSE(shared.MakeCurrent(worker->GetDeviceContext(), this)) << "none made yet";
    ASSERT_TRUE(shared.CreateAndShare(worker->GetDeviceContext())) << GetPlatformWindowError();
    EXPECT_TRUE(shared.Exists());
    EXPECT_FALSE(shared.CreateAndShare(worker->GetDeviceContext())) << "one at a time";
    // The main thread keeps the windows' context.
    EXPECT_TRUE(glIsTexture(texture));

    bool made = false;
    bool seen = false;
    const void* ownerSeen = nullptr;
    // The thread only fills locals, which are checked after the join. Release has to happen on
    // this same thread, as a context is current per thread and must be let go there before others
    // can use it.
    std::thread thread([&] {
        made = shared.MakeCurrent(worker->GetDeviceContext(), this);
        ownerSeen = shared.m_pOwner;
        // The short circuit keeps glIsTexture from being called with no context current.
        seen = made && glIsTexture(texture);
        shared.Release();
    });
    thread.join();
    EXPECT_TRUE(made) << GetPlatformWindowError();
    EXPECT_TRUE(seen) << "the texture of the windows' context is shared";
    EXPECT_EQ(ownerSeen, this);
    EXPECT_EQ(shared.m_pOwner, nullptr);

    // Deleted only after the thread has released it and ended.
    shared.Delete();
    EXPECT_FALSE(shared.Exists());
    // The texture is deleted, and the error state read, with the windows' context current on this
    // thread.
    main->MakeCurrent();
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
