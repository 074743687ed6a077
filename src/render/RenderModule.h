// The render modules: the one way every other part reaches the GPU. The interfaces own what does
// not depend on the graphics API (frame counters, the delayed release of GPU objects, the
// particle-buffer pool, the "shaders" archive, the current matrices, the per-frame step); the
// back end derives from them and overrides what needs the API. Resources never call the API:
// their CreateApiObject / ReleaseApiObject call the create / destroy operation of their kind here.
// Main thread only, except the frame counters, which change by atomic increments.
#pragma once

#include "app/EngineModule.h"
#include "app/Scheduler.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Singleton.h"
#include "kernel/containers/Vector.h"
#include "kernel/system/InfoFeed.h"
#include "kernel/text/String.h"
#include "maths/IntVector.h"
#include "maths/Matrix.h"
#include "meta/ClassRegistration.h"
#include "render/GpuObject.h"
#include "resources/ResourceRef.h"

#include <atomic>
#include <string_view>

class qCArchive;
class qCColor;
class qCCubeMapTexture;
class qCFont;
class qCGeometry;
class qCGpuTimer;
class qCImRenderer;
class qCMaterial;
class qCMesh;
class qCMeshBuffer;
class qCParticleTank;
class qCRenderDefaults;
class qCRenderTarget;
class qCRenderView;
class qCShader;
class qCShaderParamSet;
class qCShaderParamSetEx;
class qCShaderVariant;
class qCSkeleton;
class qCStandardShaderParams;
class qCTexture;
class qCTrailTank;
class qI3dObject;
class qIRenderLayer;
struct qS2dQuad;
struct qS2dSimpleQuad;
struct qSBlendDescription;
struct qSDrawContext;
struct qSDrawItem;
struct qSGpuInfo;
struct qSDrawSetupParams;
struct qSRenderDraw;
struct qSRenderPipelineView;
struct qSRenderState;
struct qSRenderViewData;
struct qSSkinBoneMap;
struct qSTriangleMesh;
struct qSWorldPose;
template <class T>
class qCTShaderParam;

// An occlusion query, owned by its user and lent to the module while it runs.
struct qSGpuQuery : qCTNodeListNode<qSGpuQuery>
{
    enum : u32
    {
        kIdle = 0,
        kBegun = 1,
        kEnded = 2,
        kResultReady = 3,
        kTimedOut = 4,
    };

    u32 m_uState = kIdle;
    // Samples that passed.
    u32 m_uResult = 0;
    u32 m_uMark = 0;
    // 0 when the API has none.
    u32 m_uApiQueryId = 0;
};

// What the GPU offers, as the back end reports it.
struct qSGpuInfo
{
    bool m_bAnisotropySupported = false;
    f32 m_fMaxAnisotropy = 1.0f;
    i32 m_iMaxTextureSize = 8192;
    i32 m_iMaxTextureCoords = -1;
    i32 m_iMaxCombinedTextureUnits = -1;
    i32 m_iMaxFragmentUniformComponents = -1;
    i32 m_iMaxVertexUniformComponents = -1;
    // Bytes; 0 when the driver does not tell. 64-bit: boards hold more than 4 GB.
    u64 m_uVideoMemoryTotal = 0;
    u64 m_uVideoMemoryFree = 0;
};

// Options of ApplyShaderParams.
struct qSShaderParamsOptions
{
    u32 m_uStage = 0;
    bool m_bFlag = false;
};

// A 2D clip rectangle in pixels.
struct qS2dClipRect
{
    i32 m_iX = 0;
    i32 m_iY = 0;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
};

// A 2D affine transform: x' = a x + c y + e, y' = b x + d y + f.
struct qS2dTransform
{
    f32 m_aValues[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
};

// The module-wide frame counters, process globals.
struct qSRenderFrameCounters
{
    // +1 at every BeginFrame: the key of per-frame transient GPU objects.
    std::atomic<u64> m_uFrame{0};
    // Flipped at every BeginFrame: picks one of the two quad mesh buffers.
    u32 m_uParity = 0;
    // +1 at every EndFrame: the key of released resource GPU objects.
    std::atomic<u64> m_uSubmittedFrame{0};
    std::atomic<u64> m_uCompletedFrame{0};
    // Objects queued under a key up to this are destroyed by ReleaseGpuObjects.
    u64 m_uReleaseLimit = 0;

    void Reset();
};

qSRenderFrameCounters& GetRenderFrameCounters();

// The render quality names, registered by a start-up hook ("Fastest" .. "Ultra"), and the current
// quality index (3 at start).
const qCTVector<qCTString<>>& GetRenderQualityNames();
u32 GetRenderQuality();
void SetRenderQuality(u32 quality);

class qIRenderModule : public qIEngineModule, public qCTSingleton<qIRenderModule>, public qIScheduleStep
{
    Q_META_CLASS(qIRenderModule, 0x019E94E1u)

public:
    static constexpr i32 kStepPriority = 200;

    // Publishes the module as the render-module singleton.
    qIRenderModule();
    qIRenderModule(const qIRenderModule&) = delete;
    qIRenderModule& operator=(const qIRenderModule&) = delete;
    // Releases what is still held; the singleton is cleared only when it designates this module.
    ~qIRenderModule() override;

    // Engine-module operations.
    void ReadSettings() override {}
    void Init() override {}
    // Looks up the "shaders" archive and adds the per-frame step (priority 200).
    void Start() override;
    // Forgets the archive, takes the step out and deletes the owned objects.
    void Stop() override;
    // Destroys every queued GPU object up to the release limit and every pooled particle buffer.
    void Exit() override;
    bool IsDeferred() const override { return false; }

    virtual void OnBlendStateRegistered(const qSBlendDescription& description);

    // Create answers true when the resource may be used; destroy answers true when the resource
    // no longer holds a GPU object. The interface makes nothing and answers true.
    virtual bool CreateTextureGpuObject(qCTexture& texture);
    virtual bool DestroyTextureGpuObject(qCTexture& texture);
    virtual bool CreateCubeMapGpuObject(qCCubeMapTexture& cubeMap);
    virtual bool DestroyCubeMapGpuObject(qCCubeMapTexture& cubeMap);
    // A new, empty API buffer.
    virtual qIParticleTankApiBuffer* CreateParticleTankApiBuffer() = 0;
    virtual bool CreateParticleTankGpuObject(qCParticleTank& tank);
    virtual bool DestroyParticleTankGpuObject(qCParticleTank& tank);
    virtual bool CreateTrailTankGpuObject(qCTrailTank& tank);
    virtual bool DestroyTrailTankGpuObject(qCTrailTank& tank);
    virtual bool CreateMeshBufferGpuObject(qCMeshBuffer& meshBuffer);
    virtual bool DestroyMeshBufferGpuObject(qCMeshBuffer& meshBuffer);
    virtual bool CreateMaterialGpuObject(qCMaterial& material);
    virtual bool DestroyMaterialGpuObject(qCMaterial& material);
    virtual bool CreateRenderTargetGpuObject(qCRenderTarget& target);
    virtual bool DestroyRenderTargetGpuObject(qCRenderTarget& target);
    // Called after a shadow map was drawn; false is a fault of the back end.
    virtual bool ResolveRenderTarget(qCRenderTarget* target);
    virtual bool CreateShaderGpuObject(qCShader& shader);
    virtual bool DestroyShaderGpuObject(qCShader& shader);
    virtual bool CreateShaderVariantGpuObject(qCShaderVariant& variant);
    virtual bool DestroyShaderVariantGpuObject(qCShaderVariant& variant);
    virtual bool CreateMeshGpuObject(qCMesh& mesh);
    virtual bool DestroyMeshGpuObject(qCMesh& mesh);
    virtual bool CreateGeometryGpuObject(qCGeometry& geometry);
    virtual bool DestroyGeometryGpuObject(qCGeometry& geometry);

    // A new view drawing into target; DestroyRenderView releases its pipeline and target and
    // deletes it.
    virtual qCRenderView* CreateRenderView(const qCTResourcePtr<qCRenderTarget>& target) = 0;
    virtual void DestroyRenderView(qCRenderView* view) = 0;

    // Frame counter +1, parity flipped; answers the new parity.
    virtual u32 BeginFrame();
    // Submitted-frame and completed-frame counters +1.
    virtual void EndFrame();
    virtual void BeginRenderPipeline(qCRenderView* view);
    virtual void EndRenderPipeline(qCRenderView* view);
    // Binds target (null: the back buffer) and prepares 2D drawing of size pixels.
    virtual void Begin2d(const qCUInt2& size, qCRenderTarget* target);
    virtual void End2d();

    virtual void BeginOcclusionQuery(qSGpuQuery& query, bool listed);
    virtual void EndOcclusionQuery(qSGpuQuery& query);
    virtual bool IsOcclusionQueryReady(qSGpuQuery& query);
    // Leaves the query with its result (state 3) or timed out (state 4).
    virtual void WaitOcclusionQuery(qSGpuQuery& query);
    virtual void ReleaseOcclusionQuery(qSGpuQuery& query);
    virtual void BeginGpuTimer(qCGpuTimer& timer);
    virtual void EndGpuTimer(qCGpuTimer& timer);
    virtual void ResolveGpuTimer(qCGpuTimer& timer);
    // Frees the timer's queries, measured or not (a timer being destroyed).
    virtual void ReleaseGpuTimer(qCGpuTimer& timer);
    virtual void ClearOcclusionQueryMarks();
    virtual void ReissueOcclusionQueries();

    virtual void Flush();
    // Waits until the GPU has carried out every command given so far (developer timings).
    virtual void Finish() {}
    // Hook after a layer finished writing a depth texture (a view layer asking for it, a shadow
    // map); nothing needs doing here.
    virtual bool FinishDepth(qCTexture* /*depth*/) { return true; }
    // The parameter set of the pipeline being executed: draws apply it after their material's.
    // Process-wide; null outside an execution.
    static qCShaderParamSetEx* GetCurrentParamSet() { return s_pCurrentParamSet; }
    static void SetCurrentParamSet(qCShaderParamSetEx* set) { s_pCurrentParamSet = set; }
    // Depth is cleared to 1.0.
    virtual void Clear(const qCColor& colour, bool clearColour, bool clearDepth);
    virtual void Draw(qSDrawItem& item);
    // Whether the bound program reads per-instance placements, so that one call draws every copy
    // of an instanced draw; the interface binds no program.
    virtual bool ReadsInstanceAttributes() const { return false; }
    virtual void DrawTexturedQuad(const qCTResourcePtr<qCTexture>& texture, const qS2dSimpleQuad& quad,
                                  qCMaterial* material);
    virtual void DrawTriangleMeshImmediate(qSTriangleMesh& mesh, f32 alpha, const qSSkinBoneMap* boneMap,
                                           const qCSkeleton* skeleton, const qSWorldPose* pose, const qCColor* colour);
    virtual void SetDepthBias(f32 factor, f32 units);
    // Null: the back buffer.
    virtual void SetRenderTarget(qCRenderTarget* target);
    virtual void ApplyMaterialPass(qCMaterial& material, qSDrawContext& context);
    virtual void ResetRasterState();
    virtual void BindShaderProgram(qCShaderVariant& variant);
    virtual void UnbindShaderProgram();
    virtual void ApplyShaderParams(qCShaderVariant& program, qCShaderParamSet& set, const qSShaderParamsOptions& options);
    virtual void ApplyTransformParams(qCMaterial& material, qI3dObject& object, qSRenderPipelineView& view,
                                      qSDrawContext& context);
    virtual void EndMaterialPass(qCMaterial& material, qSDrawContext& context);
    virtual void ApplyRenderState(qSRenderState& state);
    virtual void SetViewMatrix(const qCMatrix4& matrix);
    virtual void SetProjectionMatrix(const qCMatrix4& matrix);
    virtual void ReadDepthAt(qCRenderTarget* target, const qCUInt2& pixel, f32& depth);
    // ReadDepthAt turned into a distance between near and far.
    virtual f32 ReadLinearDepthAt(qCRenderTarget* target, const qCUInt2& pixel, f32 nearPlane, f32 farPlane);
    virtual void BeginTargetPass(qIRenderLayer& layer, const qCUInt2& size);
    virtual void BeginViewTargetPass(qIRenderLayer& layer, qCRenderView& view);
    virtual void EndTargetPass(qIRenderLayer& layer, qCRenderView& view);
    // out = name + ".px.ot".
    virtual void MakeShaderFileName(const qCTString<>& name, qCTString<>& out);
    // Empty in the interface; a back end names its shader flavour.
    virtual std::string_view GetShaderApiSuffix() const;
    virtual qCImRenderer* CreateImRenderer() = 0;
    virtual void ReadRenderTargetPixels(qCRenderTarget* target, u8* rgba) = 0;
    // Copies texture's RGBA8 pixels (rows in read-back order) into rgba; false when the texture has
    // no GPU picture or does not fit in bytes. The interface has none.
    virtual bool ReadTexturePixels(const qCTexture& texture, u8* rgba, u64 bytes);
    // A new RGB8 image of the back buffer, top row first; the caller frees it with delete[].
    virtual void CaptureBackBuffer(u8*& rgb, qCUInt2& size) = 0;
    virtual void DrawFullScreenQuad();
    virtual bool CompileShaderSource(const qCTString<>& source, const qCTString<>& defines, qCTString<>& errors);
    virtual void GetGpuInfo(qSGpuInfo& info);
    virtual void CreateFullScreenQuad();

    // The render pipeline's names for the operations above.
    // BindTarget (the layer's target) comes first; this sets the viewport to that target's size
    // (left as it is when the layer has none).
    void BeginLayer(qIRenderLayer& layer, qCRenderView& view);
    void EndLayer(qIRenderLayer& layer, qCRenderView& view) { EndTargetPass(layer, view); }
    void BindTarget(qCRenderTarget* target) { SetRenderTarget(target); }
    void OnBlendStateAdded(const qSBlendDescription& description) { OnBlendStateRegistered(description); }
    qIParticleTankApiBuffer* AcquireParticleBuffer(u64 particleCount) { return AcquireParticleTankApiBuffer(particleCount); }
    void BeginQuery(qSGpuQuery& query, bool tracked) { BeginOcclusionQuery(query, tracked); }
    void EndQuery(qSGpuQuery& query) { EndOcclusionQuery(query); }
    // Waits for the result: state 3 with the sample count, or 4 when the wait limit passed.
    void FetchQueryResult(qSGpuQuery& query) { WaitOcclusionQuery(query); }
    void ReleaseQuery(qSGpuQuery& query) { ReleaseOcclusionQuery(query); }
    void BindProgram(qCShaderVariant& variant) { BindShaderProgram(variant); }
    // One program is bound at a time: the variant only names it.
    void UnbindProgram(qCShaderVariant& /*variant*/) { UnbindShaderProgram(); }
    void ApplyParamSet(qCShaderVariant& program, qCShaderParamSet& set, u32 stageHint = 0)
    {
        ApplyShaderParams(program, set, qSShaderParamsOptions{stageHint, true});
    }
    void BindMaterial(qCMaterial& material, qSDrawContext& context) { ApplyMaterialPass(material, context); }
    // Ends the material and leaves filled polygons and back-face culling behind it.
    void UnbindMaterial(qCMaterial& material, qSDrawContext& context)
    {
        EndMaterialPass(material, context);
        ResetRasterState();
    }
    // The per-draw parameters of a material draw on draw's variant: "world", "viewProj",
    // "modelViewProj" and "normalWorld" from draw's world matrix (identity when it has none) and
    // view's matrices; the view position and, for a fogged variant, the view's fog; with view's
    // scene switch on, the forward lights the selection gave the draw. state is not read.
    virtual void SetupDraw(qCMaterial& material, const qSRenderDraw& draw, const qSRenderViewData& view,
                           qSRenderState* state);
    virtual void EndDraw(const qCGeometry* /*geometry*/, const qSRenderDraw& /*draw*/, qSRenderState* /*state*/) {}

    // The per-frame step: the time parameter takes the frame's total time.
    void Execute(const qSTime& time) override;

    // Queues object under the frame counter (per-draw transient objects).
    void QueueTransientGpuObject(qIResourceGpuObject* object);
    // Takes the transient GPU object a draw produced out of item and queues it.
    void QueueDrawnGpuObject(qSDrawItem& item);
    // Queues object under the submitted-frame counter (released resource objects).
    void QueueReleasedGpuObject(qIResourceGpuObject* object);
    // Destroys every queued object whose key is at most the release limit.
    void ReleaseGpuObjects();
    void SetReleaseLimit(u64 limit);
    // The engine's call after each buffer swap: limit = completed frames, then the release.
    void ReleaseSwappedGpuObjects();

    // The smallest pooled buffer of at least capacity particles, else the largest; a new one
    // when the pool is empty.
    qIParticleTankApiBuffer* AcquireParticleTankApiBuffer(u64 capacity);
    // Back into the pool, after the pooled buffers of equal or smaller capacity.
    void ReleaseParticleTankApiBuffer(qIParticleTankApiBuffer* buffer);
    u32 GetPooledParticleTankApiBufferCount() const { return m_lParticleBuffers.GetCount(); }

    // Objects deleted (through their virtual destructor) when the module stops.
    template <class T>
    T* AddOwnedObject(u32 key, T* object);
    // Deletes the owned objects in the order added (one added meanwhile goes too); the list ends
    // empty. The module's stop and its destructor call it.
    void DestroyOwnedObjects();
    u32 GetOwnedObjectCount() const { return m_vOwnedObjects.GetCount(); }
    qCTVector<qCRenderView*>& GetViews() { return m_vViews; }

    // The window views' least pipeline. BeginViewFrame binds the view's target and clears it (its
    // clear colour, and depth); EndViewFrame then runs the draw steps over it (2D overlay, debug
    // drawing), lowest order first, equal orders in the order added.
    using qTViewDrawStep = void (*)(void* user, qCRenderView& view);
    void AddViewDrawStep(i32 order, qTViewDrawStep draw, void* user);
    void RemoveViewDrawStep(qTViewDrawStep draw, void* user);
    u32 GetViewDrawStepCount() const { return m_vViewDrawSteps.GetCount(); }
    // Steps every render module takes while it is started: the layers above register theirs from
    // their start hooks, before any module exists. A module already started takes them at once.
    static void AddStandingViewDrawStep(i32 order, qTViewDrawStep draw, void* user);
    static void RemoveStandingViewDrawStep(qTViewDrawStep draw, void* user);
    void BeginViewFrame(qCRenderView& view);
    void EndViewFrame(qCRenderView& view);

    qCResourceGpuObjectStorage& GetGpuObjectStorage() { return m_oGpuObjects; }
    qCArchive* GetShadersArchive() const { return m_pShadersArchive; }
    const qCMatrix4& GetViewMatrix() const { return m_mView; }
    const qCMatrix4& GetProjectionMatrix() const { return m_mProjection; }
    u32 GetStateGeneration() const { return m_uStateGeneration; }
    void SetStateGeneration(u32 generation) { m_uStateGeneration = generation; }
    qSGpuQuery* GetCurrentOcclusionQuery() const { return m_pCurrentQuery; }
    bool IsStarted() const { return m_bStarted; }
    // The per-frame step is in the main scheduler.
    bool IsStepLinked() const { return qIScheduleStep::IsLinked(); }

    // The default resources (render/RenderDefaults.h) and the global "time" parameter: made first
    // by Start, released by Stop.
    void CreateDefaultResources();
    void ReleaseDefaultResources();
    void ReleaseDefaultsBeforeOwnedObjects();
    const qCRenderDefaults* GetDefaults() const { return m_pDefaults; }
    // font, or the system font when font is empty.
    const qCTResourcePtr<qCFont>& GetSystemFont(const qCTResourcePtr<qCFont>& font) const;
    // Empty before the defaults are made.
    const qCTResourcePtr<qCTexture>& GetWhiteTexture() const;
    // texture when it is loaded and on the GPU, otherwise the white texture.
    const qCTResourcePtr<qCTexture>& GetUsableTexture(const qCTResourcePtr<qCTexture>& texture) const;

    // The global "time" parameter the frame step feeds (null until the defaults make it).
    void SetTimeParam(qCTShaderParam<f32>* param) { m_pTimeParam = param; }
    qCTShaderParam<f32>* GetTimeParam() const { return m_pTimeParam; }

    // A material just read from its file is handed to every listener in order.
    using MaterialLoadCallback = void (*)(void* object, qCMaterial* material);
    void AddMaterialLoadListener(void* object, MaterialLoadCallback callback);
    void RemoveMaterialLoadListener(void* object, MaterialLoadCallback callback);
    void NotifyMaterialLoaded(qCMaterial* material);

    // Info feed of the module: its name; the back end adds its figures.
    class qCInfoFeed : public qIInfoFeed
    {
    public:
        explicit qCInfoFeed(qIRenderModule& module) : m_rModule(module) {}
        const qCTString<qChar>& GetName() const override;
        void Feed(qIInfoFeedParam& param) override { m_rModule.FeedInfo(param); }

    private:
        qIRenderModule& m_rModule;
        mutable qCTString<qChar> m_sName;
    };
    qCInfoFeed& GetInfoFeed() { return m_oInfoFeed; }
    virtual void FeedInfo(qIInfoFeedParam& param);

    qCTString<> m_sRendererName;
    qCTString<> m_sVendorName;
    qCTString<> m_sApiVersion;

protected:
    struct qSOwnedObject
    {
        struct qIHolder
        {
            virtual ~qIHolder() = default;
        };
        u32 m_uKey = 0;
        qIHolder* m_pHolder = nullptr;
    };
    template <class T>
    struct qSTOwnedHolder : qSOwnedObject::qIHolder
    {
        explicit qSTOwnedHolder(T* object) : m_pObject(object) {}
        ~qSTOwnedHolder() override { delete m_pObject; }
        T* m_pObject;
    };

    struct qSMaterialLoadListener
    {
        void* m_pObject = nullptr;
        MaterialLoadCallback m_pCallback = nullptr;
    };

    void DestroyPooledParticleTankApiBuffers();

    u32 m_uStateGeneration = 0;
    qCTVector<qCRenderView*> m_vViews;
    struct qSViewDrawStep
    {
        i32 m_iOrder = 0;
        qTViewDrawStep m_pDraw = nullptr;
        void* m_pUser = nullptr;
    };
    qCTVector<qSViewDrawStep> m_vViewDrawSteps;
    qCTVector<qSOwnedObject> m_vOwnedObjects;
    qCMatrix4 m_mView;
    qCMatrix4 m_mProjection;
    qCTNodeList<qIParticleTankApiBuffer, 1> m_lParticleBuffers;
    qSGpuQuery* m_pCurrentQuery = nullptr;
    static inline qCShaderParamSetEx* s_pCurrentParamSet = nullptr;
    qCArchive* m_pShadersArchive = nullptr;
    qCTVector<qSMaterialLoadListener> m_vMaterialLoadListeners;
    qCResourceGpuObjectStorage m_oGpuObjects;
    qCTShaderParam<f32>* m_pTimeParam = nullptr;
    qCRenderDefaults* m_pDefaults = nullptr;
    // SetupDraw's parameter sets, made on its first call.
    qSDrawSetupParams* m_pDrawSetup = nullptr;
    void ReleaseDrawSetup();
    qCInfoFeed m_oInfoFeed{*this};
    bool m_bStarted = false;
};

template <class T>
T* qIRenderModule::AddOwnedObject(u32 key, T* object)
{
    qSOwnedObject owned;
    owned.m_uKey = key;
    owned.m_pHolder = new qSTOwnedHolder<T>(object);
    m_vOwnedObjects.Append(owned);
    return object;
}

// The 3D render module; the standard per-object parameters and their sets come with the default
// resources.
class qI3dRenderModule : public qIRenderModule
{
    Q_META_CLASS(qI3dRenderModule, 27170018u)

public:
    qI3dRenderModule() = default;
    ~qI3dRenderModule() override;

    // The base Start, then the standard per-object parameters.
    void Start() override;
    void Stop() override;

    // Null before Start.
    qCStandardShaderParams* GetStandardParams() const { return m_pStandardParams; }

private:
    qCStandardShaderParams* m_pStandardParams = nullptr;
};

// The 2D render module: textured quads, lines, polygons, clipping and a 2D transform.
class qI2dRenderModule : public qIEngineModule, public qCTSingleton<qI2dRenderModule>
{
    Q_META_CLASS(qI2dRenderModule, 0x019FD28Fu)

public:
    qI2dRenderModule() = default;
    ~qI2dRenderModule() override = default;

    const char* GetName() const override { return "2dRenderModule"; }
    bool IsDeferred() const override { return false; }

    virtual void DrawQuads(const qCTResourcePtr<qCTexture>& texture, const qS2dQuad* quads, u32 count, bool alphaBlend);
    virtual void DrawLine(const qCVec2& from, const qCVec2& to, f32 width, const qCColor& colour);
    virtual void EnableClipping(const qCUInt2& targetSize, const qS2dClipRect& rectangle);
    virtual void DisableClipping();
    virtual void SetMatrix(const qS2dTransform& transform);
    // Filled.
    virtual void DrawPolygon(const qCVec2* points, u32 count, f32 width, const qCColor& colour);
    // A quad in pixels of the 2D target drawn with a material's shader (the 3D module's
    // DrawTexturedQuad, which takes clip-space corners); nothing without a module that draws.
    virtual void DrawMaterialQuad(const qCTResourcePtr<qCTexture>& texture, const qS2dSimpleQuad& quad,
                                  qCMaterial* material);
};
