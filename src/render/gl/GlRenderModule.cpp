/*
 * Carries out the engine's render calls in OpenGL: textures, framebuffers, fixed state, queries,
 * timers, read-back and GLSL programs. A start hook gives the engine the calls that make the
 * module and check the first context; that check also installs the state record which many state
 * changes go through. Binding a target makes it current, and later clears and blend changes choose
 * draw buffers from it. Programs come from a binary cache or from files, are reflected into their
 * variant's parameters, and must be bound before parameters are applied, because uniform uploads
 * go to the program in use.
 */
#include "render/gl/GlRenderModule.h"

#include "app/Engine.h"
#include "app/MainWindow.h"
#include "kernel/color/Color.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/BuildInfo.h"
#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "kernel/system/StartHook.h"
#include "platform/Crash.h"
#include "platform/Window.h"
#include "platform/Clock.h"
#include "app/EngineSettings.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "render/CubeMap.h"
#include "render/DrawItem.h"
#include "render/GpuTimer.h"
#include "render/Material.h"
#include "render/RenderDefaults.h"
#include "render/RenderTarget.h"
#include "render/Shader.h"
#include "render/ShaderParam.h"
#include "render/ShaderVariant.h"
#include "render/Texture.h"
#include "render/gl/Gl2dRenderModule.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlEntryPoints.h"
#include "render/gl/GlParticleTankBuffer.h"
#include "render/gl/GlTexture.h"
#include "render/gl/GlslProgram.h"
#include "render/pipeline/PassTimes.h"
#include "render/pipeline/RenderLayer.h"
#include "resources/ResourceDatabase.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cinttypes>
#include <array>
#include <chrono>
#include <map>
#include <thread>

Q_META_CLASS_REGISTER(qIGlRenderModule, qI3dRenderModule, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCGlslRenderModule, qIGlRenderModule, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCGlRenderView, qCRenderView, MetaClassOption_NoCopy, nullptr)

namespace
{
// The GL names last attached to each off-screen target: 4 colour slots, then depth.
std::map<const qCRenderTarget*, std::array<u32, 5>> gAttached;

// Gives 0, which GL takes as no texture, when the pointer resolves to nothing, when there is no
// GPU object, or when the object's name is ~0u. Callers can attach, compare or bind the result
// without checks of their own.
u32 TextureName(const qCTexturePtr& texture)
{
    const qCTexture* resolved = texture.Get();
    const auto* object = resolved ? static_cast<const qCGlTexture*>(resolved->GetGpuObject()) : nullptr;
    return object && object->m_uName != ~0u ? object->m_uName : 0;
}

// Null while no context record is current. Callers then make the plain GL call, work on a scratch
// record, or leave the state alone.
qSGlContextState* State()
{
    return GetCurrentGlState();
}
} // namespace

namespace
{
qIEngineModule* CreateGlslRenderModule()
{
    return new qCGlslRenderModule;
}

void DestroyGlslRenderModule(qIEngineModule* module)
{
    delete module;
}

// The first window's context set-up runs the checks; an outdated context ends the run.
bool InitContextCapsCall()
{
    // The capability check also works with no module, or with one of another kind. With this kind,
    // the module's own version runs it and installs the state record and reads the settings as
    // well.
    auto* module = qIRenderModule::HasInstance() ? dynamic_cast<qIGlRenderModule*>(qIRenderModule::GetInstance()) : nullptr;
    if (module ? module->InitContextCaps() : InitGlContextCaps())
        return true;
    // A run that could not start is a failure to its caller, a launcher or a script: headless it
    // shows no box, so only the code tells.
    EndPlatformProcessNow(1);
}

// The engine makes the OpenGL module and checks the first context through these calls.
void GlBackEndHook(bool start)
{
    // The whole table is read, changed and set again, so the entries of other services stay as
    // they were. On stop, the three calls are cleared only while the context check is still the
    // one set here, so a back end that took over in the meantime keeps its calls.
    qSEngineServiceCalls calls = GetEngineServiceCalls();
    if (start)
    {
        calls.m_pCreate3dRenderModule = &CreateGlslRenderModule;
        calls.m_pDestroy3dRenderModule = &DestroyGlslRenderModule;
        calls.m_pInitContextCaps = &InitContextCapsCall;
    }
    else if (calls.m_pInitContextCaps == &InitContextCapsCall)
    {
        calls.m_pCreate3dRenderModule = nullptr;
        calls.m_pDestroy3dRenderModule = nullptr;
        calls.m_pInitContextCaps = nullptr;
    }
    SetEngineServiceCalls(&calls);
}

qSInitHook gGlBackEndHook(&GlBackEndHook, 3000);
} // namespace

void FlipRowsInPlace(u8* pixels, u32 rowBytes, u32 rows)
{
    // Swaps the outermost rows and moves inwards until the two indices meet. With 5 rows, 0 swaps
    // with 4 and 1 with 3, and row 2 stays. With 0 rows, bottom is set to 0 instead of wrapping
    // round, so no pixel is touched.
    for (u32 top = 0, bottom = rows ? rows - 1 : 0; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels + size_t(top) * rowBytes, pixels + size_t(top + 1) * rowBytes,
                         pixels + size_t(bottom) * rowBytes);
}

void qIGlRenderModule::Exit()
{
    // Everything still queued goes now; once the last window has taken the context with it, the
    // objects release no GL names.
    SetReleaseLimit(~0ull);
    qI3dRenderModule::Exit();
}

void qIGlRenderModule::ReadSettings()
{
    const qCIniFile* ini = GetSettingsIni();
    if (!ini)
        return;
    i32 value = 0;
    if (ini->GetInt("Render", "QueryMaxWaitMicroSec", &value))
        m_uQueryMaxWaitMicroSec = u32(value);
    // A zero leaves timing on when the command line asked for it.
    if (ini->GetInt("Render", "EnableGpuTiming", &value) && value != 0)
        m_bGpuTimingEnabled = true;
}

qIGlRenderModule::~qIGlRenderModule()
{
    // The queries belong to their users: they only leave the list.
    while (!m_lPendingQueries.IsEmpty())
        m_lPendingQueries.PopFirst();
    // The record is a member of this module, so a pointer left behind would lead State() into
    // freed memory. A record that belongs to another module stays current.
    if (GetCurrentGlState() == &m_oContextState)
        SetCurrentGlState(nullptr);
}

bool qIGlRenderModule::InitContextCaps()
{
    const bool usable = InitGlContextCaps();
    // Without a current record the state-cache calls would leave the context's state untouched.
    if (usable)
    {
        // Reset before it becomes current, so that nothing remembered from an earlier context
        // passes for the state of this one.
        m_oContextState.ResetForNewContext();
        SetCurrentGlState(&m_oContextState);
    }
    const qSGlContextCaps& caps = GetGlContextCaps();
    m_sRendererName = caps.m_sRenderer;
    m_sVendorName = caps.m_sVendor;
    m_sApiVersion = caps.m_sVersion;
    // Timing is only switched on along this path, not off: an earlier request, the context's
    // capabilities or the settings file is each enough. The names and settings are taken over even
    // when the context is not usable; only the result tells the caller.
    m_bGpuTimingEnabled = m_bGpuTimingEnabled || caps.m_bGpuTimingEnabled;
    ReadSettings();
    return usable;
}

bool qIGlRenderModule::CreateTexture(qCTexture& texture)
{
    // A size still at kNoSize fails before a GL call is made, and the texture keeps the GPU object
    // it has.
    if (texture.m_uWidth == qCTexture::kNoSize || texture.m_uHeight == qCTexture::kNoSize)
        return false;
    std::vector<qSGlMipLevel> levels;
    for (const qCTextureMip& mip : texture.m_vMips)
        levels.push_back({mip.GetData(), mip.GetSize()});
    qSGlTextureUpload upload;
    // The texture counts its size unsigned and the upload signed. The clamp keeps a large value
    // from turning negative: 0xFFFFFFFF becomes 2147483647, not -1.
    upload.m_iWidth = i32(std::min(texture.m_uWidth, u32(0x7FFFFFFF)));
    upload.m_iHeight = i32(std::min(texture.m_uHeight, u32(0x7FFFFFFF)));
    upload.m_pPixels = texture.m_pPixels;
    upload.m_uPixelBytes = texture.m_uPixelSize;
    upload.m_uPixelFormat = texture.m_eFormat;
    upload.m_bSrgb = texture.m_bSrgb;
    // Points into the local vector, which therefore has to stay alive and unchanged until
    // UploadGlTexture has returned.
    upload.m_pLevels = levels.empty() ? nullptr : levels.data();
    upload.m_uLevelCount = u32(levels.size());
    upload.m_uUsage = texture.m_eTargetKind;
    upload.m_bWantsMipmaps = texture.m_bGenerateMips;
    upload.m_bNoMipmaps = texture.m_bNoMips;
    upload.m_bMipmapSuppressedFlag = (texture.m_uLoadFlags & TextureLoad_NoMips) != 0;
    upload.m_bAnisotropic = (texture.m_uLoadFlags & TextureLoad_MaxAnisotropy) != 0;
    upload.m_bForceClampFlag = (texture.m_uLoadFlags & TextureLoad_ClampToEdge) != 0;
    upload.m_uForceClampByte = texture.m_bClampToEdge ? 1 : 0;
    upload.m_uWrap = texture.m_eWrap;
    upload.m_uMinFilter = texture.m_eMinFilter;
    upload.m_uMagFilter = texture.m_eMagFilter;
    upload.m_iMaxLod = i32(std::min(texture.m_uMaxLod, u32(0x7FFFFFFF)));
    upload.m_bShadowCompare = texture.m_bShadowCompare;
    upload.m_uUpdateBits = texture.m_uDirtyFlags;

    auto* object = static_cast<qCGlTexture*>(texture.GetGpuObject());
    qCTString<> name;
    texture.GetClassLabel(name);
    const i32 limit = GetGlContextCaps().m_iTextureSizeLimit;
    const bool uploaded = UploadGlTexture(upload, object, limit, name.CStr());
    // Set back whether or not the upload succeeded. The two fields after it are read out of the
    // upload record, so the texture ends up describing what the upload settled on, not what was
    // asked for.
    texture.SetGpuObject(object);
    texture.m_bHasMips = upload.m_bHasMipmaps;
    texture.m_fAnisotropy = upload.m_fAnisotropy;
    return uploaded;
}

bool qIGlRenderModule::ReleaseTexture(qCTexture& texture)
{
    if (auto* object = static_cast<qIResourceGpuObject*>(texture.GetGpuObject()))
    {
        // Textures go to the delayed release queue instead of being deleted here, unlike cube maps
        // and programs. The texture forgets the object at once, so a second release does nothing
        // and a later create starts without one.
        QueueReleasedGpuObject(object);
        texture.SetGpuObject(nullptr);
    }
    return true;
}

bool qIGlRenderModule::CreateCubeMapTexture(qCCubeMapTexture& cubeMap)
{
    qSGlCubeFace faces[6];
    for (u32 i = 0; i < 6; ++i)
    {
        // An empty slot leaves its face marked as not present and is no error here;
        // CreateGlCubeMap decides what it accepts and answers null on failure.
        const qCTexture* face = cubeMap.m_aFaces[i].Get();
        if (!face)
            continue;
        faces[i].m_bPresent = true;
        faces[i].m_pPixels = face->m_pPixels;
        faces[i].m_uPixelBytes = face->m_uPixelSize;
        faces[i].m_iWidth = i32(std::min(face->m_uWidth, u32(0x7FFFFFFF)));
        faces[i].m_iHeight = i32(std::min(face->m_uHeight, u32(0x7FFFFFFF)));
        faces[i].m_uPixelFormat = face->m_eFormat;
    }
    qCGlCubeMapTexture* object = CreateGlCubeMap(faces);
    if (!object)
        return false;
    // The old object goes only after the new one exists, so a failed build leaves the cube map
    // with what it had.
    ReleaseCubeMapTexture(cubeMap);
    cubeMap.SetGpuObject(object);
    return true;
}

bool qIGlRenderModule::ReleaseCubeMapTexture(qCCubeMapTexture& cubeMap)
{
    // Not in the delayed list: released at once. A library that released it for a restore has
    // lost the handles already.
    if (qIResourceApiObject* object = cubeMap.GetGpuObject())
    {
        if (!cubeMap.m_bApiObjectReleased)
            object->ReleaseApiObject();
        delete object;
        cubeMap.SetGpuObject(nullptr);
    }
    return true;
}

bool qIGlRenderModule::CreateRenderTarget(qCRenderTarget& target)
{
    // The window's back buffer and a target with neither colour nor depth need no framebuffer of
    // their own. That counts as success.
    if (target.m_bIsBackBuffer || (!target.m_bHasColor && !target.m_bHasDepth))
        return true;
    // Made again (a resized target is unlocked): the framebuffer it had would be lost.
    if (target.m_uFramebufferId)
        glDeleteFramebuffers(1, &target.m_uFramebufferId);
    glGenFramebuffers(1, &target.m_uFramebufferId);
    glBindFramebuffer(GL_FRAMEBUFFER, target.m_uFramebufferId);
    std::array<u32, 5>& attached = gAttached[&target];
    // A new framebuffer has nothing attached, and the table has to say so. Names left from the
    // earlier framebuffer would make BindTargetAttachments take a texture for attached that this
    // one lacks.
    attached.fill(0);
    for (u32 i = 0; i < qCRenderTarget::kColorSlots; ++i)
    {
        attached[i] = TextureName(target.m_aColorTextures[i]);
        if (attached[i])
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, attached[i], 0);
    }
    if (target.m_bHasDepth)
    {
        attached[4] = TextureName(target.m_pDepthTexture);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, attached[4], 0);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is logged but does not fail the call. A texture not yet on the GPU
    // counts as name 0 here, and BindTargetAttachments attaches it at a later bind, once it has a
    // name.
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        qCTString<> name;
        target.GetClassLabel(name);
        qLogWarn("Render target %s: framebuffer incomplete (0x%04X)", name.CStr(), status);
    }
    // Left bound, the new framebuffer would take the draws meant for the current target; unbound,
    // GL and the current target agree (none) until the next bind.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_pCurrentTarget = nullptr;
    return true;
}

bool qIGlRenderModule::ReleaseRenderTarget(qCRenderTarget& target)
{
    // Released for a restore, the framebuffer is gone with its context already.
    if (target.m_uFramebufferId && !target.m_bApiObjectReleased)
        glDeleteFramebuffers(1, &target.m_uFramebufferId);
    target.m_uFramebufferId = 0;
    // The table is keyed by address, so an entry left here could be taken for that of a later
    // target allocated at the same place.
    gAttached.erase(&target);
    if (m_pCurrentTarget == &target)
        m_pCurrentTarget = nullptr;
    return true;
}

// Nothing to do on the GPU: binding the target attaches whatever textures changed.
bool qIGlRenderModule::UpdateRenderTarget(qCRenderTarget&)
{
    return true;
}

qIParticleTankApiBuffer* qIGlRenderModule::CreateParticleTankApiBuffer()
{
    return new qCGlParticleTankApiBuffer;
}

qCRenderView* qIGlRenderModule::CreateRenderView(const qCTResourcePtr<qCRenderTarget>& target)
{
    // The caller holds the view until it hands it to DestroyRenderView, which releases it before
    // deleting it and accepts null.
    auto* view = new qCGlRenderView;
    view->Init(target);
    return view;
}

void qIGlRenderModule::DestroyRenderView(qCRenderView* view)
{
    if (!view)
        return;
    view->Release();
    delete view;
}

void qIGlRenderModule::SetTargetDrawBuffers(const qCRenderTarget& target)
{
    const std::array<u32, 5>& attached = gAttached[&target];
    // Becomes the last used slot plus one, not the number of used slots. With textures in slots 0
    // and 2 it is 3, so that slot 2 is still covered; the empty slot 1 lies within the range.
    u32 count = 0;
    for (u32 i = 0; i < qCRenderTarget::kColorSlots; ++i)
        if (attached[i])
            count = i + 1;
    if (count == 0)
    {
        // A depth-only target: older GL rules call a framebuffer incomplete when its draw or read
        // buffer names a colour attachment that is not there, so both are set to none.
        glDrawBuffers(0, nullptr);
        glReadBuffer(GL_NONE);
    }
    else if (qSGlContextState* state = State())
        state->SetDrawBuffers(count);
}

void qIGlRenderModule::BindTargetAttachments(qCRenderTarget& target)
{
    // The target's framebuffer must be bound already, since glFramebufferTexture2D changes
    // whichever one is bound. Today's texture names are compared with those last attached, and
    // only differences reach GL. A texture made again under a new name is picked up this way,
    // while an unchanged target costs no attach call.
    std::array<u32, 5>& attached = gAttached[&target];
    for (u32 i = 0; i < qCRenderTarget::kColorSlots; ++i)
    {
        const u32 name = TextureName(target.m_aColorTextures[i]);
        if (name != attached[i])
        {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, name, 0);
            attached[i] = name;
            ++m_uAttachmentChanges;
        }
    }
    // A target without depth asks for name 0, which detaches a depth texture left from before.
    const u32 depth = target.m_bHasDepth ? TextureName(target.m_pDepthTexture) : 0;
    if (depth != attached[4])
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        attached[4] = depth;
        ++m_uAttachmentChanges;
    }
    // Has to follow the updates above, because the draw buffers are worked out from the attachment
    // table.
    SetTargetDrawBuffers(target);
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void qIGlRenderModule::BindRenderTarget(qCRenderTarget* target)
{
    if (m_pCurrentTarget)
        glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // A window's back buffer binds the window, at its target's size.
    u32 width = target ? target->m_uWidth : 0;
    u32 height = target ? target->m_uHeight : 0;
    // From here on a back buffer and no target at all are the same thing, the window's framebuffer
    // 0. The size was read first because the pointer is dropped here.
    if (target && target->m_bIsBackBuffer)
        target = nullptr;
    m_pCurrentTarget = target;
    // A window whose size is not known from a target takes the main window's client area. Without
    // a main window, the width and height of the viewport GL has now are kept.
    if (!target && (width == 0 || height == 0))
    {
        const qIEngine* engine = qIEngine::HasInstance() ? qIEngine::GetInstance() : nullptr;
        if (const qIRenderWindow* window = engine ? engine->GetMainWindow() : nullptr)
        {
            width = window->m_uClientWidth;
            height = window->m_uClientHeight;
        }
        else
        {
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            width = u32(viewport[2]);
            height = u32(viewport[3]);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->m_uFramebufferId : 0);
    if (target)
        BindTargetAttachments(*target);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    // A scissor box set for the previous target would otherwise cut off draws to this one. Going
    // through the record, where there is one, keeps it in step with GL.
    if (qSGlContextState* state = State())
        state->DisableScissor();
    else
        glDisable(GL_SCISSOR_TEST);
}

void qIGlRenderModule::BindWindowTarget(qCRenderView& view, const qCUInt2& size)
{
    // Set before the bind on purpose: BindRenderTarget sets a viewport of its own, and reads this
    // one back when neither the target nor a main window gives it a size.
    glViewport(0, 0, GLsizei(size.m_uX), GLsizei(size.m_uY));
    BindRenderTarget(view.m_pTarget.Get());
}

void qIGlRenderModule::BindTargetWithViewport(qCRenderView& view, const qIRenderWindow& window)
{
    BindWindowTarget(view, qCUInt2(window.m_uClientWidth, window.m_uClientHeight));
}

void qIGlRenderModule::BeginTargetPass(qIRenderLayer& layer, const qCUInt2& size)
{
    qCRenderTarget* target = layer.m_oTarget.Get();
    // A target that is already current is not bound again. No target is bound each time, since a
    // null current target does not tell whether viewport and scissor suit the window. A back
    // buffer is bound each time as well, because BindRenderTarget records it as null.
    if (target != m_pCurrentTarget || !target)
        BindRenderTarget(target);
    // A size with a zero in it leaves the viewport as it stands.
    if (size.m_uX > 0 && size.m_uY > 0)
        glViewport(0, 0, GLsizei(size.m_uX), GLsizei(size.m_uY));
}

void qIGlRenderModule::BeginViewTargetPass(qIRenderLayer& layer, qCRenderView& view)
{
    const qCRenderTarget* viewTarget = view.m_pTarget.Get();
    // Without a view target the size is (0, 0), which BeginTargetPass takes as no viewport of its
    // own.
    BeginTargetPass(layer, viewTarget ? qCUInt2(viewTarget->m_uWidth, viewTarget->m_uHeight) : qCUInt2(0, 0));
}

void qIGlRenderModule::ClearTarget(const qCColor& colour, bool clearColour, bool clearDepth)
{
    qSGlContextState* state = State();
    // glClear obeys the depth mask, so with depth writes off the depth clear would have no effect.
    // Writes stay on after the call, even when neither flag is set.
    if (state)
        state->SetDepthWrite(true);
    else
        glDepthMask(GL_TRUE);
    GLbitfield bits = 0;
    if (clearColour)
    {
        // glClear reaches just the colour buffers enabled for drawing, and SetBlendDepthState may
        // have switched them off for a blend state without colour output.
        if (m_pCurrentTarget)
            SetTargetDrawBuffers(*m_pCurrentTarget);
        const f32 rgba[4] = {colour.m_fR, colour.m_fG, colour.m_fB, colour.m_fA};
        if (state)
            state->SetClearColor(rgba);
        else
            glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth)
    {
        if (state)
            state->SetClearDepth(1.0f);
        else
            glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits)
        glClear(bits);
}

void qIGlRenderModule::ApplyPolygonOffset(f32 factor, f32 units)
{
    qSGlContextState scratch;
    qSGlContextState& state = State() ? *State() : scratch;
    // One non-zero value is enough to turn the offset on: (0, 1) sets it, while (0, 0) disables it
    // instead of setting an offset of nothing.
    if (factor != 0.0f || units != 0.0f)
        state.SetPolygonOffset(factor, units);
    else
        state.DisablePolygonOffset();
}

void qIGlRenderModule::ResetRasterState()
{
    if (qSGlContextState* state = State())
    {
        state->SetPolygonMode(0);
        state->SetCullMode(2);
    }
}

void qIGlRenderModule::SetBlendDepthState(const qSRenderState& renderState)
{
    // Without a window's record the calls still reach GL; only the record is lost.
    qSGlContextState scratch;
    qSGlContextState& state = State() ? *State() : scratch;
    state.SetDepthMode(u32(renderState.m_iDepthTest));
    state.SetDepthWrite(renderState.m_bDepthWrite);
    state.SetScissorRect(qSGlRect{renderState.m_aScissor[0], renderState.m_aScissor[1], renderState.m_aScissor[2],
                                  renderState.m_aScissor[3]});

    const qSBlendDescription blend = qCBlendStateTable::GetBlendState(renderState.m_uBlendState);
    if (m_pCurrentTarget)
    {
        // Applies to off-screen targets only, as the current target is null for the window. A
        // blend state whose first slot writes no colour turns the draw buffers off, which leaves a
        // depth-only draw; a later state with colour output brings them back from the attachment
        // table.
        if (blend.m_aSlots[0].m_bColorOutput)
            SetTargetDrawBuffers(*m_pCurrentTarget);
        else
            glDrawBuffers(0, nullptr);
    }
    ApplyPolygonOffset(renderState.m_fPolygonOffsetFactor, renderState.m_fPolygonOffsetUnits);

    // SetRasterState sets this flag from the material, so it has to come after this call for alpha
    // testing to hold in the draw.
    state.SetAlphaTestFlagOff();
    state.EnableBlend(blend.IsBlending());
    for (u32 slot = 0; slot < qSGlContextState::kTargetCount; ++slot)
    {
        const qSBlendSlot& entry = blend.m_aSlots[slot];
        state.SetBlendEquation(slot, u32(entry.m_iBlendOp));
        // Mode 0 leaves the slot's blend factors alone, 1 is alpha, 2 is alpha additive, and other
        // values fall to plain additive. Whether blending happens at all is the single switch set
        // before the loop.
        if (entry.m_iBlendMode == 1)
            state.SetBlendAlpha(slot);
        else if (entry.m_iBlendMode == 2)
            state.SetBlendAlphaAdditive(slot);
        else if (entry.m_iBlendMode != 0)
            state.SetBlendAdditive(slot);
    }
}

void qIGlRenderModule::SetRasterState(const qSRasterState& raster)
{
    qSGlContextState scratch;
    qSGlContextState& state = State() ? *State() : scratch;
    // In wireframe the alpha test flag is left as it was; only filled drawing takes it from the
    // raster state.
    if (raster.m_bWireframe)
        state.SetPolygonMode(1);
    else
    {
        state.SetPolygonMode(0);
        state.SetAlphaTestFlag(raster.m_bAlphaTest);
    }
    state.SetCullMode(raster.m_uCullMode);
}

void qIGlRenderModule::SetRasterState(qCMaterial& material, qCShaderVariant* variant)
{
    if (variant)
    {
        // Uniform writes go to the program in use, so the variant must be bound before this call.
        // The material's values go first and the global ones after them, so for a parameter both
        // sets hold, the global value is the one left in the program.
        if (!material.m_oParams.IsEmpty())
        {
            qSShaderParamsOptions options;
            options.m_uStage = 3;
            options.m_bFlag = true;
            ApplyShaderParams(*variant, material.m_oParams, options);
        }
        GetGlobalShaderParams().ApplyTo(*variant);
    }
    qSRasterState raster;
    raster.m_bWireframe = material.m_bWireframe;
    raster.m_bAlphaTest = material.m_bBinaryDiscard;
    raster.m_uCullMode = material.m_eCullMode;
    SetRasterState(raster);
}

void qIGlRenderModule::ApplyMaterialPass(qCMaterial& material, qSDrawContext& context)
{
    // Raster state and the first two parameter sets go in before the pipeline's own, which
    // therefore win over material and global values for the same parameter.
    SetRasterState(material, context.m_pVariant);
    // The executing pipeline's parameters ("g_" names) last, as the base module applies them.
    if (context.m_pVariant)
        if (qCShaderParamSetEx* pipelineParams = GetCurrentParamSet())
            pipelineParams->ApplyTo(*context.m_pVariant);
}

void qIGlRenderModule::SetViewMatrix(const qCMatrix4& matrix)
{
    qIRenderModule::SetViewMatrix(matrix);
    glMatrixMode(GL_MODELVIEW);
    // Loaded as it lies in memory, so the first four floats become GL's first column. The call
    // leaves the model-view stack selected, just as SetProjectionMatrix leaves the projection
    // stack selected.
    glLoadMatrixf(&matrix.m_af[0][0]);
}

void qIGlRenderModule::SetProjectionMatrix(const qCMatrix4& matrix)
{
    qIRenderModule::SetProjectionMatrix(matrix);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&matrix.m_af[0][0]);
}

void qIGlRenderModule::Begin2d(const qCUInt2& size, qCRenderTarget* target)
{
    BindRenderTarget(target);
    GetGl2dRenderModule().SetTargetSize(size);
    // Replaces the viewport BindRenderTarget has just chosen, so the 2D area may be smaller than
    // the target.
    glViewport(0, 0, GLsizei(size.m_uX), GLsizei(size.m_uY));
    glMatrixMode(GL_PROJECTION);
    // Both matrix stacks are pushed here and popped in End2d, which brings the 3D matrices back.
    // The two calls must pair up, or the stacks run over or under.
    glPushMatrix();
    glLoadIdentity();
    // Bottom and top are given the other way round so that y grows downwards: for 800 by 600, (0,
    // 0) is the upper left corner and (800, 600) the lower right.
    glOrtho(0.0, f64(size.m_uX), f64(size.m_uY), 0.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (qSGlContextState* state = State())
    {
        state->SetDepthMode(0);
        state->SetDepthWrite(false);
        state->EnableBlend(true);
        state->SetBlendAlpha(0);
        state->SetPolygonMode(0);
        state->DisablePolygonOffset();
        state->SetCullMode(0);
        state->SetBlendEquation(0, 0);
        state->EnableTexture2D(true);
        state->DisableScissor();
    }
}

void qIGlRenderModule::End2d()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Puts back the polygon and cull modes only. Depth, blending, scissor and the bound target
    // stay as they are after the 2D drawing, so the next pass has to set what it needs.
    ResetRasterState();
}

void qIGlRenderModule::BeginOcclusionQuery(qSGpuQuery& query, bool listed)
{
    qIRenderModule::BeginOcclusionQuery(query, listed);
    // A reissued query may still be in the list, and the check keeps it from being linked twice.
    // The list holds pointers to records owned by their users, so a record must leave it through
    // RemoveOcclusionQuery before it goes away.
    if (listed && !query.IsLinked())
        m_lPendingQueries.Prepend(&query);
    // Begun again (reissued): its earlier query object would otherwise be lost.
    if (query.m_uApiQueryId)
        glDeleteQueries(1, &query.m_uApiQueryId);
    glGenQueries(1, &query.m_uApiQueryId);
    // GL allows one active samples-passed query at a time, so each begin needs its end before the
    // next begin; these pairs cannot nest.
    glBeginQuery(GL_SAMPLES_PASSED, query.m_uApiQueryId);
    m_uCurrentQueryId = query.m_uApiQueryId;
}

void qIGlRenderModule::EndOcclusionQuery(qSGpuQuery& query)
{
    qIRenderModule::EndOcclusionQuery(query);
    glEndQuery(GL_SAMPLES_PASSED);
    m_uCurrentQueryId = 0;
}

bool qIGlRenderModule::IsOcclusionQueryReady(qSGpuQuery& query)
{
    GLuint available = GL_FALSE;
    // A query without a GL object is reported as not ready, so waiting for one runs into the
    // time-out instead of asking GL about name 0.
    if (query.m_uApiQueryId)
        glGetQueryObjectuiv(query.m_uApiQueryId, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != GL_FALSE;
}

void qIGlRenderModule::WaitOcclusionQueryResult(qSGpuQuery& query)
{
    const i64 start = i64(GetMonotonicMicroseconds());
    while (!IsOcclusionQueryReady(query))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The time is checked after each sleep and before the next poll. With a limit of 500
        // microseconds, a first poll that fails sleeps at least 1000, and the query is then given
        // up without a second look. On a time-out m_uResult is not written, so callers have to
        // test the state first.
        if (i64(GetMonotonicMicroseconds()) - start > i64(m_uQueryMaxWaitMicroSec))
        {
            RemoveOcclusionQuery(query);
            query.m_uState = qSGpuQuery::kTimedOut;
            return;
        }
    }
    // Read before the removal, which deletes the GL query. The state is written after the removal,
    // so that nothing the removal does to the record can replace it.
    glGetQueryObjectuiv(query.m_uApiQueryId, GL_QUERY_RESULT, &query.m_uResult);
    RemoveOcclusionQuery(query);
    query.m_uState = qSGpuQuery::kResultReady;
}

void qIGlRenderModule::RemoveOcclusionQuery(qSGpuQuery& query)
{
    qIRenderModule::ReleaseOcclusionQuery(query);
    if (m_lPendingQueries.Contains(&query))
        qCTNodeList<qSGpuQuery>::Unlink(&query);
    if (query.m_uApiQueryId)
        glDeleteQueries(1, &query.m_uApiQueryId);
    // Cleared so that a later begin does not delete the name a second time and a readiness check
    // finds no object.
    query.m_uApiQueryId = 0;
}

void qIGlRenderModule::BeginGpuTimer(qCGpuTimer& timer)
{
    if (!m_bGpuTimingEnabled)
        return;
    // Both stamps of an earlier run go, not just the start. Otherwise ResolveGpuTimer could pair
    // the new start with an old end.
    for (u32* query : {&timer.m_uStartQuery, &timer.m_uEndQuery})
    {
        if (*query)
            glDeleteQueries(1, query);
        *query = 0;
    }
    glGenQueries(1, &timer.m_uStartQuery);
    // A timestamp is taken once the GPU has finished the commands issued before it. It is a single
    // point, not a begin and end pair, so timers may nest or overlap, unlike occlusion queries.
    glQueryCounter(timer.m_uStartQuery, GL_TIMESTAMP);
    timer.m_bResolved = false;
}

void qIGlRenderModule::EndGpuTimer(qCGpuTimer& timer)
{
    if (!m_bGpuTimingEnabled)
        return;
    // An end stamp of an earlier End still held is deleted first, so that it does not leak.
    if (timer.m_uEndQuery)
        glDeleteQueries(1, &timer.m_uEndQuery);
    glGenQueries(1, &timer.m_uEndQuery);
    glQueryCounter(timer.m_uEndQuery, GL_TIMESTAMP);
    timer.m_bResolved = false;
}

void qIGlRenderModule::ResolveGpuTimer(qCGpuTimer& timer)
{
    if (!m_bGpuTimingEnabled)
        return;
    timer.m_fElapsed = 0.0;
    // With one stamp missing the elapsed time stays 0, and the timer still counts as resolved.
    if (timer.m_uStartQuery && timer.m_uEndQuery)
    {
        // Timing is asked for: the read waits until the end stamp has arrived.
        GLuint available = GL_FALSE;
        while (!available)
            glGetQueryObjectuiv(timer.m_uEndQuery, GL_QUERY_RESULT_AVAILABLE, &available);
        {
            GLuint64 begin = 0;
            GLuint64 end = 0;
            glGetQueryObjectui64v(timer.m_uStartQuery, GL_QUERY_RESULT, &begin);
            // Polling the end stamp alone is enough, as the start stamp was issued before it.
            // Reading a result also waits for it if need be.
            glGetQueryObjectui64v(timer.m_uEndQuery, GL_QUERY_RESULT, &end);
            timer.m_uStartTime = begin;
            timer.m_uEndTime = end;
            // Nanoseconds to microseconds: stamps 2,500,000 apart give 2500.0.
            timer.m_fElapsed = f64(end - begin) * 0.001;
        }
    }
    // The stamps are gone after this, so a result is good for one resolve; a second call without a
    // new begin and end sets the elapsed time back to 0.
    ReleaseGpuTimer(timer);
    timer.m_bResolved = true;
}

void qIGlRenderModule::ReleaseGpuTimer(qCGpuTimer& timer)
{
    for (u32* query : {&timer.m_uStartQuery, &timer.m_uEndQuery})
    {
        // With no context left there is nothing to delete from, and the names are just forgotten.
        if (*query && HasPlatformGlContext())
            glDeleteQueries(1, query);
        *query = 0;
    }
}

qCTString<> qIGlRenderModule::GetShaderFileName(const qCTStringRef<>& name)
{
    qCTString<> out(name);
    // FindGlslFiles turns this same ending into ".gl" for the sources: "metal" gives "metal.px.ot"
    // here and "metal.gl.px" and "metal.gl.vx" there.
    out.AppendCStr(".px.ot");
    return out;
}

void qIGlRenderModule::FlushCommands()
{
    glFlush();
}

void qIGlRenderModule::Finish()
{
    glFinish();
}

void qIGlRenderModule::ReadDepthAt(qCRenderTarget* target, const qCUInt2& pixel, f32& depth)
{
    // Only the read binding changes, so drawing goes on into the current target; afterwards reads
    // come from the window again. GL counts the pixel's y from the bottom row. If GL rejects the
    // read, depth keeps the value the caller put there.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target ? target->m_uFramebufferId : 0);
    glCheckFramebufferStatus(GL_READ_FRAMEBUFFER);
    glReadBuffer(GL_NONE);
    // The bound 2D texture gives plain depth from here on: no comparison, intensity.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    glReadPixels(GLint(pixel.m_uX), GLint(pixel.m_uY), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void qIGlRenderModule::ReadRenderTargetPixels(qCRenderTarget* target, u8* rgba)
{
    if (!target || !rgba)
        return;
    // The size limit is switched off by passing the largest number, so rgba must have room for the
    // whole texture in the layout ReadGlTexturePixels returns. Without a target, a buffer or a
    // first colour texture, nothing is written.
    if (const qCTexture* colour = target->m_aColorTextures[0].Get())
        ReadTexturePixels(*colour, rgba, ~0ull);
}

bool qIGlRenderModule::ReadTexturePixels(const qCTexture& texture, u8* rgba, u64 bytes)
{
    const auto* object = static_cast<const qCGlTexture*>(texture.GetGpuObject());
    if (!object || !rgba)
        return false;
    qCTVector<u8> pixels;
    ReadGlTexturePixels(*object, texture.m_eFormat, texture.m_eTargetKind, pixels);
    // All or nothing: a buffer that is too small gets no pixels and the call fails, rather than a
    // cut-off image.
    if (pixels.IsEmpty() || pixels.GetCount() > bytes)
        return false;
    std::copy(pixels.begin(), pixels.end(), rgba);
    return true;
}

void qIGlRenderModule::ReadBackBuffer(u8*& rgb, qCUInt2& size)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The area is that of the current viewport, not of the window, so the viewport has to cover
    // the window when this is called. Negative values are raised to 0 before the cast.
    size = qCUInt2(u32(std::max(viewport[2], 0)), u32(std::max(viewport[3], 0)));
    const size_t bytes = size_t(size.m_uX) * size.m_uY * 3;
    // GL pads rows to 4 bytes by default. A row of 101 pixels is 303 bytes and would be written as
    // 304, which shifts each row after the first and runs past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The caller owns the array and frees it with delete[]. It starts as zeros, so a failed read
    // gives black, not leftover memory.
    rgb = new u8[bytes]();
    glReadPixels(0, 0, GLsizei(size.m_uX), GLsizei(size.m_uY), GL_RGB, GL_UNSIGNED_BYTE, rgb);
    // GL delivers the bottom row first; the caller gets the top row first.
    FlipRowsInPlace(rgb, size.m_uX * 3, size.m_uY);
}

void qCGlslRenderModule::Init()
{
    bool enabled = true;
    if (const qCIniFile* ini = GetSettingsIni())
    {
        i32 value = 1;
        // Without the file or the key the cache stays on; only a 0 switches it off.
        if (ini->GetInt("Render", "UseLocalBinaryCache", &value))
            enabled = value != 0;
    }
    // A driver without program binaries compiles every time.
    if (enabled && !IsGlProgramBinarySupported())
    {
        qLogInfo("OpenGL: no program binaries on this driver; the local shader cache is off");
        enabled = false;
    }
    // Has to come first, because the cache is given the string on the next line, next to the build
    // label and executable time.
    BuildGpuIdString();
    m_oBinaryCache.Init(enabled, GetGlslLocalDataFolder(), GetGpuIdString(), GetBuildLabel(), GetExecutableTime(),
                        enabled ? ReadGlslBinaryFormats() : qCTVector<i32>());
}

// ---- GLSL programs of shader variants

qCGlslRenderModule::qCGlslRenderModule()
{
    // -1 marks a uniform location with no texture unit yet; ApplyShaderParams hands units out and
    // UnbindShaderProgram takes them back.
    std::fill(std::begin(m_aiUniformUnitMap), std::end(m_aiUniformUnitMap), -1);
}

void qCGlslRenderModule::GetShaderFolder(qCTString<>& out)
{
    out.AssignConcat2(GetResourceRoot(), "@shaders\\"_qs);
}

bool qCGlslRenderModule::FindGlslFiles(const qCTStringRef<>& shaderFullPath, const qCTStringRef<>& shaderRelativePath,
                                       bool cookedVariants, const qCTStringRef<>& cookedBase, u64 key,
                                       qSGlslFiles& out)
{
    out = qSGlslFiles();
    if (cookedVariants)
    {
        // Cooked variant files first, then the cooked shader files; never the sources.
        const qCTString<> folder = GetFolder(cookedBase);
        const qCTStringRef<> name = GetFileNameRef(cookedBase);
        // The stem ends at the last dot, or is the whole name without one. For "metal.x" and key
        // 42 the fragment file is "metal.px~UID42.ShaderVariant.gls" in the same folder, and the
        // vertex file has ".vx" in place of ".px".
        const i32 dot = name.LastIndexOf('.');
        const qCTString<> stem(dot < 0 ? name : qCTStringRef<>(name.GetData(), u32(dot)));
        qCTString<> fragment = folder;
        fragment.Append(stem);
        fragment.AppendFormat(".px~UID%" PRIu64 ".ShaderVariant.gls", key);
        qCTString<> vertex = fragment;
        vertex.ReplaceAll(".px", ".vx");
        // Both stages must be there; a single one is not mixed with a file of the other kind, and
        // the search goes on to the cooked shader files. This pair alone turns preprocessing off,
        // while the other ways keep the default of qSGlslFiles.
        if (FileExists(fragment) && FileExists(vertex))
        {
            out.m_sFragment = fragment;
            out.m_sVertex = vertex;
            out.m_bPreprocess = false;
            return true;
        }
        // The cooked shader files sit in the cooking folder of the shaders, by the same stem.
        fragment.AssignConcat2(GetResourceRoot(), "_Cooking\\@shaders\\"_qs);
        fragment.Append(stem);
        fragment.AppendCStr(".px.ot.Shader.gls");
        vertex = fragment;
        vertex.ReplaceAll(".px", ".vx");
        if (!FileExists(fragment) || !FileExists(vertex))
            return false;
        out.m_sFragment = fragment;
        out.m_sVertex = vertex;
    }
    else
    {
        qCTString<> base(shaderFullPath);
        if (base.IsEmpty())
        {
            base.AssignConcat2(GetResourceRoot(), "@shaders\\"_qs);
            base.Append(shaderRelativePath);
        }
        base.ReplaceAll(".px.ot", ".gl");
        out.m_sVertex = base;
        out.m_sVertex.AppendCStr(".vx");
        if (!FileExists(out.m_sVertex))
        {
            // The one default vertex stage of the shader folder, wherever the shader lies in it.
            GetResourceFullPath("shaders"_qs, "_default_vx.gl.vx"_qs, out.m_sVertex);
            if (out.m_sVertex.IsEmpty())
                out.m_sVertex.AssignConcat2(GetResourceRoot(), "@shaders\\_default_vx.gl.vx"_qs);
        }
        // The fragment source is not tested for existence, so the search among sources succeeds in
        // any case and a missing file shows up when the program is built.
        out.m_sFragment = base;
        out.m_sFragment.AppendCStr(".px");
        qCTString<> folder;
        GetShaderFolder(folder);
        out.m_vIncludeFolders.Append(folder);
    }
    // The mark may stand anywhere in the relative path. The geometry file is the fragment file
    // with ".px" changed to ".gs".
    if (shaderRelativePath.IndexOf(qCTStringRef<>("_GS")) >= 0)
    {
        out.m_sGeometry = out.m_sFragment;
        out.m_sGeometry.ReplaceAll(".px", ".gs");
    }
    return true;
}

void qCGlslRenderModule::ReflectIntoVariant(qCShaderVariant& variant, u32 program)
{
    GLint outputs = 0;
    glGetProgramInterfaceiv(program, GL_PROGRAM_OUTPUT, GL_ACTIVE_RESOURCES, &outputs);
    variant.m_uWrittenTargets = u32(std::max(outputs, 0));
    qCShaderParamSet& set = variant.m_oParams;
    // Rebuilt from the linked program, so parameters of a program the variant had before do not
    // linger.
    set.Clear();
    for (const qSGlslUniform& uniform : ReflectGlslUniforms(program))
    {
        const qCHashId name(qCTStringRef<>(uniform.m_sName.c_str(), u32(uniform.m_sName.size())));
        const u32 count = u32(std::max(uniform.m_iArraySize, 1));
        qIShaderParam* param = nullptr;
        switch (uniform.m_eKind)
        {
        case qEGlslParamKind::Bool: param = set.AddBoolParam(name); break;
        case qEGlslParamKind::Int: param = set.AddIntParam(name); break;
        case qEGlslParamKind::Float: param = set.AddFloatParam(name); break;
        case qEGlslParamKind::Vec2: param = set.AddVec2Param(name); break;
        case qEGlslParamKind::Vec3: param = set.AddVec3Param(name); break;
        case qEGlslParamKind::Vec4: param = set.AddVec4Param(name); break;
        case qEGlslParamKind::Matrix4: param = set.AddMatrix4Param(name); break;
        case qEGlslParamKind::Texture: param = set.AddTextureParam(name); break;
        case qEGlslParamKind::CubeTexture: param = set.AddCubeMapTextureParam(name); break;
        case qEGlslParamKind::IntArray: param = set.AddIntArrayParam(name, count); break;
        case qEGlslParamKind::FloatArray: param = set.AddFloatArrayParam(name, count); break;
        case qEGlslParamKind::Vec2Array: param = set.AddVec2ArrayParam(name, count); break;
        case qEGlslParamKind::Vec3Array: param = set.AddVec3ArrayParam(name, count); break;
        case qEGlslParamKind::Vec4Array: param = set.AddVec4ArrayParam(name, count); break;
        case qEGlslParamKind::Matrix4Array: param = set.AddMatrix4ArrayParam(name, count); break;
        case qEGlslParamKind::TextureArray: param = set.AddTextureArrayParam(name, count); break;
        case qEGlslParamKind::None: break;
        }
        if (!param)
            continue;
        // The location is stored plus one, so that 0 can mean not in this program: location 0
        // becomes 1. The serial beside it tells ApplyShaderParams which variant the stored
        // location belongs to.
        param->m_aBinding[0] = uniform.m_uLocationPlusOne;
        param->m_aBinding[1] = variant.m_uSerial;
    }
}

bool qCGlslRenderModule::CreateShaderProgram(qCShaderVariant& variant)
{
    // Each program built is one step of the load that asked for it.
    StepProgress(1.0f);
    qCShader* shader = variant.m_pShader;
    if (!shader)
        return false;
    qCTVector<qCTString<qChar>> defines;
    GetVariantDefines(variant.m_uKey, defines);
    defines.Append(qCTString<qChar>("-DQ_GLSL=1"));
    qCResourceRef reference;
    shader->GetReference(reference);
    qCTString<> fullPath;
    reference.GetReadPath(fullPath);

    qCTString<> cookedBase;
    shader->GetCookedCopyPath(cookedBase, ".gls"_qs);
    qSGlslFiles files;
    const bool cooked = GetFrameSettings().m_bEnableCookedVariants;
    qSGlslBuildContext context;
    context.m_pName = reference.GetName().CStr();
    context.m_uVariantKey = variant.m_uKey;
    context.m_pDefines = &defines;
    // The binary comes first: it needs none of the files.
    const bool found = FindGlslFiles(fullPath, reference.GetName(), cooked, cookedBase, variant.m_uKey, files);
    if (m_oBinaryCache.IsEnabled())
    {
        // A binary older than one of the sources found is stale: an edited shader is built again
        // rather than drawn as it was.
        qCTVector<qCTString<qChar>> sources;
        for (const qCTString<>* source : {&files.m_sFragment, &files.m_sVertex, &files.m_sGeometry})
            if (found && !source->IsEmpty())
                sources.Append(*source);
        // Files that were not found are no error yet. The list of sources is then empty, and a
        // cached binary can still serve the variant on its own.
        if (LoadCachedProgram(variant, GetLatestFileTime(sources)))
            return true;
        // The binary did not load, so it is removed before the build below writes a new one.
        DeleteCachedProgram(variant);
    }
    if (!found)
    {
        qLogError("GLSL: no cooked files for shader '%s' (variant %" PRIu64 ")", context.m_pName, variant.m_uKey);
        return false;
    }

    context.m_pIncludeFolders = &files.m_vIncludeFolders;
    // Belongs to this function until SetGpuObject hands it to the variant, so the failure path has
    // to delete it.
    auto* info = new qCGlslShaderInfo;
    if (!BuildProgram(*info, files.m_sFragment, files.m_sVertex, files.m_sGeometry, context, files.m_bPreprocess,
                          m_oBinaryCache.IsEnabled()))
    {
        FetchGlError();
        delete info;
        if (m_oBinaryCache.IsEnabled())
            DeleteCachedProgram(variant);
        return false;
    }
    ReflectIntoVariant(variant, info->m_uProgram);
    variant.SetGpuObject(info);
    // Must follow SetGpuObject, since SaveCachedProgram takes the program from the variant's GPU
    // object.
    if (m_oBinaryCache.IsEnabled())
        SaveCachedProgram(variant);
    return true;
}

void qCGlslRenderModule::GetCacheFilePath(const qCShaderVariant& variant, qCTString<qChar>& out) const
{
    out.Clear();
    // An empty path stands for no cache file, either because the cache is off or because the
    // variant has no shader. Loading, saving and deleting test for it and then do nothing.
    if (!m_oBinaryCache.IsEnabled() || !variant.m_pShader)
        return;
    qCResourceRef reference;
    variant.m_pShader->GetReference(reference);
    m_oBinaryCache.GetCacheFilePath(reference.GetName(), variant.m_uKey, out);
}

bool qCGlslRenderModule::LoadCachedProgram(qCShaderVariant& variant, i64 sourceTime)
{
    qCTString<qChar> path;
    GetCacheFilePath(variant, path);
    if (path.IsEmpty())
        return false;
    qCGlslGlBinaryDriver driver;
    const u32 program = m_oBinaryCache.Load(path, driver, sourceTime);
    if (!program)
        return false;
    auto* info = new qCGlslShaderInfo;
    info->m_uProgram = program;
    // A program from the cache has not been through BuildProgram, so its attribute locations and
    // parameters are read back from the linked program here.
    ReadGlslAttributeLocations(*info);
    ReflectIntoVariant(variant, program);
    variant.SetGpuObject(info);
    return true;
}

void qCGlslRenderModule::SaveCachedProgram(qCShaderVariant& variant)
{
    const auto* info = static_cast<const qCGlslShaderInfo*>(variant.GetGpuObject());
    qCTString<qChar> path;
    GetCacheFilePath(variant, path);
    // Keeps a failed or missing program out of the cache.
    if (!info || !info->m_uProgram || info->m_bFailed || path.IsEmpty())
        return;
    qCGlslGlBinaryDriver driver;
    m_oBinaryCache.Save(path, info->m_uProgram, driver);
}

void qCGlslRenderModule::DeleteCachedProgram(qCShaderVariant& variant)
{
    qCTString<qChar> path;
    GetCacheFilePath(variant, path);
    if (!path.IsEmpty())
        m_oBinaryCache.Delete(path);
}

bool qCGlslRenderModule::ReleaseShaderProgram(qCShaderVariant& variant)
{
    // The log line reads the variant and its shader, so it has to be written while the variant
    // still exists.
    if (m_pFirstUse == &variant)
        EndFirstUse();
    auto* info = static_cast<qCGlslShaderInfo*>(variant.GetGpuObject());
    if (info)
    {
        // Unbinding comes before the deletion. Afterwards m_pCurrentProgramInfo would point to
        // freed memory and m_uCurrentProgram would name a deleted program.
        if (m_pCurrentProgramInfo == info)
            UnbindShaderProgram();
        // Released at once, as cube maps; a library that released it for a restore has lost the
        // handles already.
        if (!variant.m_bApiObjectReleased)
            info->ReleaseApiObject();
        delete info;
        variant.SetGpuObject(nullptr);
    }
    return true;
}

void qCGlslRenderModule::EndFirstUse()
{
    if (!m_pFirstUse)
        return;
    // The span runs on the CPU clock from the first bind to the next bind, unbind or release,
    // whichever comes first; 4,200,000 ns is logged as 4.2 ms.
    const u64 ns = GetMonotonicNanoseconds() - m_uFirstUseStart;
    qCResourceRef reference;
    if (m_pFirstUse->m_pShader)
        m_pFirstUse->m_pShader->GetReference(reference);
    qLogInfo("Render: program %s (variant %" PRIu64 ") first used, %.1f ms to its next bind", reference.GetName().CStr(),
             m_pFirstUse->m_uKey, double(ns) * 1e-6);
    m_pFirstUse = nullptr;
}

void qCGlslRenderModule::BindShaderProgram(qCShaderVariant& variant)
{
    // Closes the previous program's span first, as the single m_pFirstUse slot may be taken again
    // below.
    EndFirstUse();
    auto* info = static_cast<qCGlslShaderInfo*>(variant.GetGpuObject());
    if (info && info->m_uProgram && !info->m_bFailed)
    {
        if (!info->m_bUsed)
        {
            // Set even while pass times are off, so a program first used then is not reported
            // later as new.
            info->m_bUsed = true;
            if (qCPassTimes::IsEnabled())
            {
                m_pFirstUse = &variant;
                m_uFirstUseStart = GetMonotonicNanoseconds();
            }
        }
        glUseProgram(info->m_uProgram);
        m_uCurrentProgram = info->m_uProgram;
        m_pCurrentProgramInfo = info;
        return;
    }
    m_uCurrentProgram = 0;
    m_pCurrentProgramInfo = nullptr;
}

void qCGlslRenderModule::UnbindShaderProgram()
{
    EndFirstUse();
    if (!m_uCurrentProgram)
        return;
    // Clears the 2D binding of each unit handed out since the last unbind. Unit 0 is made active
    // again after the loop, as code that binds textures without choosing a unit relies on it.
    for (u32 unit = 0; unit < m_uUsedTextureUnits; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    m_uCurrentProgram = 0;
    m_pCurrentProgramInfo = nullptr;
    // Resets just the part of the map that was used: with 7 as the highest location, entries 0 to
    // 7.
    if (m_iHighestMappedLocation != -1)
        std::fill(m_aiUniformUnitMap, m_aiUniformUnitMap + m_iHighestMappedLocation + 1, -1);
    m_uUsedTextureUnits = 0;
    m_iHighestMappedLocation = 0;
}

void qCGlslRenderModule::ApplyShaderParams(qCShaderVariant& variant, qCShaderParamSet& set, const qSShaderParamsOptions&)
{
    for (qIShaderParam* param : set.GetParams())
    {
        // A parameter without a value leaves the uniform as the program has it.
        if (!param || !param->IsSet())
            continue;
        // The location is looked up by name once per variant and then kept, so applying a set
        // repeatedly to one variant is cheap, while a set that alternates between two is looked up
        // at each change. A parameter the program lacks, or has with another type, gets 0 and is
        // skipped, so a value is not uploaded to a uniform of the wrong type.
        if (param->m_aBinding[1] != variant.m_uSerial)
        {
            param->m_aBinding[1] = variant.m_uSerial;
            const qIShaderParam* reflected = variant.m_oParams.FindParam(param->GetName().GetId());
            param->m_aBinding[0] =
                reflected && reflected->GetTypeId() == param->GetTypeId() ? reflected->m_aBinding[0] : 0;
        }
        if (param->m_aBinding[0] == 0)
            continue;
        const GLint location = GLint(param->m_aBinding[0] - 1);
        const GLsizei count = GLsizei(param->GetCount());
        const void* data = param->GetData();
        switch (param->GetTypeId())
        {
        case qCFloatShaderParam::kTypeId:
        case qCFloatArrayShaderParam::kTypeId: glUniform1fv(location, count, static_cast<const f32*>(data)); break;
        case qCIntShaderParam::kTypeId:
        case qCIntArrayShaderParam::kTypeId: glUniform1iv(location, count, static_cast<const GLint*>(data)); break;
        // A bool is not laid out as a GLint, so the value is converted instead of being passed by
        // pointer like the others.
        case qCBoolShaderParam::kTypeId: glUniform1i(location, *static_cast<const bool*>(data) ? 1 : 0); break;
        case qCVec2ShaderParam::kTypeId:
        case qCVec2ArrayShaderParam::kTypeId: glUniform2fv(location, count, static_cast<const f32*>(data)); break;
        case qCVec3ShaderParam::kTypeId:
        case qCVec3ArrayShaderParam::kTypeId: glUniform3fv(location, count, static_cast<const f32*>(data)); break;
        case qCVec4ShaderParam::kTypeId:
        case qCVec4ArrayShaderParam::kTypeId: glUniform4fv(location, count, static_cast<const f32*>(data)); break;
        case qCMatrix4ShaderParam::kTypeId:
        case qCMatrix4ArrayShaderParam::kTypeId:
            glUniformMatrix4fv(location, count, GL_FALSE, static_cast<const f32*>(data));
            break;
        case qCTextureShaderParam::kTypeId:
        case qCCubeMapTextureShaderParam::kTypeId:
        {
            u32 unit = 0;
            if (location < GLint(kUniformUnitMapSize))
            {
                // A location keeps its unit until the next unbind, so changing its texture does
                // not use up another one. If location 5 comes first it gets unit 0, location 9
                // then gets 1, and a second texture for 5 goes to unit 0 again.
                if (m_aiUniformUnitMap[location] == -1)
                {
                    m_aiUniformUnitMap[location] = i32(m_uUsedTextureUnits++);
                    m_iHighestMappedLocation = std::max(m_iHighestMappedLocation, i32(location));
                }
                unit = u32(m_aiUniformUnitMap[location]);
            }
            else
                unit = m_uUsedTextureUnits++;
            glActiveTexture(GL_TEXTURE0 + unit);
            if (param->GetTypeId() == qCCubeMapTextureShaderParam::kTypeId)
            {
                const qCCubeMapTexture* cube = static_cast<qCCubeMapTextureShaderParam*>(param)->GetValue().Get();
                const auto* object = cube ? static_cast<const qCGlCubeMapTexture*>(cube->GetGpuObject()) : nullptr;
                // A cube map not on the GPU binds 0; the default texture below is for 2D textures
                // only.
                glBindTexture(GL_TEXTURE_CUBE_MAP, object && object->m_uName != ~0u ? object->m_uName : 0);
            }
            else
            {
                // A texture not on the GPU (none, still loading, lost) samples the default texture.
                u32 name = TextureName(static_cast<qCTextureShaderParam*>(param)->GetValue());
                if (name == 0 && GetDefaults())
                    name = TextureName(GetDefaults()->m_pDefaultTexture);
                glBindTexture(GL_TEXTURE_2D, name);
            }
            // A sampler uniform holds the unit's index, not the texture's name.
            glUniform1i(location, GLint(unit));
            glActiveTexture(GL_TEXTURE0);
            break;
        }
        default: break;
        }
    }
}

bool qCGlslRenderModule::CheckShaderSource(const qCTStringRef<>& path, const qCTVector<qCTString<qChar>>& defines,
                                           bool isVertex)
{
    const qCTString<> name(path);
    qSGlslBuildContext context;
    context.m_pName = name.CStr();
    context.m_pDefines = &defines;
    // No include folders and no variant key are given, and the stage is the caller's choice.
    // Nothing is kept: the answer is only whether the source passes.
    return CheckGlslShaderSource(path, context, isVertex);
}

bool qCGlslRenderModule::CompileShaderSource(const qCTString<>& source, const qCTString<>&, qCTString<>& errors)
{
    // The source argument is used as a file path, not as GLSL text. A path ending in ".vx" is
    // checked as a vertex stage and others as not vertex, without defines. The errors string gets
    // one fixed sentence on failure and is left alone on success.
    const bool compiled = CheckShaderSource(source, {}, source.EndsWith(qCTStringRef<>(".vx")));
    if (!compiled)
        errors.AppendCStr("GLSL compile failed (see the log)");
    return compiled;
}
