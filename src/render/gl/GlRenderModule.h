// The OpenGL back end of the 3D render module: the context checks, the program binary cache,
// textures, render targets, clearing, 2D set-up, matrices, occlusion queries and read-back.
// One exists, made by the engine; it is deferred, since it needs the first window's context.
#pragma once

#include "render/RenderModule.h"
#include "render/RenderState.h"
#include "render/RenderView.h"
#include "render/gl/GlContextCaps.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlMeshBuffer.h"
#include "render/gl/GlslBinaryCache.h"

class qCGlslShaderInfo;
class qIRenderWindow;
struct qSGlContextState;
struct qSRenderItem;

// The view of the OpenGL back end: what the window binds into it once it has one.
class qCGlRenderView : public qCRenderView
{
    Q_META_CLASS(qCGlRenderView, 342289680u)

public:
    qSGlContextState* m_pContextState = nullptr;
    void* m_pDeviceContext = nullptr;
    void* m_pContext = nullptr;
};

// What every OpenGL variant shares.
class qIGlRenderModule : public qI3dRenderModule
{
    Q_META_CLASS(qIGlRenderModule, 0x019EBC50u)

public:
    static constexpr u32 kDefaultQueryMaxWaitMicroSec = 10000;

    const char* GetName() const override { return "GL render module"; }
    bool IsDeferred() const override { return true; }
    // "QueryMaxWaitMicroSec" and "EnableGpuTiming" of section "Render".
    void ReadSettings() override;
    // Destroys every queued GPU object.
    void Exit() override;

    // Once, with the first window's context current; false for a context older than 3.0. Makes the
    // shared context's state record current.
    bool InitContextCaps();
    ~qIGlRenderModule() override;

    bool CreateTextureGpuObject(qCTexture& texture) override { return CreateTexture(texture); }
    bool DestroyTextureGpuObject(qCTexture& texture) override { return ReleaseTexture(texture); }
    bool CreateCubeMapGpuObject(qCCubeMapTexture& cubeMap) override { return CreateCubeMapTexture(cubeMap); }
    bool DestroyCubeMapGpuObject(qCCubeMapTexture& cubeMap) override { return ReleaseCubeMapTexture(cubeMap); }
    bool CreateTexture(qCTexture& texture);
    // The GL texture goes to the deferred release list. Always true.
    bool ReleaseTexture(qCTexture& texture);
    // Six RGBA8 faces; a face without pixels or of another format fails; an absent one is skipped.
    bool CreateCubeMapTexture(qCCubeMapTexture& cubeMap);
    bool ReleaseCubeMapTexture(qCCubeMapTexture& cubeMap);
    bool CreateRenderTargetGpuObject(qCRenderTarget& target) override { return CreateRenderTarget(target); }
    bool DestroyRenderTargetGpuObject(qCRenderTarget& target) override { return ReleaseRenderTarget(target); }
    // The target's framebuffer with its colour textures and (when it has one) its depth texture
    // attached; nothing for a back buffer or a target without textures. Always true.
    bool CreateRenderTarget(qCRenderTarget& target);
    // The framebuffer deleted and forgotten. Always true.
    bool ReleaseRenderTarget(qCRenderTarget& target);
    // A target with a framebuffer re-attaches the textures that changed since it was last bound
    // (new colour or depth textures after a resize); the binding is left as it was. Always true.
    bool UpdateRenderTarget(qCRenderTarget& target);
    qIParticleTankApiBuffer* CreateParticleTankApiBuffer() override;
    // The GL buffers of the mesh buffer's first mesh (UploadMeshBuffer); an empty mesh releases
    // them. Only the dirty channels go again while the counts stay those of the last upload.
    bool CreateMeshBufferGpuObject(qCMeshBuffer& meshBuffer) override { return UploadMeshBuffer(meshBuffer); }
    bool DestroyMeshBufferGpuObject(qCMeshBuffer& meshBuffer) override { return ReleaseMeshBuffer(meshBuffer); }
    // False for a skinned mesh without its "skinning" layer (the GL buffers then go).
    bool UploadMeshBuffer(qCMeshBuffer& meshBuffer);
    // The GL buffers join the deferred release; true.
    bool ReleaseMeshBuffer(qCMeshBuffer& meshBuffer);
    // Fixed-function triangles with the vertex colours (alpha scaled) or colour; skinned on the CPU
    // when a bone map, skeleton and pose are all given and every mapped bone is in them.
    void DrawTriangleMeshImmediate(qSTriangleMesh& mesh, f32 alpha, const qSSkinBoneMap* boneMap, const qCSkeleton* skeleton,
                                   const qSWorldPose* pose, const qCColor* colour) override;
    qCRenderView* CreateRenderView(const qCTResourcePtr<qCRenderTarget>& target) override;
    void DestroyRenderView(qCRenderView* view) override;
    // An OpenGL immediate renderer; the caller owns it.
    qCImRenderer* CreateImRenderer() override;

    void Begin2d(const qCUInt2& size, qCRenderTarget* target) override;
    void End2d() override;
    void BeginOcclusionQuery(qSGpuQuery& query, bool listed) override;
    void EndOcclusionQuery(qSGpuQuery& query) override;
    bool IsOcclusionQueryReady(qSGpuQuery& query) override;
    // Gives up after the longest wait of the settings (state 4).
    void WaitOcclusionQuery(qSGpuQuery& query) override { WaitOcclusionQueryResult(query); }
    void WaitOcclusionQueryResult(qSGpuQuery& query);
    void ReleaseOcclusionQuery(qSGpuQuery& query) override { RemoveOcclusionQuery(query); }
    // Idle, unlisted, its query object deleted.
    void RemoveOcclusionQuery(qSGpuQuery& query);
    // The GL query being recorded; 0 when none.
    u32 GetCurrentQueryId() const { return m_uCurrentQueryId; }
    // Timestamp queries; nothing while GPU timing is off. Resolving waits for the end query at
    // most the longest query wait of the settings, then reads 0.
    void BeginGpuTimer(qCGpuTimer& timer) override;
    void EndGpuTimer(qCGpuTimer& timer) override;
    void ResolveGpuTimer(qCGpuTimer& timer) override;
    void ReleaseGpuTimer(qCGpuTimer& timer) override;
    void SetGpuTimingEnabled(bool enabled) { m_bGpuTimingEnabled = enabled; }
    void Flush() override { FlushCommands(); }
    void Finish() override;
    void FlushCommands();
    void Clear(const qCColor& colour, bool clearColour, bool clearDepth) override
    {
        ClearTarget(colour, clearColour, clearDepth);
    }
    // Depth writes on in every case; the colour goes to the bound target's attached textures.
    void ClearTarget(const qCColor& colour, bool clearColour, bool clearDepth);
    void SetDepthBias(f32 factor, f32 units) override { ApplyPolygonOffset(factor, units); }
    // Filled and line polygons offset when factor or units is not 0, else not at all.
    void ApplyPolygonOffset(f32 factor, f32 units);
    // Null: the main window's back buffer.
    void SetRenderTarget(qCRenderTarget* target) override { BindRenderTarget(target); }
    // Binds the framebuffer, re-attaches the textures that changed since the last bind, sets the
    // viewport to the target's size and switches the scissor test off.
    void BindRenderTarget(qCRenderTarget* target);
    // The viewport at size, then the view's target bound, which sets the viewport to its own size.
    void BindWindowTarget(qCRenderView& view, const qCUInt2& size);
    // The same at the window's client size.
    void BindTargetWithViewport(qCRenderView& view, const qIRenderWindow& window);
    void ResetRasterState() override;
    // The layer's target (null: the back buffer) bound, the viewport set to size.
    void BeginTargetPass(qIRenderLayer& layer, const qCUInt2& size) override;
    // The same at the size of the view's target.
    void BeginViewTargetPass(qIRenderLayer& layer, qCRenderView& view) override;
    // Depth test and writes, scissor, the bound target's draw buffers, polygon offset and the
    // blending of the four colour slots, all through the current window's state record.
    void SetBlendDepthState(const qSRenderState& state);
    void ApplyRenderState(qSRenderState& state) override { SetBlendDepthState(state); }
    void SetRasterState(const qSRasterState& raster);
    // The material pass: the material's parameters (when it has any) and the global sets reach
    // the variant, then the material's fill mode, binary discard and culling.
    void SetRasterState(qCMaterial& material, qCShaderVariant* variant);
    void ApplyMaterialPass(qCMaterial& material, qSDrawContext& context) override;
    void SetViewMatrix(const qCMatrix4& matrix) override;
    void SetProjectionMatrix(const qCMatrix4& matrix) override;
    void ReadDepthAt(qCRenderTarget* target, const qCUInt2& pixel, f32& depth) override;
    void ReadRenderTargetPixels(qCRenderTarget* target, u8* rgba) override;
    bool ReadTexturePixels(const qCTexture& texture, u8* rgba, u64 bytes) override;
    void CaptureBackBuffer(u8*& rgb, qCUInt2& size) override { ReadBackBuffer(rgb, size); }
    void ReadBackBuffer(u8*& rgb, qCUInt2& size);
    std::string_view GetShaderApiSuffix() const override { return GetShaderVariantSuffix(); }
    static std::string_view GetShaderVariantSuffix() { return ".gl"; }
    void MakeShaderFileName(const qCTString<>& name, qCTString<>& out) override { out = GetShaderFileName(name); }
    // name + ".px.ot"
    static qCTString<> GetShaderFileName(const qCTStringRef<>& name);

    // Video memory in kilobytes from the first memory extension the context offers; false (both
    // 0) when it offers none.
    bool GetGpuMemoryKb(u32& outTotal, u32& outFree) const;
    // The limits of the context checks and the video memory in bytes.
    void GetGpuInfo(qSGpuInfo& info) override { GetCapabilities(info); }
    void GetCapabilities(qSGpuInfo& info);
    // Memory figures, the context's strings and extensions, its limits.
    void FeedInfo(qIInfoFeedParam& param) override;
    // The mark of every listed query is cleared.
    void ClearOcclusionQueryMarks() override { ClearQueryMarks(); }
    void ClearQueryMarks();
    // Every listed query is begun again (without listing it twice) and ended at once.
    void ReissueOcclusionQueries() override { ReissuePendingQueries(); }
    void ReissuePendingQueries();
    // Queries begun listed whose result has not been read, the latest first.
    const qCTNodeList<qSGpuQuery>& GetPendingOcclusionQueries() const { return m_lPendingQueries; }

    qCRenderTarget* GetCurrentTarget() const { return m_pCurrentTarget; }
    u32 GetQueryMaxWaitMicroSec() const { return m_uQueryMaxWaitMicroSec; }
    void SetQueryMaxWaitMicroSec(u32 wait) { m_uQueryMaxWaitMicroSec = wait; }
    bool IsGpuTimingEnabled() const { return m_bGpuTimingEnabled; }
    // Framebuffer attachments made since the module began (binding the same target twice makes none).
    u32 GetAttachmentChanges() const { return m_uAttachmentChanges; }

protected:
    void BindTargetAttachments(qCRenderTarget& target);
    void SetTargetDrawBuffers(const qCRenderTarget& target);

    u32 m_uQueryMaxWaitMicroSec = kDefaultQueryMaxWaitMicroSec;
    bool m_bGpuTimingEnabled = false;
    qCRenderTarget* m_pCurrentTarget = nullptr;
    u32 m_uAttachmentChanges = 0;
    u32 m_uCurrentQueryId = 0;
    // The windows share one context, so one record follows its state.
    qSGlContextState m_oContextState;
    qCTNodeList<qSGpuQuery> m_lPendingQueries;
};

// The GLSL module: programs and their binary cache.
class qCGlslRenderModule : public qIGlRenderModule
{
    Q_META_CLASS(qCGlslRenderModule, 0x019DAAE6u)

public:
    static constexpr u32 kUniformUnitMapSize = 2048;

    qCGlslRenderModule();

    // The per-instance buffers live from Start to Stop.
    void Start() override;
    void Stop() override;
    void Exit() override;

    // A mesh buffer, else a particle buffer, with the bound program.
    void DrawRenderItem(const qSRenderItem& item);
    // The item's mesh buffer with the bound program.
    void Draw(qSDrawItem& item) override;
    // The bound program has a location for the per-instance "world" attribute.
    bool ReadsInstanceAttributes() const override;
    // Without a bound program or GL indices the CPU mesh goes through the fixed-function path.
    void DrawMeshBuffer(const qSRenderItem& item);
    void DrawParticleBuffer(const qSRenderItem& item);
    u32 GetInstanceBufferName(u32 index) const;

    // Chooses the binary cache folder (unless "UseLocalBinaryCache" is 0).
    void Init() override;
    const qCGlslBinaryCache& GetBinaryCache() const { return m_oBinaryCache; }

    // The variant's program: from the binary cache, else from its GLSL files (cooked variant
    // files, cooked shader files or the sources beside the shader); its uniforms become the
    // variant's parameters. False, reported once, when nothing builds.
    bool CreateShaderVariantGpuObject(qCShaderVariant& variant) override { return CreateShaderProgram(variant); }
    bool DestroyShaderVariantGpuObject(qCShaderVariant& variant) override { return ReleaseShaderProgram(variant); }
    bool CreateShaderProgram(qCShaderVariant& variant);
    // The program info goes to the deferred release list (unbound first when current). Always true.
    bool ReleaseShaderProgram(qCShaderVariant& variant);
    void BindShaderProgram(qCShaderVariant& variant) override;
    void UnbindShaderProgram() override;
    void ApplyShaderParams(qCShaderVariant& variant, qCShaderParamSet& set, const qSShaderParamsOptions& options) override;
    bool CompileShaderSource(const qCTString<>& source, const qCTString<>& defines, qCTString<>& errors) override;
    // Compiles one file alone (a vertex or a fragment shader) with the defines as its prolog:
    // whether it compiles. Nothing is left behind in the context.
    bool CheckShaderSource(const qCTStringRef<>& path, const qCTVector<qCTString<qChar>>& defines, bool isVertex);

    // The variant's file in the binary cache (empty when the cache is off or the variant has no
    // shader).
    void GetCacheFilePath(const qCShaderVariant& variant, qCTString<qChar>& out) const;
    // The variant's program from its cache file: false (the caller deletes the file and builds)
    // when the file is missing, stale, damaged or refused. sourceTime: the latest time stamp of
    // the program's GLSL files.
    bool LoadCachedProgram(qCShaderVariant& variant, i64 sourceTime = 0);
    // The variant's linked program is kept, unless its file exists already.
    void SaveCachedProgram(qCShaderVariant& variant);
    void DeleteCachedProgram(qCShaderVariant& variant);

    u32 GetCurrentProgram() const { return m_uCurrentProgram; }
    u32 GetUsedTextureUnits() const { return m_uUsedTextureUnits; }
    // The GLSL files a variant is built from (empty fragment path: none found).
    struct qSGlslFiles
    {
        qCTString<> m_sFragment;
        qCTString<> m_sVertex;
        qCTString<> m_sGeometry;
        bool m_bPreprocess = true;
        // Where the preprocessor finds includes: the shader folder for sources, none for cooked files.
        qCTVector<qCTString<qChar>> m_vIncludeFolders;
    };
    // shaderRelativePath is the shader's path in its archive: it stands in for an empty full path
    // (under the root's "@shaders\") and tells a geometry-stage ("_GS") shader.
    static bool FindGlslFiles(const qCTStringRef<>& shaderFullPath, const qCTStringRef<>& shaderRelativePath,
                              bool cookedVariants, const qCTStringRef<>& cookedBase, u64 key, qSGlslFiles& out);
    // The shader folder under the resource root, where sources find their includes.
    static void GetShaderFolder(qCTString<>& out);

    // The uniforms of a linked program become the variant's parameters.
    void ReflectIntoVariant(qCShaderVariant& variant, u32 program);

private:
    // Under "-passtimes": the time from a program's first bind to the next bind, logged with its
    // name. A software rasteriser builds a program for each draw state at its first draw, which is
    // what a level's first frame spends; the log names what a warm-up missed.
    void EndFirstUse();

    qCGlslBinaryCache m_oBinaryCache;
    const qCShaderVariant* m_pFirstUse = nullptr;
    u64 m_uFirstUseStart = 0;
    u32 m_uCurrentProgram = 0;
    qCGlslShaderInfo* m_pCurrentProgramInfo = nullptr;
    u32 m_uUsedTextureUnits = 0;
    i32 m_aiUniformUnitMap[kUniformUnitMapSize];
    i32 m_iHighestMappedLocation = 0;
    // Per-instance data: matrices, colours, animated-UV records.
    qCTGlBuffer<qCMatrix4> m_oInstanceMatrices{true};
    qCTGlBuffer<qCVec4> m_oInstanceColors{true};
    qCTGlBuffer<qCVec4> m_oInstanceAnimUvs{true};
};

// The memory figures (kilobytes) of the first memory extension present: "GL_NVX_gpu_memory_info"
// gives both, "GL_ATI_meminfo" the free memory only. get reads one GL integer query (up to four
// values). False, both 0, when neither is present.
using qFnGlIntegerQuery = void (*)(u32 name, i32* out);
bool ReadGpuMemoryKb(bool nvx, bool ati, qFnGlIntegerQuery get, u32& outTotal, u32& outFree);

// Bytes of a back-buffer capture of width x height: RGB rows, top first.
void FlipRowsInPlace(u8* pixels, u32 rowBytes, u32 rows);
