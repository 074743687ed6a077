/*
 * Runs a render pipeline's frame and keeps what it draws with: layers, povs, pass families, shadow
 * managers and merged settings. A frame is Prepare, which applies settings, prepares layers and
 * culls, then OnPrepared, then Execute, which renders the extra layers and after them the list
 * SortLayers built. Settings users merge by priority into one object per type, which is passed to
 * the blocs. Previews and the six faces of a panorama go through the same three steps, while the
 * warm-up replaces Execute with slices of its own. A call installed at start-up draws a window's
 * view through the pipeline that view names.
 */
#include "render/pipeline/RenderPipeline.h"
#include "maths/Scalar.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"

#include "app/Engine.h"
#include "app/MainWindow.h"
#include "app/TaskScheduler.h"
#include "kernel/files/File.h"
#include "kernel/files/UserFolders.h"
#include "platform/Clock.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/Material.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/RenderView.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"
#include "render/pipeline/PassTimes.h"
#include "render/pipeline/PipelineWarmUp.h"
#include "render/pipeline/culling/RenderCuller.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "render/pipeline/shadows/ShadowManager.h"
#include "render/scenegraph/Light.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

// The minor version registered here is also the one Serialize saves by, so a new serialized field
// needs the constant raised and a matching test there.
Q_META_CLASS_REGISTER(qIRenderPipelineSettings, qISerializable, MetaClassOption_Abstract, [](qIMetaClass* meta) {
    using C = qIRenderPipelineSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Render pipeline settings"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    if (auto* active = RegisterMetaProperty<C>(meta, 0u, "GetActive/SetActive"_qs, &C::GetActive, &C::SetActive))
        active->SetLabel("Active"_qs);
    if (auto* values = RegisterMetaProperty<C>(meta, 0u, "GetOverrideDefaultValues/SetOverrideDefaultValues"_qs,
                                               &C::GetOverrideDefaultValues, &C::SetOverrideDefaultValues))
        values->SetLabel("Override default values"_qs);
})

bool qIRenderPipelineSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // The override flag exists from minor 1, the active flag from minor 2. Reading minor 1 data
    // takes the first and leaves m_bActive as it was; minor 0 data changes neither.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 1 && !s.SerializeBool(m_bOverrideDefaultValues, nullptr))
        return false;
    return minor < 2 || s.SerializeBool(m_bActive, nullptr);
}

void qIRenderPipelineBloc::ApplySettings(qIRenderPipelineSettings*) {}

void qIRenderPipelineBloc::SetEnabled(bool on)
{
    if (on == m_bEnabled)
        return;
    // Stored before the call, so OnEnable and OnDisable already see the new state. The test above
    // keeps a repeated request from running them again.
    m_bEnabled = on;
    if (on)
        OnEnable();
    else
        OnDisable();
}

// Made through its meta class (the game picks the class); never copied.
Q_META_CLASS_REGISTER(qCRenderPipeline, qCNullClass, MetaClassOption_NoCopy, nullptr)

qCRenderPipeline::qCRenderPipeline()
{
    if (qIRenderModule::HasInstance())
    {
        // Kept so that the destructor unsubscribes from this very module and not from one started
        // later. Without a module here the pipeline is not subscribed, and empty pass tables are
        // left for FileMeshInstances to fill.
        m_pMaterialModule = qIRenderModule::GetInstance();
        m_pMaterialModule->AddMaterialLoadListener(this, &qCRenderPipeline::OnMaterialLoaded);
    }
}

// The pipeline comes back as the untyped pointer given at subscription; the loaded material's pass
// table is then fitted to this pipeline's families.
void qCRenderPipeline::OnMaterialLoaded(void* pipeline, qCMaterial* material)
{
    if (pipeline && material)
        static_cast<qCRenderPipeline*>(pipeline)->ResolveMaterialPasses(*material);
}

// Deletes the layers, pass families, hash id lists and pass times. Shadow managers and extra
// layers are detached but not deleted.
qCRenderPipeline::~qCRenderPipeline()
{
    // Managers may outlive the pipeline: they must not reach it afterwards.
    for (qIShadowManager* manager : m_vpShadowManagers)
    {
        manager->SetSceneData(nullptr);
        manager->SetPipeline(nullptr);
    }
    m_vpShadowManagers.Clear();
    // Only while the module it subscribed to is still the running one.
    if (m_pMaterialModule && qIRenderModule::HasInstance() && qIRenderModule::GetInstance() == m_pMaterialModule)
        m_pMaterialModule->RemoveMaterialLoadListener(this, &qCRenderPipeline::OnMaterialLoaded);
    for (qIRenderLayer* layer : m_vpExtraLayers)
        layer->SetPipeline(nullptr);
    m_vpExtraLayers.Clear();
    // Layers are themselves the nodes of this list, so it is emptied before they are deleted;
    // otherwise its links would run through freed memory.
    while (!m_oOrderedLayers.IsEmpty())
        m_oOrderedLayers.PopFirst();
    for (qIRenderLayer* layer : m_vpLayers)
        delete layer;
    m_vpLayers.Clear();
    for (qSRenderPassFamily* family : m_vpPassFamilies)
        delete family;
    _DeleteHashIdList();
    for (qSHashIdList* list : m_vpHashIdLists)
        delete list;
    delete m_pPassTimes;
}

// The pipeline owns the list and hands out a borrowed pointer. Ids are not compared with those
// already present, and FindHashIdList returns the first match, so each id should be added once.
qSHashIdList* qCRenderPipeline::AddHashIdList(u32 id, const qCTStringRef<>& name)
{
    auto* list = new qSHashIdList;
    list->m_sName = name;
    list->m_uId = id;
    m_vpHashIdLists.Append(list);
    return list;
}

qSHashIdList* qCRenderPipeline::FindHashIdList(u32 id) const
{
    for (qSHashIdList* list : m_vpHashIdLists)
        if (list->m_uId == id)
            return list;
    return nullptr;
}

// Empties the lists but keeps them: pointers from AddHashIdList stay valid here, the ids they
// listed do not.
void qCRenderPipeline::_DeleteHashIdList()
{
    for (qSHashIdList* list : m_vpHashIdLists)
    {
        for (qCHashId* hashId : list->m_vpHashIds)
            delete hashId;
        list->m_vpHashIds.Clear();
    }
}

qSRenderPassFamily::~qSRenderPassFamily()
{
    for (qSRenderPassDesc* pass : m_vpPasses)
        delete pass;
}

// The family owns the pass and deletes it with itself. The order of adding counts, since
// ResolveMaterialPasses takes the first pass whose mode fits.
qSRenderPassDesc* qSRenderPassFamily::AddPass(u32 id, const qCTStringRef<>& name, i32 mode)
{
    auto* pass = new qSRenderPassDesc;
    pass->m_uPassId = id;
    pass->m_sName = name;
    pass->m_iMode = mode;
    m_vpPasses.Append(pass);
    return pass;
}

// ---------------------------------------------------------------------------------------------
// Frame

void qCRenderPipeline::Prepare()
{
    // The steps build on each other: settings, then lights and shadow layers, then layer
    // preparation, then culling, with the queued draws filed last. Because layers are prepared
    // before the povs are walked, a pov that a layer adds in PrepareFrame is still culled in this
    // frame.
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    // Timing may be switched on while the pipeline lives: the object is made by the first Prepare
    // that finds it enabled and kept until the destructor.
    if (!m_pPassTimes && qCPassTimes::IsEnabled())
        m_pPassTimes = new qCPassTimes;
    if (m_pPassTimes)
        m_pPassTimes->BeginPreparation(module);
    BeginFrame();
    // Extra layers last one frame. The previous ones are detached, not deleted, and have to be
    // added again to be drawn again.
    for (qIRenderLayer* layer : m_vpExtraLayers)
        layer->SetPipeline(nullptr);
    m_vpExtraLayers.Clear();
    for (qCLightHarvester* harvester : m_vpHarvesters)
        harvester->Harvest();
    // Shadow managers add one shadow layer per shadowed light to the extra layers.
    for (qIShadowManager* manager : m_vpShadowManagers)
        manager->SetupFrame();
    for (qIRenderLayer* layer : m_oOrderedLayers)
        if (m_pView)
            layer->PrepareFrame(*this, *m_pView);
    // By index: a layer's preparation may add further extra layers.
    for (u32 i = 0; i < m_vpExtraLayers.GetCount(); ++i)
    {
        m_vpExtraLayers[i]->SetPipeline(this);
        if (m_pView)
            m_vpExtraLayers[i]->PrepareFrame(*this, *m_pView);
    }
    for (qCRenderPov* pov : m_vpPovs)
        pov->ResetFrame();

    // Partition 1 on the workers, the main thread helping; workers never touch the GL context.
    if (!m_vpPovs.IsEmpty())
    {
        qCTaskScheduler& scheduler = m_pCullScheduler ? *m_pCullScheduler : qMainTaskScheduler;
        qCTVector<qCRenderPov*> povs;
        for (qCRenderPov* pov : m_vpPovs)
            povs.Append(pov);
        // The set points into povs, so both must outlive the tasks, which waiting ensures. It also
        // keeps partition 0 below from being culled on a pov that a worker is still busy with.
        qCRenderPovTaskSet set(povs.GetData(), povs.GetCount());
        scheduler.Submit(&set);
        scheduler.WaitAndHelp(&set);
    }
    for (qCRenderPov* pov : m_vpPovs)
    {
        // Partition 0 stays on the calling thread. EndFrame also runs for a pov that cannot cull,
        // matching the ResetFrame that each pov had.
        if (pov->CanCull())
            pov->CullPartition(0);
        pov->EndFrame();
    }
    // Comes after the povs were reset, and goes straight into each pov with no visibility test
    // here.
    FileMeshInstances();
    FlushPendingDraws();
    if (m_pPassTimes)
        m_pPassTimes->EndPreparation(module);
}

void qCRenderPipeline::CImLink::AddMeshInstanceNode(const qSImMeshInstance& instance)
{
    // Instances lacking a buffer or a material stop here, which is why FileMeshInstances
    // dereferences the material without a test.
    if (instance.m_pMeshBuffer && instance.m_pMaterial)
        m_rPipeline.m_vImPending.Append(instance);
}

void qCRenderPipeline::FileMeshInstances()
{
    // Counts back to 0: the previous frame's references go, the storage stays.
    m_vImFrame.SetCountGrow(0);
    for (qSImMeshInstance& instance : m_vImPending)
        m_vImFrame.Append(std::move(instance));
    m_vImPending.SetCountGrow(0);
    // Sized in full before the loop: the draws keep pointers into m_vImFrameBoxes and m_vImFrame,
    // and growing either once draws exist could move the storage away from under them. A box takes
    // six floats, minimum then maximum, so instance 2 starts at float 12.
    m_vImFrameBoxes.SetCountGrow(m_vImFrame.GetCount() * 6);
    for (u32 i = 0; i < m_vImFrame.GetCount(); ++i)
    {
        qSImMeshInstance& instance = m_vImFrame[i];
        f32* box = &m_vImFrameBoxes[i * 6];
        const qCBox3& b = instance.m_b3WorldBox;
        const f32 values[6] = {b.m_v3Min.m_fX, b.m_v3Min.m_fY, b.m_v3Min.m_fZ,
                               b.m_v3Max.m_fX, b.m_v3Max.m_fY, b.m_v3Max.m_fZ};
        std::copy(values, values + 6, box);
        // A dynamic material (the wireframe one) never went through the loading handler.
        if (instance.m_pMaterial->m_vPasses.IsEmpty())
            ResolveMaterialPasses(*instance.m_pMaterial);
    }
    // m_vImFrame holds the references, so buffers and materials live through Execute even if their
    // owners let go after queueing them. The draws themselves carry bare pointers.
    for (qCRenderPov* pov : m_vpPovs)
        for (u32 i = 0; i < m_vImFrame.GetCount(); ++i)
        {
            qSRenderDraw draw;
            draw.m_pMeshBuffer = m_vImFrame[i].m_pMeshBuffer.Get();
            draw.m_pMaterial = m_vImFrame[i].m_pMaterial.Get();
            draw.m_pWorldMatrix = &m_vImFrame[i].m_m4World;
            draw.m_pBox = &m_vImFrameBoxes[i * 6];
            draw.m_bUnlit = true;
            pov->DrawPrimitive(draw);
        }
}

// Runs once, at the start of the next Execute. Equal pairs are kept as separate entries, and one
// RemoveDeferredCall takes away just the first of them.
void qCRenderPipeline::AddDeferredCall(DeferredCall fn, void* argument)
{
    if (fn)
        m_vDeferredCalls.Append(SDeferredCall{fn, argument});
}

// Works on calls still waiting. Execute moves the list out before running it, so a call that tries
// to remove a later one of the same batch gets false, and the later one still runs.
bool qCRenderPipeline::RemoveDeferredCall(DeferredCall fn, void* argument)
{
    for (u32 i = 0; i < m_vDeferredCalls.GetCount(); ++i)
        if (m_vDeferredCalls[i].m_pfnCall == fn && m_vDeferredCalls[i].m_pArgument == argument)
        {
            m_vDeferredCalls.RemoveAt(i);
            return true;
        }
    return false;
}

// The current set is one slot kept by the render module and shared between pipelines, hence the
// save and restore around each frame.
qCShaderParamSetEx* qCRenderPipeline::GetCurrentParamSet()
{
    return qIRenderModule::GetCurrentParamSet();
}

void qCRenderPipeline::SetCurrentParamSet(qCShaderParamSetEx* set)
{
    qIRenderModule::SetCurrentParamSet(set);
}

// Deferred calls run first, even when there is no view. The frame counter advances without a view
// too, so it counts executions, not pictures.
void qCRenderPipeline::Execute()
{
    // A call may add further calls: those run at the next execution.
    qCTVector<SDeferredCall> calls;
    calls.TakeFrom(m_vDeferredCalls);
    for (const SDeferredCall& call : calls)
        call.m_pfnCall(call.m_pArgument);
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    if (module)
        module->BeginRenderPipeline(m_pView);
    // Restored afterwards: a pipeline executed inside another's frame, or deleted after its own,
    // leaves no stale pointer behind.
    qCShaderParamSetEx* const previous = GetCurrentParamSet();
    SetCurrentParamSet(&GetParamSet());
    ++m_uFrameCounter;
    if (!m_pView)
    {
        // The early exit has to undo what is already set up: the parameter set and the module's
        // BeginRenderPipeline.
        SetCurrentParamSet(previous);
        if (module)
            module->EndRenderPipeline(m_pView);
        return;
    }
    if (m_pPassTimes)
        m_pPassTimes->BeginLayers(module);
    // Extra layers go first, so shadow layers have filled their targets before the ordered layers
    // draw. A layer's EndFrame follows its own Render at once and cannot count on later layers
    // being done.
    for (qIRenderLayer* layer : m_vpExtraLayers)
    {
        layer->Render(*this, *m_pView);
        layer->EndFrame(*this, *m_pView);
        if (m_pPassTimes)
            m_pPassTimes->EndLayer(*layer, module);
    }
    for (qIRenderLayer* layer : m_oOrderedLayers)
    {
        layer->Render(*this, *m_pView);
        layer->EndFrame(*this, *m_pView);
        if (m_pPassTimes)
            m_pPassTimes->EndLayer(*layer, module);
    }
    // Closes the SetupFrame that Prepare called, once the layers of both lists have drawn.
    for (qIShadowManager* manager : m_vpShadowManagers)
        manager->EndFrame();
    if (m_pPassTimes)
        m_pPassTimes->EndFrame(GetMetaClass()->GetName().CStr());
    SetCurrentParamSet(previous);
    if (module)
        module->EndRenderPipeline(m_pView);
}

// Draws the frame in slices ahead of need, so that what layers build on first use already exists
// later. Returns true once the ordered layers have been gone through; another pipeline starts the
// count over, and without a view the progress stays where it is.
bool qSPipelineWarmUp::Step(qCRenderPipeline& pipeline, u64 budgetNs)
{
    if (m_pPipeline != &pipeline)
    {
        m_pPipeline = &pipeline;
        m_uNext = 0;
        m_bDone = false;
    }
    qCRenderView* view = pipeline.GetView();
    if (m_bDone || !view)
        return m_bDone;
    const u64 start = GetMonotonicNanoseconds();
    // Each slice gets a full Prepare and its own begin and end in the module, as layers render
    // from that state. Unlike Execute, this runs no deferred calls and leaves the frame counter
    // alone.
    pipeline.Prepare();
    pipeline.OnPrepared();
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    if (module)
        module->BeginRenderPipeline(view);
    qCShaderParamSetEx* const previous = qCRenderPipeline::GetCurrentParamSet();
    qCRenderPipeline::SetCurrentParamSet(&pipeline.GetParamSet());
    // Extra layers belong to the first slice; later slices resume at the ordered layer where the
    // previous one stopped.
    if (m_uNext == 0)
        for (qIRenderLayer* layer : pipeline.GetExtraLayers())
        {
            layer->Render(pipeline, *view);
            layer->EndFrame(pipeline, *view);
        }
    u32 index = 0;
    for (qIRenderLayer* layer : pipeline.GetOrderedLayers())
    {
        // The increment makes index the position after this layer. With m_uNext at 2, layers 0 and
        // 1 are passed over, layer 2 is drawn and m_uNext becomes 3.
        if (index++ < m_uNext)
            continue;
        layer->Render(pipeline, *view);
        layer->EndFrame(pipeline, *view);
        m_uNext = index;
        // Tested after drawing, so a step gets through at least one layer even with a zero budget,
        // and the warm-up makes progress on each call.
        if (GetMonotonicNanoseconds() - start >= budgetNs)
            break;
    }
    for (qIShadowManager* manager : pipeline.GetShadowManagers())
        manager->EndFrame();
    qCRenderPipeline::SetCurrentParamSet(previous);
    if (module)
        module->EndRenderPipeline(view);
    // An empty list is done at once, and the comparison also holds if the list got shorter between
    // slices.
    m_bDone = m_uNext >= pipeline.GetOrderedLayers().GetCount();
    return m_bDone;
}

// The shadow managers are handed the partition set pointer as well, so a change must reach each of
// them. The set is part of the graph: call this again, with null or another graph, before the
// graph goes.
void qCRenderPipeline::SetScene(u64 scene, qCSceneGraph* sceneGraph)
{
    m_uScene = scene;
    m_pSceneData = sceneGraph ? &sceneGraph->GetPartitionSet() : nullptr;
    for (qIShadowManager* manager : m_vpShadowManagers)
        manager->SetSceneData(m_pSceneData);
}

// Makes a new culler on each call and keeps no pointer to it, so disposing of it is up to the
// caller.
qIRenderCuller* qCRenderPipeline::CreateCameraCuller()
{
    return new qCFrustumRenderCuller;
}

qIRenderCuller* qCRenderPipeline::CreateShadowCuller()
{
    return CreateCameraCuller();
}

// Not owned. Prepare calls Harvest in the order of adding, before the shadow managers set up.
void qCRenderPipeline::AddLightHarvester(qCLightHarvester* harvester)
{
    if (harvester)
        m_vpHarvesters.Append(harvester);
}

void qCRenderPipeline::RemoveLightHarvester(qCLightHarvester* harvester)
{
    m_vpHarvesters.Remove(harvester);
}

// The current scene data is passed on at once, so a manager may be added before or after SetScene.
// Adding the same manager again has no effect.
void qCRenderPipeline::AddShadowManager(qIShadowManager* manager)
{
    if (!manager || m_vpShadowManagers.Contains(manager))
        return;
    m_vpShadowManagers.Append(manager);
    manager->SetSceneData(m_pSceneData);
    manager->SetPipeline(this);
}

void qCRenderPipeline::RemoveShadowManager(qIShadowManager* manager)
{
    // Only a manager found in this list is detached; one that serves another pipeline keeps its
    // links.
    if (!manager || !m_vpShadowManagers.Remove(manager))
        return;
    manager->SetSceneData(nullptr);
    manager->SetPipeline(nullptr);
}

// The texture handed out is the pipeline's own output, not a copy, so a later frame may draw over
// it. It can also be the default texture or null, as GetOutputTexture decides.
void qCRenderPipeline::RenderCamera(qCCamera* camera, qCTexturePtr& outTexture)
{
    SetupCamera(camera);
    Prepare();
    OnPrepared();
    Execute();
    outTexture = GetOutputTexture();
}

void qCRenderPipeline::RenderFrame()
{
    Prepare();
    OnPrepared();
    Execute();
}

// Lights the caller's graph with two lights that exist for this one picture. For a box from (-1,
// -1, -1) to (1, 1, 1) the eye is at (2, 2, 2), the target at (-1, -1, -1), d is 5 and the omni
// light stands at (4, 4, -1).
void qCRenderPipeline::RenderPreview(qCTexturePtr& outTexture, const qCVec3 box[2], qCSceneGraph& sceneGraph)
{
    qCCamera camera;
    camera.m_oClear.m_cClearColor = qIRenderLayer::kDefaultClearColor;
    const qCVec3& first = box[0];
    const qCVec3& second = box[1];
    // A box that is flat or inverted on some axis leaves the camera's default eye and target in
    // place.
    if (second.m_fX > first.m_fX && second.m_fY > first.m_fY && second.m_fZ > first.m_fZ)
    {
        camera.SetEye(second * 2.0f);
        camera.SetTarget(first);
    }
    const qCVec3 target = camera.m_v3Target;
    const f32 d = 5.0f * std::max(second.m_fX, std::max(second.m_fY, second.m_fZ));
    auto* omni = new qC3dOmniLight;
    omni->SetPosition(qCVec3(target.m_fX + d, target.m_fY + d, target.m_fZ));
    omni->m_cColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    omni->m_fDiffuseIntensity = 0.7f;
    omni->m_fAmbientIntensity = 0.1f;
    omni->m_fDistMin = 500.0f;
    omni->m_fDistMax = 1000.0f;
    omni->m_fRange = 1000.0f;
    auto* ambient = new qC3dAmbientLight;
    ambient->m_cColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    ambient->m_fDiffuseIntensity = 0.2f;
    ambient->m_fAmbientIntensity = 0.2f;
    sceneGraph.GetRoot().AddChild(omni);
    sceneGraph.GetRoot().AddChild(ambient);
    // Transforms, the graph's own steps with no time passing, transforms again, both partitions.
    sceneGraph.Execute(qSTime());
    camera.SetUp(qCVec3(0.0f, 1.0f, 0.0f));
    RenderCamera(&camera, outTexture);
    for (qI3dGraphNode* light : {static_cast<qI3dGraphNode*>(omni), static_cast<qI3dGraphNode*>(ambient)})
    {
        // Taken out of the graph before deletion, so the root keeps no pointer to a dead light.
        sceneGraph.GetRoot().RemoveChild(light);
        delete light;
    }
}

// The first colour texture of the last ordered layer, or else the module's default texture. Null
// remains possible without a module or without its defaults, so callers must test.
qCTexture* qCRenderPipeline::GetOutputTexture() const
{
    if (const qCRenderTarget* target = GetOutputTarget())
        if (target->m_aColorTextures[0])
            return target->m_aColorTextures[0].Get();
    if (qIRenderModule::HasInstance())
        if (const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults())
            return defaults->m_pDefaultTexture.Get();
    return nullptr;
}

// Rebuilds the run order from the enabled layers and what they read. It has to run after layers
// are added, switched or rewired, since Execute and GetOutputTarget go by the resulting list.
void qCRenderPipeline::SortLayers()
{
    const u32 count = m_vpLayers.GetCount();
    qCTVector<u32> order;
    for (u32 i = 0; i < count; ++i)
        order.Append(0xFFFFFFFFu);
    // A disabled layer starts no walk, but one that an enabled layer reads is still lowered and
    // therefore still drawn.
    for (u32 i = 0; i < count; ++i)
        if (m_vpLayers[i]->m_bEnabled)
            m_vpLayers[i]->AddDependencies(m_vpLayers, order);
    while (!m_oOrderedLayers.IsEmpty())
        m_oOrderedLayers.PopFirst();
    for (u32 round = 0; round < count; ++round)
    {
        // The largest value left, the lowest index on ties; picked slots drop to 0.
        u32 best = 0;
        for (u32 i = 1; i < count; ++i)
            if (order[i] > order[best])
                best = i;
        const u32 value = order[best];
        order[best] = 0;
        qIRenderLayer* layer = m_vpLayers[best];
        // Picks go from high to low and are prepended, so the lowest value runs first. Say A reads
        // B and C: A keeps 0xFFFFFFFF, B gets 0xFFFFFFFC and C 0xFFFFFFFD, and the list becomes B,
        // C, A. Of two unrelated enabled layers, the one added first runs last.
        if (value != 0xFFFFFFFFu || layer->m_bEnabled)
        {
            layer->m_bActive = true;
            m_oOrderedLayers.Prepend(layer);
        }
        else
            layer->m_bActive = false;
    }
}

// Unlike Shutdown, this deletes the layers, after which the pipeline can take a new set. Povs,
// pass families, blocs and shadow managers stay registered.
void qCRenderPipeline::Clear()
{
    for (qCRenderPov* pov : m_vpPovs)
        pov->ResetFrame();
    for (qIRenderLayer* layer : m_vpExtraLayers)
        layer->SetPipeline(nullptr);
    m_vpExtraLayers.Clear();
    while (!m_oOrderedLayers.IsEmpty())
        m_oOrderedLayers.PopFirst();
    m_vpFrameLayers.Clear();
    while (!m_vpLayers.IsEmpty())
    {
        qIRenderLayer* layer = m_vpLayers[m_vpLayers.GetCount() - 1];
        layer->SetPipeline(nullptr);
        // Removed from the vector before deletion, so m_vpLayers holds no dead pointer while a
        // layer's destructor runs.
        m_vpLayers.RemoveAt(m_vpLayers.GetCount() - 1);
        delete layer;
    }
    // Its figures name layers by address.
    if (m_pPassTimes)
        m_pPassTimes->Reset();
}

// Borrowed until the next Prepare empties the list: the layer must stay alive until then, and
// deleting it is not the pipeline's task.
void qCRenderPipeline::AddExtraLayer(qIRenderLayer* layer)
{
    if (!layer)
        return;
    m_vpExtraLayers.Append(layer);
    layer->SetPipeline(this);
}

void qCRenderPipeline::RemoveExtraLayer(qIRenderLayer* layer)
{
    if (!layer)
        return;
    layer->SetPipeline(nullptr);
    m_vpExtraLayers.Remove(layer);
}

// Lists the layers in the order Execute draws them. The result is a member refilled by each call,
// so a reference kept from an earlier call changes its contents with the next one.
const qCTVector<qIRenderLayer*>& qCRenderPipeline::GatherFrameLayers()
{
    m_vpFrameLayers.Clear();
    for (qIRenderLayer* layer : m_vpExtraLayers)
        m_vpFrameLayers.Append(layer);
    for (qIRenderLayer* layer : m_oOrderedLayers)
        m_vpFrameLayers.Append(layer);
    return m_vpFrameLayers;
}

// A pov takes the pipeline's current mask, so SetPovMask also covers those added later. Povs are
// not owned; remove one before deleting it.
void qCRenderPipeline::AddPov(qCRenderPov* pov)
{
    if (!pov)
        return;
    pov->m_uMask = m_uPovMask;
    m_vpPovs.Append(pov);
}

void qCRenderPipeline::RemovePov(qCRenderPov* pov)
{
    m_vpPovs.Remove(pov);
}

void qCRenderPipeline::SetPovMask(u64 mask)
{
    m_uPovMask = mask;
    for (qCRenderPov* pov : m_vpPovs)
        pov->m_uMask = mask;
}

// The order of adding is also the layout of a material's pass table: entry i belongs to family i.
qSRenderPassFamily* qCRenderPipeline::AddPassFamily(u32 id, const qCTStringRef<>& name)
{
    auto* family = new qSRenderPassFamily;
    family->m_uId = id;
    family->m_sName = name;
    m_vpPassFamilies.Append(family);
    return family;
}

qSRenderPassFamily* qCRenderPipeline::FindPassFamily(u32 id) const
{
    for (qSRenderPassFamily* family : m_vpPassFamilies)
        if (family->m_uId == id)
            return family;
    return nullptr;
}

// Searches disabled layers too and returns the first match; layers of other kinds are passed over.
qCMaterialRenderPass* qCRenderPipeline::FindViewLayerPass(u32 passId) const
{
    for (qIRenderLayer* layer : m_vpLayers)
        if (auto* view = dynamic_cast<qCViewRenderLayer*>(layer))
            for (qCMaterialRenderPass* pass : view->m_vpPasses)
                if (pass && pass->m_pPassDesc && pass->m_pPassDesc->m_uPassId == passId)
                    return pass;
    return nullptr;
}

// The pipeline owns the new layer and the returned pointer is borrowed. With an empty name the
// layer keeps the one its constructor gave it.
qCPostFxRenderLayer* qCRenderPipeline::AddPostFxLayer(const qCTStringRef<>& name)
{
    auto* layer = new qCPostFxRenderLayer;
    AddLayer(layer);
    if (!name.IsEmpty())
        layer->SetName(name);
    return layer;
}

qCHalfSize* qCRenderPipeline::AddHalfSizeLayer(const qCTStringRef<>& name)
{
    auto* layer = new qCHalfSize;
    AddLayer(layer);
    if (!name.IsEmpty())
        layer->SetName(name);
    return layer;
}

qSRenderPassDesc* qCRenderPipeline::FindPassInFamilies(u32 passId) const
{
    for (qSRenderPassFamily* family : m_vpPassFamilies)
        for (qSRenderPassDesc* pass : family->m_vpPasses)
            if (pass->m_uPassId == passId)
                return pass;
    return nullptr;
}

// Fits a pass table to this pipeline, one entry per family in family order. An entry that already
// names its family keeps its enabled flag and a pass already chosen; one that names another family
// is filled anew. Resolving the same table twice therefore does not disturb the choices stored in
// it.
void qCRenderPipeline::ResolveMaterialPasses(qCTVector<qSMaterialPass>& table, i32 materialMode,
                                             bool castsShadow) const
{
    const u32 count = m_vpPassFamilies.GetCount();
    while (table.GetCount() < count)
        table.AppendDefault();
    table.Shrink(count);
    // The first pass with the material's mode wins. For passes 11 (mode 0) and 12 (mode 2), a
    // material of mode 2 gets 12; with no match, m_iValue stays as it was.
    auto byMode = [materialMode](const qSRenderPassFamily& family, qSMaterialPass& entry) {
        for (const qSRenderPassDesc* pass : family.m_vpPasses)
            if (pass->m_iMode == materialMode)
            {
                entry.m_iValue = i32(pass->m_uPassId);
                return;
            }
    };
    for (u32 i = 0; i < count; ++i)
    {
        const qSRenderPassFamily& family = *m_vpPassFamilies[i];
        qSMaterialPass& entry = table[i];
        if (u32(entry.m_iPassId) != family.m_uId)
        {
            entry.m_iPassId = i32(family.m_uId);
            // Family ids, not pass ids: the shadow family's id is also some pass's id.
            if (family.m_uId == kRenderPassFamilyShadow)
            {
                entry.m_bEnabled = castsShadow;
                entry.m_iValue = i32(kRenderPassBasicShadow);
            }
            else
            {
                entry.m_bEnabled = family.m_bEnabledByDefault;
                byMode(family, entry);
            }
        }
        else if (entry.m_bEnabled && entry.m_iValue == 0)
            byMode(family, entry);
    }
}

// The material's transparency serves as the mode to match, and a non-zero m_uPassModeA switches
// its shadow entry on.
void qCRenderPipeline::ResolveMaterialPasses(qCMaterial& material) const
{
    ResolveMaterialPasses(material.m_vPasses, i32(material.m_eTransparency), material.m_uPassModeA != 0);
}

// The last layer in the sorted order provides the pipeline's picture. Null while that list is
// empty or when the layer has no target.
qCRenderTarget* qCRenderPipeline::GetOutputTarget() const
{
    qIRenderLayer* last = m_oOrderedLayers.GetLast();
    return last ? last->m_oTarget.Get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Culling tasks

void qCRenderPovTaskSet::Run(u32 first, u32 end, u32)
{
    // end is clipped to the pov count. Each index is a separate pov, so workers given different
    // ranges do not share one.
    for (u32 i = first; i < end && i < m_uCount; ++i)
        if (m_ppPovs[i] && m_ppPovs[i]->CanCull())
            m_ppPovs[i]->CullPartition(1);
}

// More threads mean smaller tasks, which evens out povs of unequal cost. With 4 threads the
// divisor is 15: 40 povs go 2 to a task, while 6 povs come to 0 and are raised to 1. With one
// thread all povs form a single task.
u32 qCRenderPovTaskSet::GetItemsPerTask(u32 n, u32 threads)
{
    const u32 divisor = threads <= 1 ? 1u : threads * threads - 1u;
    const u32 items = n / divisor;
    return items ? items : 1u;
}

// Ownership passes to the pipeline. The layer takes part in drawing once SortLayers has put it in
// the ordered list.
qIRenderLayer* qCRenderPipeline::AddLayer(qIRenderLayer* layer)
{
    if (!layer)
        return nullptr;
    m_vpLayers.Append(layer);
    layer->SetPipeline(this);
    return layer;
}

// Gives ownership back: the layer is detached, not deleted. False means it was not among this
// pipeline's layers, and nothing has changed.
bool qCRenderPipeline::RemoveLayer(qIRenderLayer* layer)
{
    if (!layer || !m_vpLayers.Remove(layer))
        return false;
    layer->SetPipeline(nullptr);
    return true;
}

qIRenderLayer* qCRenderPipeline::FindLayer(const qCTStringRef<>& name) const
{
    for (qIRenderLayer* layer : m_vpLayers)
        if (layer && layer->GetName() == name)
            return layer;
    return nullptr;
}

// Appends to the caller's list without clearing what it already holds.
void qCRenderPipeline::GetSettingsClasses(qCTVector<qIMetaClass*>& list) const
{
    qCTVector<qIMetaClass*> found;
    CollectMetaClassesOfKind(qIRenderPipelineSettings::GetStaticMetaClass(), found, false);
    for (qIMetaClass* meta : found)
        list.Append(meta);
}

void qCRenderPipeline::AddBloc(qIRenderPipelineBloc* bloc)
{
    if (bloc)
        m_vpBlocs.Append(bloc);
}

void qCRenderPipeline::RemoveBloc(qIRenderPipelineBloc* bloc)
{
    m_vpBlocs.Remove(bloc);
}

// Each bloc is handed each settings object and has to tell for itself which ones concern it; the
// base implementation ignores them.
void qCRenderPipeline::ApplySettings(qIRenderPipelineSettings* settings)
{
    for (qIRenderPipelineBloc* bloc : m_vpBlocs)
        bloc->ApplySettings(settings);
}

void qCRenderPipeline::BeginFrame()
{
    // Merging is skipped while nothing has marked the stack dirty, unless m_bForceSettingsRefresh
    // asks for it in each frame.
    if (!m_bForceSettingsRefresh && !m_oSettingsStack.IsDirty())
        return;
    m_oSettingsStack.Apply(*this);
    // Cleared after Apply, because MergeInto marks the stack dirty when it creates an object;
    // cleared first, that mark would cost another merge in the next frame.
    m_oSettingsStack.ClearDirty();
}

void qCRenderPipeline::Shutdown()
{
    // The buffers and materials of queued instances may go before the pipeline does.
    m_vImPending.Clear();
    m_vImFrame.Clear();
    m_vImFrameBoxes.Clear();
    // The layers stay allocated, for Clear or the destructor to delete; they merely stop pointing
    // at the pipeline.
    for (qIRenderLayer* layer : m_vpLayers)
        layer->SetPipeline(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Settings stack

qCRenderPipelineSettingsStack::~qCRenderPipelineSettingsStack()
{
    // Users are not owned and may live longer. With both links cut, their destructors no longer
    // call RemoveUser on a dead stack. The settings objects are the stack's own and go with it.
    for (qCRenderPipelineSettingsUser* user : m_vUsers)
    {
        user->m_pStack = nullptr;
        user->m_pRegisteredAt = nullptr;
    }
    for (qIRenderPipelineSettings* settings : m_vSettings)
        delete settings;
}

// Works out the effective settings from scratch. Users merge from low to high priority, each on
// top of the result so far, and the finished objects are then passed to the pipeline's blocs.
void qCRenderPipelineSettingsStack::Rebuild(qCRenderPipeline& pipeline)
{
    for (const qCRenderPipelineSettingsUser* user : m_vUsers)
        user->CheckNotMoved();
    for (qIRenderPipelineSettings* settings : m_vSettings)
    {
        settings->ResetToDefaults();
        // In restricted mode an existing object starts inactive and needs a participating entry to
        // switch it on, so a type that nobody contributes stays off. In normal mode it starts
        // active.
        settings->SetActive(m_uMode == 0);
    }
    for (u32 i = 0; i < m_vUsers.GetCount(); ++i)
        m_vUsers[i]->MergeInto(*this, m_uMode == 1);
    // By index: the merge may have appended objects, and they are applied too.
    for (u32 i = 0; i < m_vSettings.GetCount(); ++i)
        pipeline.ApplySettings(m_vSettings[i]);
}

void qCRenderPipelineSettingsStack::AddUser(qCRenderPipelineSettingsUser* user)
{
    if (!user)
        return;
    // Bisection: after every user of equal or lower priority.
    u32 low = 0, high = m_vUsers.GetCount();
    // With priorities 0, 5, 5, 9 and a new 5, middle 2 moves low to 3 and middle 3 moves high to
    // 3. The user goes in at 3 and merges after the older fives.
    while (low < high)
    {
        const u32 middle = (low + high) / 2;
        if (m_vUsers[middle]->m_iPriority <= user->m_iPriority)
            low = middle + 1;
        else
            high = middle;
    }
    *m_vUsers.InsertAt(low) = user;
    user->m_pStack = this;
    // The user's own address at registration. After a bytewise move the user would carry the old
    // address and no longer match itself, which CheckNotMoved looks for.
    user->m_pRegisteredAt = user;
    m_bDirty = true;
}

void qCRenderPipelineSettingsStack::SetRestricted(bool on)
{
    if (on == IsRestricted())
        return;
    m_uMode = on ? 1 : 0;
    m_bDirty = true;
}

bool qCRenderPipelineSettingsStack::HasUser(const qCRenderPipelineSettingsUser* user) const
{
    for (const qCRenderPipelineSettingsUser* registered : m_vUsers)
        if (registered == user)
            return true;
    return false;
}

void qCRenderPipelineSettingsStack::RemoveUser(qCRenderPipelineSettingsUser* user)
{
    if (!user)
        return;
    // A copied user has the stack pointer without being in the list; for it, just the stack link
    // is cut.
    if (m_vUsers.Remove(user))
        user->m_pRegisteredAt = nullptr;
    user->m_pStack = nullptr;
    m_bDirty = true;
}

qIRenderPipelineSettings* qCRenderPipelineSettingsStack::FindSettings(u32 typeId) const
{
    for (qIRenderPipelineSettings* settings : m_vSettings)
        if (settings->GetTypeId() == typeId)
            return settings;
    return nullptr;
}

// Takes ownership: the stack's destructor deletes the object.
void qCRenderPipelineSettingsStack::AppendSettings(qIRenderPipelineSettings* settings)
{
    if (settings)
        m_vSettings.Append(settings);
}

// m_pRegisteredAt is left out. The copy knows the stack, so its MarkDirty still gets there, but it
// does not count as registered and its destructor leaves the list alone.
qCRenderPipelineSettingsUser::qCRenderPipelineSettingsUser(const qCRenderPipelineSettingsUser& other)
    : m_pStack(other.m_pStack), m_pOwner(other.m_pOwner), m_fWeight(other.m_fWeight), m_iPriority(other.m_iPriority)
{
}

qCRenderPipelineSettingsUser& qCRenderPipelineSettingsUser::operator=(const qCRenderPipelineSettingsUser& other)
{
    if (this == &other)
        return *this;
    // Overwriting a registered user would leave its stack pointing at a different contributor.
    if (m_pStack && m_pRegisteredAt == this)
        m_pStack->RemoveUser(this);
    // As with the copy constructor, the stack pointer alone does not register this user; it
    // contributes once SetActive has added it.
    m_pStack = other.m_pStack;
    m_pOwner = other.m_pOwner;
    m_fWeight = other.m_fWeight;
    m_iPriority = other.m_iPriority;
    return *this;
}

qCRenderPipelineSettingsUser::~qCRenderPipelineSettingsUser()
{
    if (m_pStack && m_pRegisteredAt == this)
        m_pStack->RemoveUser(this);
}

// Works in debug builds alone. The stack holds raw pointers to users, so a container that
// relocates its elements would leave it pointing at their old place.
void qCRenderPipelineSettingsUser::CheckNotMoved() const
{
#ifndef NDEBUG
    if (m_pRegisteredAt && m_pRegisteredAt != this)
    {
        qLogError("A render settings user was moved while registered in a settings stack");
        assert(!"render settings user moved while registered");
    }
#endif
}

// All three must agree: a copy has the right m_pStack but not the address, and the stack's list
// has the last word.
bool qCRenderPipelineSettingsUser::IsRegisteredIn(const qCRenderPipelineSettingsStack& stack) const
{
    CheckNotMoved();
    return m_pStack == &stack && m_pRegisteredAt == this && stack.HasUser(this);
}

// Asking for the state the user is already in changes nothing and does not mark the stack dirty.
void qCRenderPipelineSettingsUser::SetActive(qCRenderPipeline& pipeline, bool on)
{
    qCRenderPipelineSettingsStack& stack = pipeline.GetSettingsStack();
    const bool registered = IsRegisteredIn(stack);
    if (on && !registered)
    {
        // Registered elsewhere: a user lives in one stack at a time.
        if (m_pStack && m_pRegisteredAt == this)
            m_pStack->RemoveUser(this);
        stack.AddUser(this);
    }
    else if (!on && registered)
        stack.RemoveUser(this);
}

void qCRenderPipelineSettingsUser::SetWeight(f32 weight)
{
    // An unchanged weight leaves the stack as it is, so setting it in each frame does not cause a
    // merge each time.
    if (weight == m_fWeight)
        return;
    m_fWeight = weight;
    MarkDirty();
}

void qCRenderPipelineSettingsUser::MarkDirty()
{
    CheckNotMoved();
    if (m_pStack)
        m_pStack->MarkDirty();
}

void qCRenderPipeline::SetUserActive(qCRenderPipelineSettingsUser& user, bool on, f32 weight)
{
    if (!user.m_pOwner)
        return;
    // The priority has to be in place before SetActive, as AddUser reads it to find the user's
    // slot.
    if (on)
        user.SetPriority(user.m_pOwner->GetPriority());
    user.SetActive(*this, on);
    // Comes after SetActive, so a changed weight marks the stack the user is now in; after a
    // removal the weight is merely stored.
    user.SetWeight(weight);
}

void qCRenderPipeline::ReleaseUser(qCRenderPipelineSettingsUser& user)
{
    if (!user.m_pOwner)
        return;
    if (user.IsRegisteredIn(m_oSettingsStack))
        m_oSettingsStack.RemoveUser(&user);
    // Without an owner, MergeInto and SetUserActive pass over the user until it is given a new
    // one.
    user.m_pOwner = nullptr;
    user.SetWeight(0.0f);
}

// The stack keeps pointers to these elements, so the vector must not grow or move while they are
// active.
void qCRenderPipeline::SetUsersActive(qCTVector<qCRenderPipelineSettingsUser>& users, bool on, f32 weight)
{
    for (qCRenderPipelineSettingsUser& user : users)
        SetUserActive(user, on, weight);
}

void qCRenderPipeline::ReleaseUsers(qCTVector<qCRenderPipelineSettingsUser>& users)
{
    for (qCRenderPipelineSettingsUser& user : users)
        ReleaseUser(user);
}

void qCRenderPipelineSettingsUser::MergeInto(qCRenderPipelineSettingsStack& stack, bool onlyFlagged)
{
    if (!m_pOwner)
        return;
    const qCTVector<qIRenderPipelineSettings*>& entries = m_pOwner->GetSettings(stack, onlyFlagged);
    for (qIRenderPipelineSettings* entry : entries)
    {
        if (!entry || (onlyFlagged && !entry->GetRestrictedParticipation()))
            continue;
        qIRenderPipelineSettings* effective = stack.FindSettings(entry->GetTypeId());
        if (!effective)
        {
            // The first entry of a type creates the effective object from its own class. That
            // object starts from what construction gives it, not from the entry's values, and
            // later users of the type find and share it.
            const qIMetaClass* meta = entry->GetMetaClass();
            effective = meta ? static_cast<qIRenderPipelineSettings*>(meta->CreateInstance()) : nullptr;
            // A class that cannot be built through its meta class is left out (the meta layer says why).
            if (!effective)
                continue;
            stack.AppendSettings(effective);
            stack.m_bGrown = true;
            stack.MarkDirty();
        }
        // The weight acts on the values, and just for an entry that overrides the defaults. The
        // active flag is copied outright whatever the weight, so the last contributor merged, the
        // one of highest priority, decides it.
        if (entry->GetOverrideDefaultValues())
            effective->Lerp(*entry, m_fWeight);
        effective->SetActive(entry->GetActive());
    }
}

// ---------------------------------------------------------------------------------------------
// Panorama

const qCRenderPipeline::SPanoramaFace qCRenderPipeline::kPanoramaFaces[6] = {
    {qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f)},  {qCVec3(-1.0f, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f)},
    {qCVec3(0.0f, 1.0f, 0.0f), qCVec3(-1.0f, 0.0f, 0.0f)}, {qCVec3(0.0f, -1.0f, 0.0f), qCVec3(1.0f, 0.0f, 0.0f)},
    {qCVec3(0.0f, 0.0f, 1.0f), qCVec3(0.0f, 1.0f, 0.0f)},  {qCVec3(0.0f, 0.0f, -1.0f), qCVec3(0.0f, 1.0f, 0.0f)},
};

namespace
{
// A single path component: no separator of either kind, no "..", no drive colon.
std::string ToStd(const qCTStringRef<>& text)
{
    // Null data gives an empty string, as std::string must not be built from a null pointer and a
    // length.
    return text.GetData() ? std::string(text.GetData(), text.GetLength()) : std::string();
}

// Two dots are refused anywhere, so "a..b" fails as well, and so does a lone dot. An embedded zero
// would end the name early for code that reads it as a C string.
bool IsPlainName(const std::string& value, bool allowEmpty)
{
    if (value.empty())
        return allowEmpty;
    if (value.find('\0') != std::string::npos)
        return false;
    if (value.find_first_of("/\\:") != std::string::npos || value.find("..") != std::string::npos)
        return false;
    return value != ".";
}

// Gives the first of two neighbouring pixels and the share of the second. For size 512, coordinate
// 512 gives index 510 and fraction 1, which is pixel 511, so index + 1 stays inside. size must be
// at least 2, or size - 2 wraps around.
void BilinearIndex(f32 coordinate, u32 size, u32& index, f32& fraction)
{
    if (coordinate < 0.0f)
    {
        index = 0;
        fraction = 0.0f;
    }
    else if (coordinate >= f32(size - 1))
    {
        index = size - 2;
        fraction = 1.0f;
    }
    else
    {
        index = u32(coordinate);
        fraction = coordinate - f32(index);
    }
}

void SampleFace(const qCImage& face, f32 x, f32 y, u8* out)
{
    u32 ix = 0, iy = 0;
    f32 fx = 0.0f, fy = 0.0f;
    BilinearIndex(x, face.GetWidth(), ix, fx);
    BilinearIndex(y, face.GetHeight(), iy, fy);
    const u32 width = face.GetWidth();
    // Pixels take 4 bytes and rows are packed: in a face 512 wide, pixel (2, 1) starts at byte
    // (512 + 2) * 4 = 2056. BilinearIndex stops one short of the edge, so p11 is still inside the
    // image.
    const u8* p00 = face.GetPixels() + (iy * width + ix) * 4;
    const u8* p10 = p00 + 4;
    const u8* p01 = p00 + width * 4;
    const u8* p11 = p01 + 4;
    constexpr f32 kByte = 0.003921569f;
    for (u32 c = 0; c < 4; ++c)
    {
        const f32 top = f32(p00[c]) * kByte * (1.0f - fx) + f32(p10[c]) * kByte * fx;
        const f32 bottom = f32(p01[c]) * kByte * (1.0f - fx) + f32(p11[c]) * kByte * fx;
        const f32 v = (top * (1.0f - fy) + bottom * fy) * 255.0f;
        // Clamped before the cast, since converting a float that does not fit a u8 is undefined.
        // The fraction is cut off, not rounded.
        out[c] = u8(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
    }
}
} // namespace

// Turns six cube faces into one picture twice as wide as it is high, by giving each pixel a
// direction and looking up the face it hits. The size of faces[0] is taken for all six, so they
// must be equal.
void qCRenderPipeline::BuildPanorama(const qCImage* faces, qCImage& out)
{
    const u32 w = faces[0].GetWidth();
    const u32 h = faces[0].GetHeight();
    SetSize(out, 2 * w, w);

    for (u32 r = 0; r < w; ++r)
    {
        // Row 0 has theta = pi, so b is -1 and the pixel comes from face 2, which looks along +y:
        // up is at the top. In the middle row, column w has phi = pi and e = 1, which puts face 0,
        // looking along +x, at the picture's centre.
        const f32 theta = (1.0f - f32(r) / f32(w)) * kPi;
        for (u32 c = 0; c < 2 * w; ++c)
        {
            const f32 phi = f32(c) / f32(2 * w) * 2.0f * kPi;
            f32 a = -std::sin(theta) * std::sin(phi);
            f32 b = std::cos(theta);
            f32 e = -std::sin(theta) * std::cos(phi);
            // Dividing by the largest component projects the direction onto the cube. That
            // component becomes exactly 1 or -1, which is what lets the tests below use equality,
            // and the other two give the position on the face.
            const f32 m = std::fmax(std::fabs(a), std::fmax(std::fabs(b), std::fabs(e)));
            a /= m;
            b /= m;
            e /= m;
            const f32 ua = (a + 1.0f) * 0.5f, ub = (b + 1.0f) * 0.5f, ue = (e + 1.0f) * 0.5f;
            u32 face = 0;
            f32 x = 0.0f, y = 0.0f;
            if (a == 1.0f)
                face = 4, x = (1.0f - ue) * f32(w), y = ub * f32(h);
            else if (a == -1.0f)
                face = 5, x = ue * f32(w), y = ub * f32(h);
            else if (b == 1.0f)
                face = 3, x = ua * f32(w), y = (1.0f - ue) * f32(h);
            else if (b == -1.0f)
                face = 2, x = ua * f32(w), y = ue * f32(h);
            else if (e == 1.0f)
                face = 0, x = ua * f32(w), y = ub * f32(h);
            else
                face = 1, x = (1.0f - ua) * f32(w), y = ub * f32(h);
            SampleFace(faces[face], x, y, out.GetPixels() + (r * 2 * w + c) * 4);
        }
    }
    // Halved after sampling, which smooths the result: faces 512 wide give 1024 x 512 and then 512
    // x 256.
    out.Resize(w, w / 2);
}

bool qCRenderPipeline::RenderPanoramaFace(qCCamera& camera, u32, qCImage& out)
{
    SetupCamera(&camera);
    Prepare();
    OnPrepared();
    Execute();
    // The pipeline's picture before any view-side post-processing (the HDR scene of the deferred
    // pipeline), handed back at the view's size: a pipeline drawing below the view's size (a
    // resolution factor) is read at its own size and resampled.
    const qCTexture* texture = GetOutputTexture();
    if (!texture || !qIRenderModule::HasInstance() || !m_pView || !texture->GetWidth() || !texture->GetHeight())
        return false;
    const u32 width = m_pView->m_oViewport.m_uWidth;
    const u32 height = m_pView->m_oViewport.m_uHeight;
    if (texture->GetWidth() == width && texture->GetHeight() == height)
    {
        SetSize(out, width, height);
        // Multiplying in u64 keeps the byte count from wrapping at 32 bits.
        return qIRenderModule::GetInstance()->ReadTexturePixels(*texture, out.GetPixels(), u64(width) * height * 4);
    }
    qCImage drawn;
    SetSize(drawn, texture->GetWidth(), texture->GetHeight());
    if (!qIRenderModule::GetInstance()->ReadTexturePixels(*texture, drawn.GetPixels(),
                                                          u64(drawn.GetWidth()) * drawn.GetHeight() * 4))
        return false;
    SetSize(out, width, height);
    ResizeImageBilinear(drawn, out);
    return true;
}

// Draws the view six times from one point, joins the faces and writes a PNG below the user data
// folder. Names and view size are checked before the first draw, so a refusal costs no frame. Each
// false return here comes with a logged reason.
bool qCRenderPipeline::CapturePanorama(const qSPanoramaDesc& desc, const qCTStringRef<>& folder,
                                       const qCTStringRef<>& name)
{
    const std::string folderText = ToStd(folder);
    const std::string nameText = ToStd(name);
    if (!IsPlainName(folderText, true) || !IsPlainName(nameText, false))
    {
        qLogError("Panorama capture refused: \"%s\" / \"%s\" is not a plain folder and file name", folderText.c_str(),
                  nameText.c_str());
        return false;
    }
    const u32 width = m_pView ? m_pView->m_oViewport.m_uWidth : 0;
    const u32 height = m_pView ? m_pView->m_oViewport.m_uHeight : 0;
    // BilinearIndex needs two pixels in each direction.
    if (width < 2 || height < 2)
    {
        qLogError("Panorama capture \"%s\" refused: the view is %ux%u, at least 2x2 is needed", nameText.c_str(), width,
                  height);
        return false;
    }
    qCCamera camera;
    camera.m_oClear.m_cClearColor = desc.m_cClearColor;
    camera.m_v3Eye = desc.m_vPosition;
    camera.m_fNear = desc.m_fNear;
    camera.m_fFar = desc.m_fFar;
    camera.m_fFov = desc.m_fFov;
    qCImage faces[6];
    for (u32 face = 0; face < 6; ++face)
    {
        // BuildPanorama treats a picture as one full side of the cube, so the six join without
        // seams when each spans 90 degrees both ways.
        camera.m_v3Target = desc.m_vPosition + kPanoramaFaces[face].m_vDirection;
        camera.m_v3Up = kPanoramaFaces[face].m_vUp;
        // The size is checked as well because BuildPanorama measures faces[0] alone.
        if (!RenderPanoramaFace(camera, face, faces[face]) || faces[face].GetWidth() != width ||
            faces[face].GetHeight() != height)
        {
            qLogError("Panorama capture \"%s\": face %u could not be read back", nameText.c_str(), face);
            return false;
        }
    }
    qCImage panorama;
    BuildPanorama(faces, panorama);

    qCTString<qChar> path = GetUserDataFolder();
    if (path.IsEmpty())
    {
        qLogError("Panorama capture \"%s\": no user data folder", nameText.c_str());
        return false;
    }
    // Folder a and name b end up as a\b_ALB.png below the capture folder; with an empty folder the
    // file goes straight into the capture folder.
    path.AppendCStr(kCaptureFolder);
    if (!folderText.empty())
    {
        path.AppendCStr("\\");
        path.Append(folder);
    }
    if (!CreateFolder(path, true))
    {
        qLogError("Panorama capture: cannot create the folder \"%s\"", path.CStr());
        return false;
    }
    path.AppendCStr("\\");
    path.Append(name);
    path.AppendCStr("_ALB.png");
    // The writer replaces the file whole (temporary file and rename) or leaves it alone.
    if (!SaveImage(path, panorama))
    {
        qLogError("Panorama capture: cannot write \"%s\"", path.CStr());
        return false;
    }
    return true;
}

namespace
{
// Borrowed: whoever deletes this pipeline has to call SetMainViewPipeline with null or another
// one.
qCRenderPipeline* gMainViewPipeline = nullptr;

// The warm-up draws the whole frame in one: cut into slices of a few layers it went on until
// the load began and the load waited for its last slice, while the first frame still built what
// was left (a single layer takes up to a few tenths of a second to build on a software rasteriser).
constexpr u64 kWarmUpWholeFrame = ~0ull;
// One progress record for all views. It follows one pipeline at a time, and Step starts over when
// it is handed another.
qSPipelineWarmUp gViewWarmUp;

// Behind a loading screen fading in over black the view's frame is drawn once and cleared away
// unseen: the level's first frame then builds only the programs of its own content (at 1280 x 720
// on a software rasteriser the full-screen passes' take nearly a second, longer than the fade-in,
// which the load then waits for).
void WarmUpUnseen(qCRenderView& view)
{
    if (gViewWarmUp.Step(*view.m_pPipeline, kWarmUpWholeFrame))
        qLogInfo("Render: the view's programs are built, unseen behind the loading screen");
    if (qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr)
    {
        // Wipes the warm-up picture off the view's target, so that it does not show through a
        // loading screen that is still partly transparent.
        module->SetRenderTarget(view.m_pTarget.Get());
        module->Clear(view.m_oClearColour, true, true);
    }
}

// The engine draws each window's view through the pipeline the view names. A hidden window (a
// headless run's) shows nothing: its picture is not made; nor is it while the game shows no scene
// in the view, or under a UI that covers the whole view with opaque content (the scene still
// updates, only its drawing is left out).
void RenderWindowViewPipeline(qIRenderWindow* window)
{
    qCRenderView* view = window && window->IsVisible() ? window->GetRenderView() : nullptr;
    if (!view || !view->m_pPipeline)
        return;
    using eSkip = qCRenderView::ePipelineSkip;
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    // The reasons are ranked: no scene, then covered, then loading. Loading needs a previous state
    // of Covered or Loading, so a loading screen that appears over a view being drawn does not
    // stop the drawing.
    eSkip skip = eSkip::None;
    const eSkip last = view->m_ePipelineSkip;
    if (!view->m_pPipeline->IsSceneShown())
        skip = eSkip::NoScene;
    else if (services.m_pIsWindowViewCovered && services.m_pIsWindowViewCovered(window))
        skip = eSkip::Covered;
    // A loading screen fading in over a view that was covered (the menus) fades in over black: the
    // scene behind it is about to change, and its first frame would build the shaders of a picture
    // nobody has seen. The level's own frame comes once the screen has finished.
    else if ((last == eSkip::Covered || last == eSkip::Loading) && qIEngine::HasInstance() &&
             qIEngine::GetInstance()->IsLoadingScreenShown())
        skip = eSkip::Loading;
    if (skip != last)
    {
        const bool first = last == eSkip::Unknown;
        // Carries the state to the next frame, where it is read as last, and limits each message
        // to the frame in which the state changes.
        view->m_ePipelineSkip = skip;
        if (skip == eSkip::Covered)
        {
            // A loading screen that came up over the covered view and now covers it leaves the
            // frame undrawn as it was: nothing new to tell.
            if (last != eSkip::Loading)
                qLogInfo("Render: the 3D frame is skipped while an opaque UI window covers the view");
        }
        else if (skip == eSkip::NoScene)
            qLogInfo("Render: the 3D frame is not drawn while the game shows no scene in the view");
        else if (skip == eSkip::Loading)
            qLogInfo("Render: the 3D frame stays undrawn while a loading screen comes up over the covered view");
        else
            qLogInfo(first ? "Render: the 3D frame is drawn" : "Render: the 3D frame is drawn again");
    }
    // A typical run is Covered in the menus, Loading while a level's screen fades in, then None
    // once it has gone. The warm-up fits into the first two and stops when IsDone reports this
    // pipeline finished.
    if (skip == eSkip::None)
        view->m_pPipeline->RenderFrame();
    // Also behind a loading screen over the covered view (the player's data loading at start-up):
    // the warm-up there leaves the fade-in of a level's loading screen its own length.
    else if ((skip == eSkip::Loading || (skip == eSkip::Covered && qIEngine::HasInstance() &&
                                         qIEngine::GetInstance()->IsLoadingScreenShown())) &&
             !gViewWarmUp.IsDone(*view->m_pPipeline))
        WarmUpUnseen(*view);
}

// Constructing the global object below installs the view call during static initialisation. The
// table is read, one entry replaced and the whole written back, so the other calls keep their
// values.
struct SInstallViewPipelineCall
{
    SInstallViewPipelineCall()
    {
        qSEngineServiceCalls calls = GetEngineServiceCalls();
        calls.m_pRenderWindowView = &RenderWindowViewPipeline;
        SetEngineServiceCalls(&calls);
    }
} gInstallViewPipelineCall;
} // namespace

qCRenderPipeline* GetMainViewPipeline()
{
    return gMainViewPipeline;
}

void SetMainViewPipeline(qCRenderPipeline* pipeline)
{
    gMainViewPipeline = pipeline;
}
