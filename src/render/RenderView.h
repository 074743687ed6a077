// Render views pair a render target with what draws into it; render frames own the command
// buffers recorded for one frame.
#pragma once

#include "kernel/color/Color.h"
#include "meta/ClassRegistration.h"
#include "render/RenderCommand.h"
#include "render/RenderTarget.h"

class qCRenderPipeline;
class qCRenderView;

// The part of a view that is drawn into: its owner and size.
class qCRenderViewport
{
public:
    virtual ~qCRenderViewport() = default;

    qCRenderView* m_pOwner = nullptr;
    // The origin in the target, (0, 0) unless the view is a part of it.
    u32 m_uX = 0;
    u32 m_uY = 0;
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
};

// What records a view's UI into a command buffer: the render window's desktop viewport.
class qIRenderViewportDesktop
{
public:
    virtual ~qIRenderViewportDesktop() = default;
    // Appends the UI of the view, framed by a begin-UI and an end-UI command.
    virtual void RecordUi(qCRenderCommandBuffer& buffer) = 0;
};

class qCRenderView
{
    Q_META_CLASS(qCRenderView, 5817u)

public:
    qCRenderView() = default;
    qCRenderView(const qCRenderView&) = delete;
    qCRenderView& operator=(const qCRenderView&) = delete;
    // Releases what Release does.
    virtual ~qCRenderView();

    // Takes the target; the viewport belongs to this view and has the target's size.
    void Init(const qCRenderTargetPtr& target);
    // Forgets the target and the pipeline (the back end calls it before deleting the view): a
    // pipeline the view owns is shut down and deleted; one lent to it stays its owner's.
    void Release();
    // The view draws through pipeline and owns it from now on (a pipeline owned before goes first);
    // pipeline was made by its meta class, as views' pipelines are.
    void AdoptPipeline(qCRenderPipeline* pipeline);
    bool OwnsPipeline() const { return m_bOwnsPipeline; }
    // The view draws through pipeline, which stays its owner's (a pipeline owned before goes).
    void LendPipeline(qCRenderPipeline* pipeline);

    qCRenderViewport m_oViewport;
    qCRenderTargetPtr m_pTarget;
    // What the window view's frame starts with.
    qCColor m_oClearColour{0.0f, 0.0f, 0.0f, 1.0f};
    // Draws the view's picture each frame; owned by the view once adopted, else by whoever lent it
    // (the game for the main view).
    qCRenderPipeline* m_pPipeline = nullptr;
    // Why the pipeline's frame was left out last frame, if it was: an opaque UI covered the view,
    // the game showed no scene in it, or a loading screen came up over a view that was covered
    // (Unknown before the first frame). What is drawn over the 3D frame (the debug view) is left
    // out with it.
    enum class ePipelineSkip : u8
    {
        Unknown,
        None,
        Covered,
        NoScene,
        Loading
    };
    ePipelineSkip m_ePipelineSkip = ePipelineSkip::Unknown;
    bool IsPipelineSkipped() const
    {
        return m_ePipelineSkip == ePipelineSkip::Covered || m_ePipelineSkip == ePipelineSkip::NoScene ||
               m_ePipelineSkip == ePipelineSkip::Loading;
    }
    // Records the view's UI; the window that shows the view owns it (null: no UI).
    qIRenderViewportDesktop* m_pDesktop = nullptr;

    // Play: the game starts the main view when play begins and stops it when play ends.
    void StartPlay() { m_bPlaying = true; }
    void StopPlay() { m_bPlaying = false; }
    bool IsPlaying() const { return m_bPlaying; }
    // Further pipelines drawn with the view in play; not owned: whoever deletes one takes it out.
    qCTVector<qCRenderPipeline*> m_vpPlayPipelines;

private:
    void DropPipeline();

    bool m_bOwnsPipeline = false;
    bool m_bPlaying = false;
};

class qCRenderFrame
{
    Q_META_CLASS(qCRenderFrame, 0x14547419u)

public:
    qCRenderFrame() = default;
    qCRenderFrame(const qCRenderFrame&) = delete;
    qCRenderFrame& operator=(const qCRenderFrame&) = delete;
    virtual ~qCRenderFrame();

    // A new empty buffer, owned by the frame.
    qCRenderCommandBuffer* AddCommandBuffer();
    const qCTVector<qCRenderCommandBuffer*>& GetCommandBuffers() const { return m_vCommandBuffers; }

private:
    qCTVector<qCRenderCommandBuffer*> m_vCommandBuffers;
    qCTVector<u32> m_vOther;
    u64 m_uValue = 0;
};
