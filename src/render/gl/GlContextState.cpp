/*
 * Wraps GL state calls so that most of them also record the value they set in a qSGlContextState.
 * One record at a time is current, reached through gCurrentState. The setters issue their GL call
 * without comparing against the cache first, so a repeated value is sent again. The cache matches
 * GL as long as changes go through the current record; when another record takes over on the same
 * context, TakeOverCache brings it up to date.
 */
#include "render/gl/GlContextState.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

namespace
{
constexpr GLenum kPolygonModes[] = {GL_FILL, GL_LINE};
constexpr GLenum kBlendEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_MIN, GL_MAX};
constexpr GLenum kAlphaDestinations[] = {GL_ONE_MINUS_SRC_ALPHA, GL_ONE};
// Indexed by a bool: false picks slot 0, glDisable, and true picks slot 1, glEnable.
void (*const kEnableByFlag[2])(GLenum) = {[](GLenum cap) { glDisable(cap); }, [](GLenum cap) { glEnable(cap); }};

// Not owned: nothing here deletes the record, so it has to be replaced or cleared before the
// object it points to goes away.
qSGlContextState* gCurrentState = nullptr;

void BlendFunction(u32 target, GLenum source, GLenum destination)
{
    glBlendFunci(target, source, destination);
}
} // namespace

qSGlContextState* GetCurrentGlState()
{
    return gCurrentState;
}

void SetCurrentGlState(qSGlContextState* state)
{
    gCurrentState = state;
}

void qSGlContextState::ResetForNewContext()
{
    m_bInitialised = true;
    for (u32 target = 0; target < kTargetCount; ++target)
    {
        BlendFunction(target, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Recorded without a GL call: index 0 is GL_FUNC_ADD, which is the initial equation of a
        // fresh context.
        m_auBlendEquation[target] = 0;
        m_abBlendFlagA[target] = false;
        m_abBlendFlagB[target] = false;
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    m_bBlend = false;
    m_bTexture2d = false;
    // The alpha test has no GL call in this struct; the flag is a cached value that the blend
    // setters also clear.
    m_bAlphaTest = false;
    m_bDepthWrite = false;
    m_uCullMode = 0;
}

void qSGlContextState::TakeOverCache(const qSGlContextState& other)
{
    // The assignment below overwrites the whole struct, so the two members that belong to this
    // record, its name and its initialised flag, are set aside first and put back after.
    qCTString<qChar> name = std::move(m_sName);
    const bool initialised = m_bInitialised;
    *this = other;
    m_sName = std::move(name);
    m_bInitialised = initialised;
}

// target indexes the flag arrays directly, so it must be below kTargetCount; the same holds for
// the other per-target setters.
void qSGlContextState::SetBlendAlpha(u32 target)
{
    BlendFunction(target, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_abBlendFlagA[target] = false;
    m_abBlendFlagB[target] = false;
    m_bAlphaTest = false;
}

void qSGlContextState::SetBlendAdditive(u32 target)
{
    BlendFunction(target, GL_ONE, GL_ONE);
    m_abBlendFlagA[target] = false;
    m_abBlendFlagB[target] = true;
    m_bAlphaTest = false;
}

void qSGlContextState::SetBlendAlphaAdditive(u32 target)
{
    BlendFunction(target, GL_SRC_ALPHA, GL_ONE);
    m_abBlendFlagA[target] = true;
    m_abBlendFlagB[target] = false;
    m_bAlphaTest = false;
}

void qSGlContextState::SetBlendAlphaBy(u32 target, u32 index)
{
    // The mask keeps the table index at 0 or 1. Index 0 gives the same factors as SetBlendAlpha,
    // but flag A ends up true here and false there.
    BlendFunction(target, GL_SRC_ALPHA, kAlphaDestinations[index & 1]);
    m_abBlendFlagA[target] = true;
    m_abBlendFlagB[target] = false;
    m_bAlphaTest = false;
}

void qSGlContextState::SetBlendEquation(u32 target, u32 index)
{
    // Wrapped before both uses, so GL and the cache agree: index 5 becomes 1, subtract.
    index &= 3;
    glBlendEquationi(target, kBlendEquations[index]);
    m_auBlendEquation[target] = index;
}

void qSGlContextState::EnableBlend(bool enable)
{
    kEnableByFlag[enable](GL_BLEND);
    m_bBlend = enable;
}

void qSGlContextState::EnableTexture2D(bool enable)
{
    kEnableByFlag[enable](GL_TEXTURE_2D);
    m_bTexture2d = enable;
}

void qSGlContextState::SetCullMode(u32 mode)
{
    if (mode != 0)
    {
        // 3 culls both sides (GL_FRONT_AND_BACK is not GL_FRONT + 2); unknown modes cull back faces.
        static constexpr GLenum s_Faces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
        glEnable(GL_CULL_FACE);
        // Modes count from 1 and the table from 0, so mode 2 reads entry 1, GL_BACK. The cache
        // below stores the mode as passed, even one above 3.
        glCullFace(mode <= 3 ? s_Faces[mode - 1] : GL_BACK);
    }
    else
        glDisable(GL_CULL_FACE);
    m_uCullMode = mode;
}

void qSGlContextState::SetDepthMode(u32 mode)
{
    // Turning the test off also stops depth writes in GL, whatever SetDepthWrite last set.
    if (mode == 0)
        glDisable(GL_DEPTH_TEST);
    else
    {
        glEnable(GL_DEPTH_TEST);
        static constexpr GLenum s_Functions[] = {GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL};
        // Mode 2 reads entry 1, GL_LEQUAL; 5 and anything above it fall through to GL_EQUAL.
        glDepthFunc(mode <= 4 ? s_Functions[mode - 1] : GL_EQUAL);
    }
    m_uDepthMode = mode;
}

void qSGlContextState::SetDepthWrite(bool write)
{
    glDepthMask(write ? GL_TRUE : GL_FALSE);
    m_bDepthWrite = write;
}

void qSGlContextState::SetClearColor(const f32 (&color)[4])
{
    glClearColor(color[0], color[1], color[2], color[3]);
    std::copy(color, color + 4, m_afClearColor);
}

void qSGlContextState::SetClearDepth(f32 depth)
{
    glClearDepth(depth);
    m_fClearDepth = depth;
}

void qSGlContextState::SetPolygonMode(u8 index)
{
    index &= 1;
    glPolygonMode(GL_FRONT_AND_BACK, kPolygonModes[index]);
    m_uPolygonMode = index;
}

void qSGlContextState::DisablePolygonOffset()
{
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    m_bPolygonOffset = false;
}

void qSGlContextState::SetPolygonOffset(f32 factor, f32 units)
{
    // Fill and line have separate switches, so both are set and the offset holds in either polygon
    // mode. The cache keeps the on/off state, not factor and units.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(factor, units);
    m_bPolygonOffset = true;
}

void qSGlContextState::DisableScissor()
{
    glDisable(GL_SCISSOR_TEST);
    m_bScissor = false;
}

void qSGlContextState::SetScissor(i32 x, i32 y, i32 width, i32 height)
{
    // GL measures the box from the lower left corner of the target, so a rectangle with y
    // downwards has to be converted before it gets here.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    m_bScissor = true;
}

void qSGlContextState::SetScissorRect(const qSGlRect& rect)
{
    // Both sides must be zero to switch clipping off: 0 x 0 disables the test, while 0 x 10 still
    // sets a scissor box, one that lets no pixel through.
    if (rect.m_iWidth == 0 && rect.m_iHeight == 0)
        DisableScissor();
    else
        SetScissor(rect.m_iX, rect.m_iY, rect.m_iWidth, rect.m_iHeight);
}

void qSGlContextState::SetDrawBuffers(u32 count)
{
    GLenum buffers[kMaxDrawBuffers];
    // Clamped before the loop, which would otherwise write past the array. A count of 0 leaves the
    // bound framebuffer with no colour output.
    count = std::min(count, kMaxDrawBuffers);
    for (u32 i = 0; i < count; ++i)
        buffers[i] = GL_COLOR_ATTACHMENT0 + i;
    glDrawBuffers(GLsizei(count), buffers);
}
