// The GL state a render window last set on the shared context: every state change of the back end
// goes through the current window's record, which makes the call and remembers the value, so the
// renderers read the state back without asking GL.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSGlRect
{
    i32 m_iX = 0;
    i32 m_iY = 0;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
};

struct qSGlContextState
{
    static constexpr u32 kTargetCount = 4;
    static constexpr u32 kMaxDrawBuffers = 6;

    qCTString<qChar> m_sName;
    f32 m_afClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f32 m_fClearDepth = 1.0f;
    bool m_bInitialised = false;
    bool m_abBlendFlagA[kTargetCount] = {true, true, true, true};
    bool m_abBlendFlagB[kTargetCount] = {false, false, false, false};
    u32 m_auBlendEquation[kTargetCount] = {0, 0, 0, 0};
    u32 m_uCullMode = 0;  // 0 none, 1 front faces, 2 back faces, 3 both
    u32 m_uDepthMode = 0; // 0 off, 1 less, 2 less-or-equal, 3 greater, 4 greater-or-equal, 5 equal
    bool m_bTexture2d = true;
    bool m_bPolygonOffset = false;
    bool m_bBlend = true;
    bool m_bAlphaTest = true;
    bool m_bScissor = false;
    bool m_bDepthWrite = true;
    u8 m_uPolygonMode = 0; // 0 fill, 1 line

    void ResetForNewContext();
    // Every cached value of other (not the name): what the shared context holds now.
    void TakeOverCache(const qSGlContextState& other);
    void SetBlendAlpha(u32 target);
    void SetBlendAdditive(u32 target);
    void SetBlendAlphaAdditive(u32 target);
    // index 0: one minus source alpha, 1: one.
    void SetBlendAlphaBy(u32 target, u32 index);
    // index: add, subtract, min, max.
    void SetBlendEquation(u32 target, u32 index);
    void EnableBlend(bool enable);
    void EnableTexture2D(bool enable);
    void SetCullMode(u32 mode);
    void SetDepthMode(u32 mode);
    void SetDepthWrite(bool write);
    void SetClearColor(const f32 (&color)[4]);
    void SetClearDepth(f32 depth);
    void SetPolygonMode(u8 index);
    void DisablePolygonOffset();
    void SetPolygonOffset(f32 factor, f32 units);
    void DisableScissor();
    void SetScissor(i32 x, i32 y, i32 width, i32 height);
    // Both sides zero: no clipping at all rather than clipping everything.
    void SetScissorRect(const qSGlRect& rect);
    void SetAlphaTestFlag(bool on) { m_bAlphaTest = on; }
    void SetAlphaTestFlagOn() { m_bAlphaTest = true; }
    void SetAlphaTestFlagOff() { m_bAlphaTest = false; }
    // Colour attachments 0 .. count - 1 (at most 6).
    void SetDrawBuffers(u32 count);
};

// The record of the window whose context is current; null while none is.
qSGlContextState* GetCurrentGlState();
void SetCurrentGlState(qSGlContextState* state);
