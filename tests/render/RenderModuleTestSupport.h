// A render module without a graphics API for tests: it records the operations it is asked for and
// gives textures and mesh-buffer-like resources counted GPU objects that go through the real
// frame-delayed release.
#pragma once

#include "maths/ImRenderer.h"
#include "render/MeshBuffer.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <set>
#include <string>
#include <vector>

// A GPU object that counts its lifetime; lost objects free no "handle". Its module's log may be gone
// when a later test's module releases it from the shared queue: logs of destroyed modules are skipped.
class qCRecordingGpuObject : public qIResourceGpuObject
{
public:
    static inline std::set<const std::vector<std::string>*> s_sDeadLogs;

    explicit qCRecordingGpuObject(std::vector<std::string>* log, std::string name)
        : m_pLog(log), m_sName(std::move(name))
    {
        ++s_iLive;
    }
    ~qCRecordingGpuObject() override { --s_iLive; }
    void ReleaseApiObject() override
    {
        if (m_pLog && !s_sDeadLogs.count(m_pLog))
            m_pLog->push_back((IsApiLost() ? "lost " : "free ") + m_sName);
        if (!IsApiLost())
            ++s_iHandlesFreed;
    }

    static inline int s_iLive = 0;
    static inline int s_iHandlesFreed = 0;

    std::vector<std::string>* m_pLog;
    std::string m_sName;
};

class qCRecordingParticleBuffer : public qIParticleTankApiBuffer
{
public:
    explicit qCRecordingParticleBuffer(u64 particles = 0) { m_uVertexCapacity = particles * kBytesPerParticle; }
    void ReleaseApiObject() override {}
    void Upload() override {}
};

class qCRecordingRenderModule : public qI3dRenderModule
{
public:
    qCRecordingRenderModule() { qCRecordingGpuObject::s_sDeadLogs.erase(&m_vCalls); }
    ~qCRecordingRenderModule() override { qCRecordingGpuObject::s_sDeadLogs.insert(&m_vCalls); }
    const char* GetName() const override { return "RecordingRenderModule"; }

    bool CreateTextureGpuObject(qCTexture& texture) override
    {
        m_vCalls.push_back("CreateTexture");
        if (m_bFailCreates)
            return false;
        if (!texture.GetGpuObject())
            texture.SetGpuObject(new qCRecordingGpuObject(&m_vCalls, "texture"));
        texture.m_bHasMips = texture.UsesMips();
        ++m_iTextureUploads;
        return true;
    }
    bool DestroyTextureGpuObject(qCTexture& texture) override
    {
        m_vCalls.push_back("DestroyTexture");
        if (auto* object = static_cast<qIResourceGpuObject*>(texture.GetGpuObject()))
        {
            QueueReleasedGpuObject(object);
            texture.SetGpuObject(nullptr);
        }
        return true;
    }
    bool CreateRenderTargetGpuObject(qCRenderTarget&) override
    {
        m_vCalls.push_back("CreateRenderTarget");
        return true;
    }
    bool CreateCubeMapGpuObject(qCCubeMapTexture&) override
    {
        m_vCalls.push_back("CreateCubeMap");
        return !m_bFailCreates;
    }
    bool DestroyCubeMapGpuObject(qCCubeMapTexture&) override
    {
        m_vCalls.push_back("DestroyCubeMap");
        return true;
    }
    bool CreateMaterialGpuObject(qCMaterial&) override
    {
        m_vCalls.push_back("CreateMaterial");
        return !m_bFailCreates;
    }
    bool DestroyMaterialGpuObject(qCMaterial&) override
    {
        m_vCalls.push_back("DestroyMaterial");
        return true;
    }
    bool CreateMeshBufferGpuObject(qCMeshBuffer& meshBuffer) override
    {
        m_vCalls.push_back("CreateMeshBuffer");
        if (m_bFailCreates)
            return false;
        if (!meshBuffer.GetGpuObject())
            meshBuffer.SetGpuObject(new qCRecordingGpuObject(&m_vCalls, "mesh buffer"));
        return true;
    }
    bool DestroyMeshBufferGpuObject(qCMeshBuffer& meshBuffer) override
    {
        m_vCalls.push_back("DestroyMeshBuffer");
        if (auto* object = static_cast<qIResourceGpuObject*>(meshBuffer.GetGpuObject()))
        {
            QueueReleasedGpuObject(object);
            meshBuffer.SetGpuObject(nullptr);
        }
        return true;
    }
    qIParticleTankApiBuffer* CreateParticleTankApiBuffer() override { return new qCRecordingParticleBuffer(); }
    qCRenderView* CreateRenderView(const qCTResourcePtr<qCRenderTarget>&) override { return nullptr; }
    void DestroyRenderView(qCRenderView*) override {}
    // A plain immediate renderer when asked for one, else none.
    qCImRenderer* CreateImRenderer() override { return m_bMakesImRenderers ? new qCImRenderer : nullptr; }
    bool m_bMakesImRenderers = false;
    void ReadRenderTargetPixels(qCRenderTarget*, u8*) override {}
    void CaptureBackBuffer(u8*& rgb, qCUInt2& size) override
    {
        rgb = nullptr;
        size = qCUInt2();
    }
    void ReadDepthAt(qCRenderTarget*, const qCUInt2&, f32& depth) override { depth = m_fDepth; }
    // Each set handed to a program, with the stage it went to.
    void ApplyShaderParams(qCShaderVariant&, qCShaderParamSet& set, const qSShaderParamsOptions& options) override
    {
        m_vAppliedSets.push_back({&set, options.m_uStage});
    }
    std::vector<std::pair<const qCShaderParamSet*, u32>> m_vAppliedSets;
    // The end of a layer and the depth-finishing hook, in the order a layer reaches them.
    void EndTargetPass(qIRenderLayer&, qCRenderView&) override { m_vCalls.push_back("EndLayer"); }
    bool FinishDepth(qCTexture*) override
    {
        m_vCalls.push_back("FinishDepth");
        return true;
    }

    void Clear(const qCColor&, bool, bool) override { ++m_iClears; }

    std::vector<std::string> m_vCalls;
    int m_iTextureUploads = 0;
    int m_iClears = 0;
    bool m_bFailCreates = false;
    f32 m_fDepth = 0.0f;
};

// Installs a recording module for the scope of a test, with fresh frame counters.
class qCRecordingRenderModuleScope
{
public:
    qCRecordingRenderModuleScope() { GetRenderFrameCounters().Reset(); }
    ~qCRecordingRenderModuleScope()
    {
        // Released resources wait in their libraries until deleted; their GPU objects go with them.
        // Targets hold textures, so they go first.
        m_oModule.ReleaseDefaultResources();
        GetRenderTargetLibrary().DeleteUnusedResources();
        GetMeshBufferLibrary().DeleteUnusedResources();
        GetTextureLibrary().DeleteUnusedResources();
        // Libraries keep their default resources; their GPU objects belong to this module.
        for (qILibrary* library : {static_cast<qILibrary*>(&GetTextureLibrary()),
                                   static_cast<qILibrary*>(&GetMeshBufferLibrary())})
            if (qIResource* fallback = library->GetCurrentDefaultResource(); fallback && fallback->HasApiObject())
            {
                fallback->ReleaseApiObject();
                fallback->m_iHasApiObject = 0;
            }
        m_oModule.SetReleaseLimit(~0ull);
        m_oModule.ReleaseGpuObjects();
        GetRenderFrameCounters().Reset();
    }
    qCRecordingRenderModule* operator->() { return &m_oModule; }
    qCRecordingRenderModule& Get() { return m_oModule; }

private:
    qCRecordingRenderModule m_oModule;
};
