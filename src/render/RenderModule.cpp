/*
 * Implements the parts of the render module that do not depend on a graphics API: start and stop,
 * frame counting, delayed release of GPU objects, a pool of particle buffers, listeners and view
 * draw steps. Start hooks the module into the engine's service calls, which then drive BeginFrame,
 * EndFrame and the release of swapped objects. Those meet in one shared set of frame counters:
 * queued objects carry a frame number and are destroyed when the release limit reaches it. Many
 * operations have plain default bodies, so a back end replaces just those it supports.
 */
#include "render/RenderModule.h"

#include "render/ImRenderModule.h"
#include "render/ImRenderer.h"

#include "app/Engine.h"
#include "kernel/system/Log.h"
#include "kernel/system/MessageBox.h"
#include "kernel/system/StartHook.h"
#include "render/RenderView.h"
#include "render/ShaderParam.h"
#include "resources/ResourceDatabase.h"

namespace
{
// Shared by the whole program and not tied to one module object, so the counts carry on when a
// module is replaced, until Reset is called.
qSRenderFrameCounters gFrameCounters;

qCTVector<qCTString<>> gRenderQualityNames;
// Taken as an index into the names below, 3 is "Beautiful", counting from 0 for "Fastest".
u32 gRenderQuality = 3;

void RenderQualitiesHook(bool start)
{
    // Cleared on both paths: a repeated start cannot add the names twice, and a stop leaves the
    // list empty.
    gRenderQualityNames.Clear();
    if (!start)
        return;
    for (const char* name : {"Fastest", "Fast", "Good", "Beautiful", "Ultra"})
        gRenderQualityNames.Append(qCTString<>(name));
}

qSInitHook gRenderQualitiesHook(&RenderQualitiesHook, 3000);

// The engine's frame brackets reach the module through its service calls.
void BeginRenderModuleFrame()
{
    // The module is looked up on each call and not stored, so an installed call does nothing while
    // no module exists.
    if (qIRenderModule* module = qIRenderModule::GetInstance())
        module->BeginFrame();
}

void EndRenderModuleFrame()
{
    if (qIRenderModule* module = qIRenderModule::GetInstance())
        module->EndFrame();
}

void BeginImmediateFrame(const qSTime& time)
{
    if (qCImRenderModule* module = qCImRenderModule::GetInstance())
        module->BeginFrame(time);
}

void ReleaseSwappedModuleObjects()
{
    if (qIRenderModule* module = qIRenderModule::GetInstance())
        module->ReleaseSwappedGpuObjects();
}

// Changes a copy of the engine's table and hands it back whole. The first installer wins, and
// removal touches the table only if our calls are in it, so calling this twice in either direction
// is harmless.
void InstallFrameCalls(bool install)
{
    qSEngineServiceCalls calls = GetEngineServiceCalls();
    if (install)
    {
        // One foreign frame bracket is enough to leave the table alone; otherwise the begin of one
        // owner could be paired with the end of another.
        if (calls.m_pBeginRenderFrame || calls.m_pEndRenderFrame)
            return;
        calls.m_pBeginRenderFrame = &BeginRenderModuleFrame;
        calls.m_pEndRenderFrame = &EndRenderModuleFrame;
        calls.m_pReleaseSwappedGpuObjects = &ReleaseSwappedModuleObjects;
        calls.m_pBeginImmediateFrame = &BeginImmediateFrame;
        // This call is optional, so one set by someone else is kept. Removal therefore checks it
        // separately.
        if (!calls.m_pResetFrameCounters)
            calls.m_pResetFrameCounters = &ResetImPrimitiveCounters;
    }
    else
    {
        // Testing one entry is enough, because installing sets the four module calls together.
        if (calls.m_pBeginRenderFrame != &BeginRenderModuleFrame)
            return;
        calls.m_pBeginRenderFrame = nullptr;
        calls.m_pEndRenderFrame = nullptr;
        calls.m_pReleaseSwappedGpuObjects = nullptr;
        calls.m_pBeginImmediateFrame = nullptr;
        if (calls.m_pResetFrameCounters == &ResetImPrimitiveCounters)
            calls.m_pResetFrameCounters = nullptr;
    }
    SetEngineServiceCalls(&calls);
}
} // namespace

void qSRenderFrameCounters::Reset()
{
    m_uFrame = 0;
    m_uParity = 0;
    m_uSubmittedFrame = 0;
    m_uCompletedFrame = 0;
    m_uReleaseLimit = 0;
}

qSRenderFrameCounters& GetRenderFrameCounters()
{
    return gFrameCounters;
}

const qCTVector<qCTString<>>& GetRenderQualityNames()
{
    return gRenderQualityNames;
}

u32 GetRenderQuality()
{
    return gRenderQuality;
}

void SetRenderQuality(u32 quality)
{
    gRenderQuality = quality;
}

// Abstract: the module interfaces have operations only a back end implements.
Q_META_CLASS_REGISTER(qIRenderModule, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qI3dRenderModule, qIRenderModule, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qI2dRenderModule, qCNullClass, MetaClassOption_Abstract, nullptr)

// ---------------------------------------------------------------------------------------------
// The 3D module interface

qIRenderModule::qIRenderModule() = default;

// Repeats the work of Stop for a module that was destroyed while running, and each step tolerates
// having been done already. The derived parts are gone by now, so virtual calls made from here
// reach this class's own versions.
qIRenderModule::~qIRenderModule()
{
    if (IsStepLinked())
    {
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
    }
    if (m_bStarted)
        InstallFrameCalls(false);
    ReleaseDefaultsBeforeOwnedObjects();
    DestroyOwnedObjects();
    ReleaseDefaultResources();
    ReleaseDrawSetup();
    DestroyPooledParticleTankApiBuffers();
    m_vViews.Clear();
    m_vMaterialLoadListeners.Clear();
    m_pShadersArchive = nullptr;
    // The feed is a member of this object, so the registration must not outlive it.
    qIInfoFeed::Unregister(&m_oInfoFeed);
}

namespace
{
// A draw step that belongs to no particular module. The list survives a stop, and each Start
// copies it into the module being started.
struct qSStandingViewDrawStep
{
    i32 m_iOrder = 0;
    qIRenderModule::qTViewDrawStep m_pDraw = nullptr;
    void* m_pUser = nullptr;
};

qCTVector<qSStandingViewDrawStep>& StandingViewDrawSteps()
{
    // A local static is built on first use, so static initialisers in other source files can
    // register steps whatever the order they run in.
    static qCTVector<qSStandingViewDrawStep> steps;
    return steps;
}

// A module that exists but has not started counts as none: its Start will copy the standing steps
// itself, and adding them here as well would make them draw twice.
qIRenderModule* StartedRenderModule()
{
    if (!qIRenderModule::HasInstance())
        return nullptr;
    qIRenderModule* module = qIRenderModule::GetInstance();
    return module->IsStarted() ? module : nullptr;
}
} // namespace

void qIRenderModule::Start()
{
    // Comes first so that fonts, textures and quads exist before the scheduler or the frame calls
    // can reach the module.
    CreateDefaultResources();
    m_pShadersArchive = FindArchive("shaders"_qs, true);
    // A missing archive is reported but does not end the start; the module goes on with a null
    // archive pointer.
    if (!m_pShadersArchive)
    {
        if (!AreMessageBoxesSuppressed())
            ShowMessageBox("'shaders' archive not found. Engine cannto start properly", "Message",
                           qMessageBoxInformation);
    }
    SetPriority(kStepPriority);
    if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        scheduler->AddStep(this);
    InstallFrameCalls(true);
    qIInfoFeed::Register(&m_oInfoFeed);
    for (const qSStandingViewDrawStep& step : StandingViewDrawSteps())
        AddViewDrawStep(step.m_iOrder, step.m_pDraw, step.m_pUser);
    // Set last, after the standing steps are copied. A standing step registered earlier during the
    // start goes into the list alone and is picked up once by the loop.
    m_bStarted = true;
}

void qIRenderModule::Stop()
{
    // First stage of releasing the defaults; the second follows after the owned objects are
    // destroyed, as they may still use the full-screen quad.
    ReleaseDefaultsBeforeOwnedObjects();
    m_pShadersArchive = nullptr;
    if (IsStepLinked())
    {
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
    }
    InstallFrameCalls(false);
    qIInfoFeed::Unregister(&m_oInfoFeed);
    // Takes back just the copies made from the standing list. Steps added directly with
    // AddViewDrawStep stay until their owner removes them.
    for (const qSStandingViewDrawStep& step : StandingViewDrawSteps())
        RemoveViewDrawStep(step.m_pDraw, step.m_pUser);
    DestroyOwnedObjects();
    ReleaseDefaultResources();
    m_bStarted = false;
}

void qIRenderModule::Exit()
{
    // Frees queued objects as far as the current release limit allows; the limit is not raised
    // here.
    ReleaseGpuObjects();
    DestroyPooledParticleTankApiBuffers();
}

void qIRenderModule::DestroyOwnedObjects()
{
    // Deleting one may add another: take the vector first.
    while (!m_vOwnedObjects.IsEmpty())
    {
        // If deleting one holder adds another, the new one lands in the emptied member vector,
        // where it cannot disturb this loop, and the outer loop deletes it in the next round.
        qCTVector<qSOwnedObject> owned(std::move(m_vOwnedObjects));
        for (qSOwnedObject& entry : owned)
            delete entry.m_pHolder;
    }
}

void qIRenderModule::DestroyPooledParticleTankApiBuffers()
{
    // Each buffer is unlinked before it is deleted, so the list does not hold a dead entry, and a
    // null result ends the loop.
    while (qIParticleTankApiBuffer* buffer = m_lParticleBuffers.PopFirst())
    {
        buffer->ReleaseApiObject();
        delete buffer;
    }
}

void qIRenderModule::OnBlendStateRegistered(const qSBlendDescription&) {}

// In this group true means that nothing had to be done. Callers see success for kinds of objects a
// back end does not handle.
bool qIRenderModule::CreateTextureGpuObject(qCTexture&) { return true; }
bool qIRenderModule::DestroyTextureGpuObject(qCTexture&) { return true; }
bool qIRenderModule::CreateCubeMapGpuObject(qCCubeMapTexture&) { return true; }
bool qIRenderModule::DestroyCubeMapGpuObject(qCCubeMapTexture&) { return true; }
bool qIRenderModule::CreateParticleTankGpuObject(qCParticleTank&) { return true; }
bool qIRenderModule::DestroyParticleTankGpuObject(qCParticleTank&) { return true; }
bool qIRenderModule::CreateTrailTankGpuObject(qCTrailTank&) { return true; }
bool qIRenderModule::DestroyTrailTankGpuObject(qCTrailTank&) { return true; }
bool qIRenderModule::CreateMeshBufferGpuObject(qCMeshBuffer&) { return true; }
bool qIRenderModule::DestroyMeshBufferGpuObject(qCMeshBuffer&) { return true; }
bool qIRenderModule::CreateMaterialGpuObject(qCMaterial&) { return true; }
bool qIRenderModule::DestroyMaterialGpuObject(qCMaterial&) { return true; }
bool qIRenderModule::CreateRenderTargetGpuObject(qCRenderTarget&) { return true; }
bool qIRenderModule::DestroyRenderTargetGpuObject(qCRenderTarget&) { return true; }
bool qIRenderModule::ResolveRenderTarget(qCRenderTarget*) { return true; }
bool qIRenderModule::CreateShaderGpuObject(qCShader&) { return true; }
bool qIRenderModule::DestroyShaderGpuObject(qCShader&) { return true; }
bool qIRenderModule::CreateShaderVariantGpuObject(qCShaderVariant&) { return true; }
bool qIRenderModule::DestroyShaderVariantGpuObject(qCShaderVariant&) { return true; }
bool qIRenderModule::CreateMeshGpuObject(qCMesh&) { return true; }
bool qIRenderModule::DestroyMeshGpuObject(qCMesh&) { return true; }
bool qIRenderModule::CreateGeometryGpuObject(qCGeometry&) { return true; }
bool qIRenderModule::DestroyGeometryGpuObject(qCGeometry&) { return true; }

// Frame number and parity advance together from zero, so the parity equals the lowest bit of the
// frame number: 1 in frame 5, 0 in frame 6. Double-buffered data, such as the quads of
// DrawTexturedQuad, is chosen by it.
u32 qIRenderModule::BeginFrame()
{
    gFrameCounters.m_uFrame.fetch_add(1);
    gFrameCounters.m_uParity ^= 1u;
    return gFrameCounters.m_uParity;
}

// Counts a frame as completed as soon as it is submitted, so both counters stay equal as long as
// frames end through this version.
void qIRenderModule::EndFrame()
{
    gFrameCounters.m_uSubmittedFrame.fetch_add(1);
    gFrameCounters.m_uCompletedFrame.fetch_add(1);
}

void qIRenderModule::BeginRenderPipeline(qCRenderView*) {}
void qIRenderModule::EndRenderPipeline(qCRenderView*) {}
void qIRenderModule::Begin2d(const qCUInt2&, qCRenderTarget*) {}
void qIRenderModule::End2d() {}

void qIRenderModule::BeginOcclusionQuery(qSGpuQuery& query, bool)
{
    query.m_uState = qSGpuQuery::kBegun;
    // Just the address is kept, so the query must stay alive and in place until EndOcclusionQuery
    // clears the pointer.
    m_pCurrentQuery = &query;
}

void qIRenderModule::EndOcclusionQuery(qSGpuQuery& query)
{
    m_pCurrentQuery = nullptr;
    query.m_uState = qSGpuQuery::kEnded;
}

// Ready at once, which is why the waiting version below has nothing to do.
bool qIRenderModule::IsOcclusionQueryReady(qSGpuQuery&) { return true; }
void qIRenderModule::WaitOcclusionQuery(qSGpuQuery&) {}

void qIRenderModule::ReleaseOcclusionQuery(qSGpuQuery& query)
{
    query.m_uState = qSGpuQuery::kIdle;
}

void qIRenderModule::BeginGpuTimer(qCGpuTimer&) {}
void qIRenderModule::EndGpuTimer(qCGpuTimer&) {}
void qIRenderModule::ResolveGpuTimer(qCGpuTimer&) {}
void qIRenderModule::ReleaseGpuTimer(qCGpuTimer&) {}
void qIRenderModule::ClearOcclusionQueryMarks() {}
void qIRenderModule::ReissueOcclusionQueries() {}
void qIRenderModule::Flush() {}
void qIRenderModule::Clear(const qCColor&, bool, bool) {}
void qIRenderModule::Draw(qSDrawItem&) {}
void qIRenderModule::DrawTriangleMeshImmediate(qSTriangleMesh&, f32, const qSSkinBoneMap*, const qCSkeleton*,
                                               const qSWorldPose*, const qCColor*)
{
}
void qIRenderModule::SetDepthBias(f32, f32) {}
void qIRenderModule::SetRenderTarget(qCRenderTarget*) {}
void qIRenderModule::ResetRasterState() {}
void qIRenderModule::BindShaderProgram(qCShaderVariant&) {}
void qIRenderModule::UnbindShaderProgram() {}
void qIRenderModule::ApplyShaderParams(qCShaderVariant&, qCShaderParamSet&, const qSShaderParamsOptions&) {}
// Unlike the object calls above, this reports failure: no pixels are written, so the caller must
// not read the buffer.
bool qIRenderModule::ReadTexturePixels(const qCTexture&, u8*, u64) { return false; }

void qIRenderModule::ApplyTransformParams(qCMaterial&, qI3dObject&, qSRenderPipelineView&, qSDrawContext&) {}
void qIRenderModule::EndMaterialPass(qCMaterial&, qSDrawContext&) {}
void qIRenderModule::ApplyRenderState(qSRenderState&) {}

void qIRenderModule::SetViewMatrix(const qCMatrix4& matrix)
{
    m_mView = matrix;
}

void qIRenderModule::SetProjectionMatrix(const qCMatrix4& matrix)
{
    m_mProjection = matrix;
}

void qIRenderModule::ReadDepthAt(qCRenderTarget*, const qCUInt2&, f32&) {}

// Turns a stored depth from 0 to 1 back into a distance. With near 1 and far 100, depth 0 gives
// 200 / 200 = 1, depth 0.5 gives 200 / 101, about 1.98, and depth 1 gives 200 / 2 = 100.
f32 qIRenderModule::ReadLinearDepthAt(qCRenderTarget* target, const qCUInt2& pixel, f32 nearPlane, f32 farPlane)
{
    // Needs a start value because ReadDepthAt may write nothing, as the version above does; the
    // result is then the near distance.
    f32 depth = 0.0f;
    ReadDepthAt(target, pixel, depth);
    return 2.0f * nearPlane * farPlane / (farPlane + nearPlane - (farPlane - nearPlane) * (2.0f * depth - 1.0f));
}

void qIRenderModule::BeginTargetPass(qIRenderLayer&, const qCUInt2&) {}
void qIRenderModule::BeginViewTargetPass(qIRenderLayer&, qCRenderView&) {}
void qIRenderModule::EndTargetPass(qIRenderLayer&, qCRenderView&) {}

void qIRenderModule::MakeShaderFileName(const qCTString<>& name, qCTString<>& out)
{
    // A name "water" becomes "water.px.ot".
    out.AssignConcat2(name, ".px.ot"_qs);
}

std::string_view qIRenderModule::GetShaderApiSuffix() const
{
    return {};
}

bool qIRenderModule::CompileShaderSource(const qCTString<>&, const qCTString<>&, qCTString<>&)
{
    return false;
}

void qIRenderModule::GetGpuInfo(qSGpuInfo&) {}

void qIRenderModule::Execute(const qSTime& time)
{
    // Null before the defaults are created and after they are released, while the step can still
    // be run.
    if (m_pTimeParam)
        m_pTimeParam->SetValue(time.m_fTotal);
}

// For objects the frame in progress draws with. In frame 5 the number is 5, while
// QueueReleasedGpuObject would use 4, the last submitted frame. An object used by the current
// frame must come through here, or it could be destroyed one frame too early.
void qIRenderModule::QueueTransientGpuObject(qIResourceGpuObject* object)
{
    m_oGpuObjects.Add(gFrameCounters.m_uFrame.load(), object);
}

// For objects the frame in progress no longer needs: waiting for the frames already submitted is
// enough.
void qIRenderModule::QueueReleasedGpuObject(qIResourceGpuObject* object)
{
    m_oGpuObjects.Add(gFrameCounters.m_uSubmittedFrame.load(), object);
}

void qIRenderModule::ReleaseGpuObjects()
{
    m_oGpuObjects.DestroyUpTo(gFrameCounters.m_uReleaseLimit);
}

void qIRenderModule::SetReleaseLimit(u64 limit)
{
    gFrameCounters.m_uReleaseLimit = limit;
}

// Raises the limit to the last completed frame and then releases. The order matters: the other way
// round, objects would wait one more call.
void qIRenderModule::ReleaseSwappedGpuObjects()
{
    SetReleaseLimit(gFrameCounters.m_uCompletedFrame.load());
    ReleaseGpuObjects();
}

// The pool is sorted by rising capacity, so the first buffer that fits is also the smallest that
// fits. With 100, 400 and 900 pooled, a request for 300 gets 400. A request for 1000 gets 900, the
// largest, so the caller must check the capacity it received.
qIParticleTankApiBuffer* qIRenderModule::AcquireParticleTankApiBuffer(u64 capacity)
{
    if (m_lParticleBuffers.IsEmpty())
        return CreateParticleTankApiBuffer();
    qIParticleTankApiBuffer* chosen = m_lParticleBuffers.GetLast();
    for (qIParticleTankApiBuffer* buffer : m_lParticleBuffers)
    {
        if (buffer->GetCapacity() >= capacity)
        {
            chosen = buffer;
            break;
        }
    }
    // Taken out of the pool, so the buffer belongs to the caller until
    // ReleaseParticleTankApiBuffer returns it.
    decltype(m_lParticleBuffers)::Unlink(chosen);
    return chosen;
}

// Keeps the order that AcquireParticleTankApiBuffer depends on. The buffer goes before the first
// larger one, or to the end if none is larger; one of equal capacity goes after those already
// there. Null is ignored.
void qIRenderModule::ReleaseParticleTankApiBuffer(qIParticleTankApiBuffer* buffer)
{
    if (!buffer)
        return;
    using Pool = decltype(m_lParticleBuffers);
    // A buffer that is already linked is taken out first, so returning it twice moves it instead
    // of linking it twice. The cast picks the link that belongs to this pool.
    if (static_cast<qIParticleTankApiBuffer::PoolLink*>(buffer)->IsLinked())
        Pool::Unlink(buffer);
    buffer->m_pOwner = nullptr;
    for (qIParticleTankApiBuffer* pooled : m_lParticleBuffers)
    {
        if (pooled->GetCapacity() > buffer->GetCapacity())
        {
            m_lParticleBuffers.InsertBefore(buffer, pooled);
            return;
        }
    }
    m_lParticleBuffers.Append(buffer);
}

// Pairs are not checked for duplicates: a pair added twice is called twice and has to be removed
// twice.
void qIRenderModule::AddMaterialLoadListener(void* object, MaterialLoadCallback callback)
{
    qSMaterialLoadListener listener;
    listener.m_pObject = object;
    listener.m_pCallback = callback;
    m_vMaterialLoadListeners.Append(listener);
}

void qIRenderModule::RemoveMaterialLoadListener(void* object, MaterialLoadCallback callback)
{
    for (u32 i = 0; i < m_vMaterialLoadListeners.GetCount(); ++i)
    {
        if (m_vMaterialLoadListeners[i].m_pObject == object && m_vMaterialLoadListeners[i].m_pCallback == callback)
        {
            m_vMaterialLoadListeners.RemoveAt(i);
            return;
        }
    }
}

void qIRenderModule::NotifyMaterialLoaded(qCMaterial* material)
{
    // The count is read again on each turn, so a listener added by a callback is still told about
    // this material.
    for (u32 i = 0; i < m_vMaterialLoadListeners.GetCount(); ++i)
        if (m_vMaterialLoadListeners[i].m_pCallback)
            m_vMaterialLoadListeners[i].m_pCallback(m_vMaterialLoadListeners[i].m_pObject, material);
}

const qCTString<qChar>& qIRenderModule::qCInfoFeed::GetName() const
{
    // Rebuilt on each call in a member, so the returned reference shows the module's current name
    // and changes with later calls.
    m_sName.Assign(qCTStringRef<qChar>(m_rModule.GetName()));
    return m_sName;
}

void qIRenderModule::FeedInfo(qIInfoFeedParam&) {}

// ---------------------------------------------------------------------------------------------
// The 2D module interface

void qI2dRenderModule::DrawQuads(const qCTResourcePtr<qCTexture>&, const qS2dQuad*, u32, bool) {}
void qI2dRenderModule::DrawLine(const qCVec2&, const qCVec2&, f32, const qCColor&) {}
void qI2dRenderModule::EnableClipping(const qCUInt2&, const qS2dClipRect&) {}
void qI2dRenderModule::DisableClipping() {}
void qI2dRenderModule::SetMatrix(const qS2dTransform&) {}
void qI2dRenderModule::DrawPolygon(const qCVec2*, u32, f32, const qCColor&) {}
void qI2dRenderModule::DrawMaterialQuad(const qCTResourcePtr<qCTexture>&, const qS2dSimpleQuad&, qCMaterial*) {}

void qIRenderModule::AddViewDrawStep(i32 order, qTViewDrawStep draw, void* user)
{
    if (!draw)
        return;
    u32 at = 0;
    // Equal orders are passed over, so steps of the same order run in the order they were added.
    // With 10, 20, 20 in the list, a new 20 goes to the end and a new 15 to index 1.
    while (at < m_vViewDrawSteps.GetCount() && m_vViewDrawSteps[at].m_iOrder <= order)
        ++at;
    *m_vViewDrawSteps.InsertAt(at) = qSViewDrawStep{order, draw, user};
}

// Matches function and user pointer together and removes the first such entry; the order value
// plays no part.
void qIRenderModule::RemoveViewDrawStep(qTViewDrawStep draw, void* user)
{
    for (u32 i = 0; i < m_vViewDrawSteps.GetCount(); ++i)
    {
        if (m_vViewDrawSteps[i].m_pDraw == draw && m_vViewDrawSteps[i].m_pUser == user)
        {
            m_vViewDrawSteps.RemoveAt(i);
            return;
        }
    }
}


void qIRenderModule::AddStandingViewDrawStep(i32 order, qTViewDrawStep draw, void* user)
{
    if (!draw)
        return;
    // Recorded even while no module runs, so it takes effect at the next Start. A running module
    // gets its copy at once, because it has already read the list.
    StandingViewDrawSteps().Append(qSStandingViewDrawStep{order, draw, user});
    if (qIRenderModule* module = StartedRenderModule())
        module->AddViewDrawStep(order, draw, user);
}

void qIRenderModule::RemoveStandingViewDrawStep(qTViewDrawStep draw, void* user)
{
    qCTVector<qSStandingViewDrawStep>& steps = StandingViewDrawSteps();
    for (u32 i = 0; i < steps.GetCount(); ++i)
    {
        if (steps[i].m_pDraw == draw && steps[i].m_pUser == user)
        {
            steps.RemoveAt(i);
            // The running module's copy goes together with the entry, so both lists stay in step.
            if (qIRenderModule* module = StartedRenderModule())
                module->RemoveViewDrawStep(draw, user);
            return;
        }
    }
}

void qIRenderModule::BeginViewFrame(qCRenderView& view)
{
    // The target is bound before clearing, so that the clear hits this view's target and not the
    // one bound earlier.
    SetRenderTarget(view.m_pTarget.Get());
    Clear(view.m_oClearColour, true, true);
}

void qIRenderModule::EndViewFrame(qCRenderView& view)
{
    // A step may remove itself while it draws.
    for (u32 i = 0; i < m_vViewDrawSteps.GetCount(); ++i)
    {
        // Copied, because the step may change the list while it runs and the entry could move or
        // vanish.
        const qSViewDrawStep step = m_vViewDrawSteps[i];
        step.m_pDraw(step.m_pUser, view);
        // If index i no longer holds the step that just ran, the next one has moved into its place
        // and i must be visited again. With A, B, C, when A removes itself, B is at 0: i wraps
        // below zero, which is well defined for unsigned values, and the loop's increment brings
        // it back to 0.
        if (i >= m_vViewDrawSteps.GetCount() || m_vViewDrawSteps[i].m_pDraw != step.m_pDraw ||
            m_vViewDrawSteps[i].m_pUser != step.m_pUser)
            --i;
    }
}
