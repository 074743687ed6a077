// The render pipeline of one render view: it owns the view's layers, orders them once by their
// dependencies, and runs the frame: preparation (settings, layer sizing, culling of its points of
// view on the task scheduler) and execution (every active layer renders in order).
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/NodeList.h"
#include "kernel/hashing/HashId.h"
#include "maths/Vector.h"
#include "render/ImMeshInstance.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/RenderPipelineSettings.h"
#include "render/pipeline/RenderPov.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"

class qCCamera;
struct qSMaterialPass;
class qCImage;
class qIRenderModule;
class qIRenderCuller;
class qCHalfSize;
class qCMaterialRenderPass;
class qCPostFxRenderLayer;
class qIShadowManager;
class qCLightHarvester;
class qCSceneGraph;
struct qSScenePartitionSet;
struct qSRenderOccluderList;
class qCTaskScheduler;
class qCPassTimes;

// One material pass of a pass family.
struct qSRenderPassDesc
{
    u32 m_uPassId = 0;
    qCTString<> m_sName;
    // Matched against a material's mode.
    i32 m_iMode = 5;
};

// A named group of material passes ("Main", "Shadow").
struct qSRenderPassFamily
{
    qSRenderPassFamily() = default;
    qSRenderPassFamily(const qSRenderPassFamily&) = delete;
    qSRenderPassFamily& operator=(const qSRenderPassFamily&) = delete;
    ~qSRenderPassFamily();

    qSRenderPassDesc* AddPass(u32 id, const qCTStringRef<>& name, i32 mode = 5);

    qCTString<> m_sName;
    u32 m_uId = 0;
    bool m_bEnabledByDefault = true;
    qCTVector<qSRenderPassDesc*> m_vpPasses; // owned
};

// Family and pass ids are looked up in separate maps: one value is both a family and a pass id.
constexpr u32 kRenderPassFamilyMain = 0x140CD514u;
constexpr u32 kRenderPassFamilyShadow = 0x140BEF78u;
constexpr u32 kRenderPassBasicShadow = 337440938u;

struct qSPanoramaDesc
{
    qCColor m_cClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    qCVec3 m_vPosition{0.0f, 0.0f, 0.0f};
    f32 m_fNear = 0.1f;
    f32 m_fFar = 1000.0f;
    f32 m_fFov = 90.0f;
};

// A group of layers and parameters that follows the pipeline's effective settings and is
// switched on and off as a unit. Owned by value by the pipeline that uses it.
class qIRenderPipelineBloc
{
public:
    qIRenderPipelineBloc() = default;
    qIRenderPipelineBloc(const qIRenderPipelineBloc&) = default;
    qIRenderPipelineBloc& operator=(const qIRenderPipelineBloc&) = default;
    virtual ~qIRenderPipelineBloc() = default;

    // The layer whose target holds the bloc's result.
    virtual qCPostFxRenderLayer* GetOutputLayer() = 0;
    // Settings of a class the bloc does not know are ignored.
    virtual void ApplySettings(qIRenderPipelineSettings* settings);
    virtual void OnEnable() = 0;
    virtual void OnDisable() = 0;

    // OnEnable or OnDisable when the state changes.
    void SetEnabled(bool on);

    bool m_bEnabled = true;
    // Settings' Active flag switches the bloc.
    bool m_bFollowSettings = true;
};

// A named list of hash ids that the layer set-up finds by its id.
struct qSHashIdList
{
    qCTString<> m_sName;
    u32 m_uId = 0;
    qCTVector<qCHashId*> m_vpHashIds;
};

class qCRenderPipeline
{
    Q_META_CLASS(qCRenderPipeline, 0x13FBFA12u)

public:
    // Panorama faces in capture order: look direction and up vector.
    struct SPanoramaFace
    {
        qCVec3 m_vDirection;
        qCVec3 m_vUp;
    };
    static const SPanoramaFace kPanoramaFaces[6];
    // Captures are written only below this folder of the user data folder.
    static constexpr const char* kCaptureFolder = "Captures";

    // Subscribes to the render module's material loading (when a module exists).
    qCRenderPipeline();
    qCRenderPipeline(const qCRenderPipeline&) = delete;
    qCRenderPipeline& operator=(const qCRenderPipeline&) = delete;
    // Deletes the layers it owns.
    virtual ~qCRenderPipeline();

    // Appends layer (owned from now on) and attaches it; answers it.
    qIRenderLayer* AddLayer(qIRenderLayer* layer);
    // Detaches layer and takes its first entry out of the list; the caller owns it again.
    bool RemoveLayer(qIRenderLayer* layer);
    // A layer drawn over the view's finished picture (lens flares): appended here; a pipeline with
    // a final compositing of its own links it into its chain. The caller keeps it and deletes it
    // after RemoveOverlayLayer.
    virtual void AddOverlayLayer(qIRenderLayer* layer) { AddLayer(layer); }
    // Takes it out again; false when it is not one of the pipeline's.
    virtual bool RemoveOverlayLayer(qIRenderLayer* layer) { return RemoveLayer(layer); }
    const qCTVector<qIRenderLayer*>& GetLayers() const { return m_vpLayers; }
    // The first layer of that name; null when none.
    qIRenderLayer* FindLayer(const qCTStringRef<>& name) const;
    // A new post-effect layer (a 2x2 down-sampling one), owned and attached, named when name is
    // not empty.
    qCPostFxRenderLayer* AddPostFxLayer(const qCTStringRef<>& name);
    qCHalfSize* AddHalfSizeLayer(const qCTStringRef<>& name);

    // Blocs are not owned; ApplySettings hands them every effective settings object.
    void AddBloc(qIRenderPipelineBloc* bloc);
    void RemoveBloc(qIRenderPipelineBloc* bloc);
    virtual void ApplySettings(qIRenderPipelineSettings* settings);

    // Every registered settings class (not the abstract base), in registry order.
    virtual void GetSettingsClasses(qCTVector<qIMetaClass*>& list) const;

    qCRenderPipelineSettingsStack& GetSettingsStack() { return m_oSettingsStack; }
    // Users of the settings stack. A user without owner is left alone. On: the priority becomes
    // the owner's and the user is registered when it is not; off: removed when registered in this
    // stack. Then the weight is set.
    void SetUserActive(qCRenderPipelineSettingsUser& user, bool on, f32 weight);
    // Removed from this stack when registered there; owner cleared; weight 0.
    void ReleaseUser(qCRenderPipelineSettingsUser& user);
    void SetUsersActive(qCTVector<qCRenderPipelineSettingsUser>& users, bool on, f32 weight);
    void ReleaseUsers(qCTVector<qCRenderPipelineSettingsUser>& users);
    // Set: every frame start applies the stack again, dirty or not (off by default).
    void SetForceSettingsRefresh(bool force) { m_bForceSettingsRefresh = force; }
    bool IsForcingSettingsRefresh() const { return m_bForceSettingsRefresh; }
    // The start of a frame: a dirty or forced stack is applied, then it is clean.
    void BeginFrame();

    // Before deletion: layers are detached.
    virtual void Shutdown();

    // ---- Frame
    virtual void Setup(qCRenderView* view) { m_pView = view; }
    qCRenderView* GetView() const { return m_pView; }
    virtual void SetupCamera(qCCamera*) {}
    // Parameters published to shaders exist between these two calls.
    virtual void CreateGlobalParams() {}
    virtual void ReleaseGlobalParams() {}
    virtual void UpdateCameraParams(qCCamera*) {}
    // Culls the scene from camera; nothing in a pipeline without an occlusion culler.
    virtual void Cull(qCCamera*) {}
    virtual void SetRenderCamera(qCCamera*) {}
    virtual void SetCullCamera(qCCamera*) {}
    virtual void OnPrepared() {}
    // A value and an object the game forwards to the view's pipeline; nothing here.
    virtual void OnForwarded(u32 /*value*/, void* /*object*/) {}
    // Settings, extra layers dropped, layers prepared, points of view culled.
    void Prepare();
    // Deferred calls, then extra layers, then the ordered layers: Render then EndFrame each. The
    // pipeline's parameter set is the current one meanwhile (the previous one comes back after).
    void Execute();
    // The pipeline-wide shader parameters.
    virtual qCShaderParamSetEx& GetParamSet() { return m_oParams; }
    // The render module's current parameter set.
    static qCShaderParamSetEx* GetCurrentParamSet();
    static void SetCurrentParamSet(qCShaderParamSetEx* set);
    // fn(argument) runs once at the start of the next execution.
    using DeferredCall = void (*)(void* argument);
    void AddDeferredCall(DeferredCall fn, void* argument);
    // Takes the first pending call of that function and argument out; false when none is pending.
    bool RemoveDeferredCall(DeferredCall fn, void* argument);
    u32 GetDeferredCallCount() const { return m_vDeferredCalls.GetCount(); }

    // SetupCamera, Prepare, OnPrepared, Execute; outTexture then holds the output texture (one
    // counted reference, the old one released).
    void RenderCamera(qCCamera* camera, qCTexturePtr& outTexture);
    // The view's frame with the cameras already given: prepare, then execute.
    void RenderFrame();
    // A lit picture of sceneGraph framing the box (first, second corner): a camera at twice the
    // second corner looking at the first, an omni and an ambient light added for the frame and
    // removed afterwards; outTexture holds the output.
    void RenderPreview(qCTexturePtr& outTexture, const qCVec3 box[2], qCSceneGraph& sceneGraph);
    // The picture of the last execution: the last ordered layer's first colour texture, else the
    // render module's default texture.
    virtual qCTexture* GetOutputTexture() const;
    u32 GetFrameCounter() const { return m_uFrameCounter; }
    // The per-layer times gathered since the last log; null without "-passtimes".
    const qCPassTimes* GetPassTimes() const { return m_pPassTimes; }

    // The active layers in execution order: dependencies first, then the enabled layers that read
    // them; layers that are neither enabled nor read by an enabled layer stay out.
    void SortLayers();
    const qCTNodeList<qIRenderLayer>& GetOrderedLayers() const { return m_oOrderedLayers; }
    // Deletes every owned layer (last first) after dropping the extra layers and the order.
    virtual void Clear();

    // Extra layers take part in the next frame only, before the ordered layers.
    void AddExtraLayer(qIRenderLayer* layer);
    void RemoveExtraLayer(qIRenderLayer* layer);
    const qCTVector<qIRenderLayer*>& GetExtraLayers() const { return m_vpExtraLayers; }
    // Extra layers first, then the ordered list.
    const qCTVector<qIRenderLayer*>& GatherFrameLayers();

    // ---- Points of view
    void AddPov(qCRenderPov* pov);
    void RemovePov(qCRenderPov* pov);
    void SetPovMask(u64 mask);
    u64 GetPovMask() const { return m_uPovMask; }
    const qCTVector<qCRenderPov*>& GetPovs() const { return m_vpPovs; }

    // ---- Scene, lights and shadows
    // The scene's spatial data (null without a graph) goes to every shadow manager.
    virtual void SetScene(u64 scene, qCSceneGraph* sceneGraph);
    qSScenePartitionSet* GetSceneData() const { return m_pSceneData; }
    u64 GetScene() const { return m_uScene; }
    // New cullers owned by the caller: frustum cullers here.
    virtual qIRenderCuller* CreateCameraCuller();
    virtual qIRenderCuller* CreateShadowCuller();
    // Harvesters and managers are not owned. A manager is added once: it gets the scene data and
    // this pipeline; removed, it gets nulls.
    void AddLightHarvester(qCLightHarvester* harvester);
    void RemoveLightHarvester(qCLightHarvester* harvester);
    void AddShadowManager(qIShadowManager* manager);
    void RemoveShadowManager(qIShadowManager* manager);
    const qCTVector<qIShadowManager*>& GetShadowManagers() const { return m_vpShadowManagers; }
    const qCTVector<qCLightHarvester*>& GetLightHarvesters() const { return m_vpHarvesters; }
    // The occluders of the scene (its occlusion context's list), given with the scene; null: none.
    void SetOccluderList(const qSRenderOccluderList* list) { m_pOccluders = list; }
    const qSRenderOccluderList* GetOccluderList() const { return m_pOccluders; }
    // The game has nothing of its scene to show yet (its front door before the player engaged):
    // the window view leaves this pipeline's frame out and clears to its colour.
    void SetSceneShown(bool shown) { m_bSceneShown = shown; }
    bool IsSceneShown() const { return m_bSceneShown; }
    // Culling runs on this scheduler (the main one unless a test or tool picks another).
    void SetCullScheduler(qCTaskScheduler* scheduler) { m_pCullScheduler = scheduler; }

    // ---- Immediate mesh instances
    // The link an immediate renderer registers its mesh instances through: each is drawn by the
    // next frame's points of view with the scene (unlit), then let go.
    qIImPipelineLink* GetImPipelineLink() { return &m_oImLink; }
    u32 GetPendingMeshInstanceCount() const { return m_vImPending.GetCount(); }
    u32 GetFrameMeshInstanceCount() const { return m_vImFrame.GetCount(); }

    // ---- Pass families
    qSRenderPassFamily* AddPassFamily(u32 id, const qCTStringRef<>& name);
    qSRenderPassFamily* FindPassFamily(u32 id) const;
    qSRenderPassDesc* FindPassInFamilies(u32 passId) const;
    // Over the owned view layers in order: the first of their passes whose description has that id.
    qCMaterialRenderPass* FindViewLayerPass(u32 passId) const;
    const qCTVector<qSRenderPassFamily*>& GetPassFamilies() const { return m_vpPassFamilies; }
    // The material's pass table: one entry per family. The shadow family is enabled by the
    // material's shadow flag and always names "Basic Shadow"; any other family takes its default
    // and the first pass whose mode equals the material's mode (unchanged when none matches).
    void ResolveMaterialPasses(qCTVector<qSMaterialPass>& table, i32 materialMode, bool castsShadow) const;
    // The same on a loaded material: its mode is its transparency, its shadow flag pass mode A.
    void ResolveMaterialPasses(qCMaterial& material) const;

    // ---- Hash-id lists (owned; the ids of a list are owned by it)
    qSHashIdList* AddHashIdList(u32 id, const qCTStringRef<>& name);
    qSHashIdList* FindHashIdList(u32 id) const;
    const qCTVector<qSHashIdList*>& GetHashIdLists() const { return m_vpHashIdLists; }
    // Deletes the hash ids of every list and frees their storage; the lists stay, empty.
    void _DeleteHashIdList();

    // ---- Panorama
    // Six faces around desc's position, folded into a 2:1 picture and written as
    // <user data>/Captures/<folder>/<name>_ALB.png. folder (may be empty) and name are single names:
    // a separator or ".." is refused. Views below 2 x 2 are refused. False when nothing was written.
    bool CapturePanorama(const qSPanoramaDesc& desc, const qCTStringRef<>& folder, const qCTStringRef<>& name);
    // The panorama of six W x H faces (W x W/2 once resized), kept apart from the file for reuse.
    static void BuildPanorama(const qCImage* faces, qCImage& out);

protected:
    // Renders face (0..5) from camera and reads the output back into out (view size, RGBA8).
    virtual bool RenderPanoramaFace(qCCamera& camera, u32 face, qCImage& out);
    // The picture of the last execution: the last ordered layer's target.
    virtual qCRenderTarget* GetOutputTarget() const;

    struct SDeferredCall
    {
        DeferredCall m_pfnCall = nullptr;
        void* m_pArgument = nullptr;
    };
    static void OnMaterialLoaded(void* pipeline, qCMaterial* material);

    class CImLink : public qIImPipelineLink
    {
    public:
        explicit CImLink(qCRenderPipeline& pipeline) : m_rPipeline(pipeline) {}
        void AddMeshInstanceNode(const qSImMeshInstance& instance) override;

    private:
        qCRenderPipeline& m_rPipeline;
    };
    // The instances registered since the last preparation become this frame's and are offered to
    // every point of view; they stay alive until the next preparation (the passes point into them).
    void FileMeshInstances();

    CImLink m_oImLink{*this};
    qCTVector<qSImMeshInstance> m_vImPending;
    qCTVector<qSImMeshInstance> m_vImFrame;
    qCTVector<f32> m_vImFrameBoxes; // six floats per frame instance

    u64 m_uScene = 0;
    qCShaderParamSetEx m_oParams;
    const qSRenderOccluderList* m_pOccluders = nullptr;
    bool m_bSceneShown = true;
    qSScenePartitionSet* m_pSceneData = nullptr;
    qCTVector<qCLightHarvester*> m_vpHarvesters;
    qCTVector<qIShadowManager*> m_vpShadowManagers;
    qCRenderView* m_pView = nullptr;
    // The module the material handler was given to (it may not outlive the pipeline).
    qIRenderModule* m_pMaterialModule = nullptr;
    qCTVector<SDeferredCall> m_vDeferredCalls;
    qCTVector<qIRenderLayer*> m_vpExtraLayers;
    qCTNodeList<qIRenderLayer> m_oOrderedLayers;
    qCTVector<qIRenderLayer*> m_vpFrameLayers;
    qCTVector<qSRenderPassFamily*> m_vpPassFamilies;
    qCTVector<qSHashIdList*> m_vpHashIdLists;
    qCTVector<qCRenderPov*> m_vpPovs;
    qCTaskScheduler* m_pCullScheduler = nullptr;
    u64 m_uPovMask = ~u64(0);
    u32 m_uFrameCounter = 0;
    qCTVector<qIRenderLayer*> m_vpLayers;
    qCTVector<qIRenderPipelineBloc*> m_vpBlocs;
    qCRenderPipelineSettingsStack m_oSettingsStack;
    // The developers' per-layer times ("-passtimes"); null without the switch. Owned.
    qCPassTimes* m_pPassTimes = nullptr;
    bool m_bForceSettingsRefresh = false;
};

// The pipeline of the engine's main window view, which render settings objects, zones and
// components feed; null while there is none.
qCRenderPipeline* GetMainViewPipeline();
void SetMainViewPipeline(qCRenderPipeline* pipeline);
