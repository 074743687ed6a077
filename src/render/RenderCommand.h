// Render command buffers: 2D and UI drawing recorded as small command objects and played later,
// in recording order, against a render module (the 2D commands act on the 2D render module).
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "maths/IntVector.h"
#include "maths/Vector.h"
#include "render/2dQuad.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

class qIRenderCommand
{
public:
    qIRenderCommand() = default;
    qIRenderCommand(const qIRenderCommand&) = delete;
    qIRenderCommand& operator=(const qIRenderCommand&) = delete;
    virtual ~qIRenderCommand() = default;
    virtual void Execute(qIRenderModule* module) = 0;
};

// Quads of one texture; the command owns its copy of the quads.
class qCDraw2dRectCommand : public qIRenderCommand
{
public:
    ~qCDraw2dRectCommand() override { delete[] m_pQuads; }
    void Execute(qIRenderModule* module) override;
    // Copies count quads.
    void SetQuads(const qS2dQuad* quads, u32 count);

    qCTexturePtr m_pTexture;
    qS2dQuad* m_pQuads = nullptr;
    u32 m_uCount = 0;
    bool m_bBlend = false;
};

class qCDraw2dLineCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;

    qCVec2 m_vFrom;
    qCVec2 m_vTo;
    f32 m_fWidth = 0.0f;
    qCColor m_oColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
};

class qCEnable2dClippingCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;

    qS2dClipRect m_oRect;
    qCUInt2 m_vTargetSize;
};

class qCDisable2dClippingCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;
};

class qCSetMatrixRenderCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;

    qS2dTransform m_oTransform;
};

// Begins UI drawing into a target (null: the back buffer) of the given size.
class qCBeginUIRenderCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;

    qCUInt2 m_vTargetSize;
    qCRenderTargetPtr m_pTarget;
};

class qCEndUIRenderCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;
};

class qCRenderCommandBuffer
{
public:
    static constexpr u32 kSlotCount = 8192;

    qCRenderCommandBuffer();
    qCRenderCommandBuffer(const qCRenderCommandBuffer&) = delete;
    qCRenderCommandBuffer& operator=(const qCRenderCommandBuffer&) = delete;
    virtual ~qCRenderCommandBuffer() { Reset(); }

    // The buffer owns the command from now on.
    void Append(qIRenderCommand* command) { m_vCommands.Append(command); }
    // A new command with its defaults, appended; the caller fills it.
    qCBeginUIRenderCommand* AddBeginUICommand() { return Add<qCBeginUIRenderCommand>(); }
    qCEndUIRenderCommand* AddEndUICommand() { return Add<qCEndUIRenderCommand>(); }
    qCDraw2dRectCommand* AddDraw2dRectCommand() { return Add<qCDraw2dRectCommand>(); }
    qCDraw2dLineCommand* AddDraw2dLineCommand() { return Add<qCDraw2dLineCommand>(); }
    qCSetMatrixRenderCommand* AddSetMatrixCommand() { return Add<qCSetMatrixRenderCommand>(); }
    qCEnable2dClippingCommand* AddEnable2dClippingCommand() { return Add<qCEnable2dClippingCommand>(); }
    qCDisable2dClippingCommand* AddDisable2dClippingCommand() { return Add<qCDisable2dClippingCommand>(); }
    // Plays every command in order; they stay recorded.
    void ExecuteAll(qIRenderModule* module);
    // Deletes every command.
    void Reset();

    u32 GetCount() const { return m_vCommands.GetCount(); }
    const qIRenderCommand* GetCommand(u32 index) const { return index < GetCount() ? m_vCommands[index] : nullptr; }
    u32 GetSlotCount() const { return m_vSlots.GetCount(); }
    u32 GetCounter() const { return m_uCounter; }

private:
    template <class T>
    T* Add()
    {
        T* command = new T;
        Append(command);
        return command;
    }

    qCTVector<qIRenderCommand*> m_vCommands;
    // Slots the render pipeline's own commands may use.
    qCTVector<qIRenderCommand*> m_vSlots;
    u32 m_uCounter = 0;
};
