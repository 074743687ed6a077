// One frame of the lit sample level at 320 x 180 through the engine's default deferred pipeline,
// against the same meshes and lights drawn by a minimal forward renderer written here (one pass,
// one shader summing the lights). Run on an X display (xvfb-run) with LP_NUM_THREADS=2 on Mesa's
// llvmpipe; the deferred run also reports each layer's GPU time (counter "<layer> ms").
#include "game_framework/GameScene.h"
#include "game_framework/LevelManager.h"
#include "app/Application.h"
#include "app/EngineSettings.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/files/Path.h"
#include "kernel/system/ExecutablePath.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "platform/Window.h"
#include "render/Camera.h"
#include "render/GpuTimer.h"
#include "render/Geometry.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/SceneObjectsPass.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"
#include "render/pipeline/shadows/ShadowManager.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 180;

// The sample's lights as its level places them: the sun (a turn of 60 degrees about x), the lamp,
// the lantern's lamp and the sky's ambient light.
const char* const kForwardVertex = R"(#version 150
in vec3 position;
in vec3 normal;
uniform mat4 viewProj;
uniform mat4 world;
out vec3 v_World;
out vec3 v_Normal;
void main()
{
    vec4 p = vec4(position, 1.0) * world;
    v_World = p.xyz;
    v_Normal = (vec4(normal, 0.0) * world).xyz;
    gl_Position = p * viewProj;
}
)";
const char* const kForwardPixel = R"(#version 150
in vec3 v_World;
in vec3 v_Normal;
out vec4 o_Color;
uniform vec3 sunDirection;
uniform vec3 omniPosition[2];
uniform vec3 omniColor[2];
uniform float omniRange[2];
uniform vec3 ambient;
void main()
{
    vec3 n = normalize(v_Normal);
    vec3 light = ambient + max(dot(n, -sunDirection), 0.0) * vec3(1.0);
    for (int i = 0; i < 2; ++i)
    {
        vec3 d = omniPosition[i] - v_World;
        float fade = clamp(1.0 - length(d) / omniRange[i], 0.0, 1.0);
        light += omniColor[i] * max(dot(n, normalize(d)), 0.0) * fade;
    }
    o_Color = vec4(pow(light, vec3(0.4545)), 1.0);
}
)";

struct SForwardMesh
{
    GLuint m_uVao = 0;
    GLuint m_uBuffer = 0;
    GLsizei m_iCount = 0;
    qCMatrix4 m_mWorld;
};

class CFrameRig
{
public:
    static CFrameRig* Get()
    {
        // Kept to the end of the program: its GL objects must not outlive the context at exit.
        static CFrameRig* s_pRig = nullptr;
        static bool s_bTried = false;
        if (!s_bTried)
        {
            s_bTried = true;
            auto* rig = new CFrameRig;
            if (rig->Start())
                s_pRig = rig;
        }
        return s_pRig;
    }

    bool Start()
    {
        EnsureMetaStarted();
        qSPlatformWindowParams params;
        params.m_pCaption = "Deferred frame bench";
        params.m_uWidth = kWidth;
        params.m_uHeight = kHeight;
        params.m_bResizable = false;
        params.m_bHidden = true;
        qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
        m_pWindow = CreatePlatformWindow(params, result);
        if (!m_pWindow)
            return false;
        MakePlatformGlContextCurrent(m_pWindow);
        m_pModule = std::make_unique<qCGlslRenderModule>();
        if (!m_pModule->InitContextCaps())
            return false;
        SetCurrentGlState(&m_oState);
        m_oState.ResetForNewContext();
        m_pModule->SetGpuTimingEnabled(true);

        qCTString<> root;
        AppendExecutableFolder(root);
        root.Append("..\\..\\..\\data\\TiklinsResources\\"_qs);
        NormalisePath(root, true);
        SetResourceRoots(root);
        qCIniFile settings;
        if (!settings.Open(BuildEngineSettingsPath(GetResourceRoot())) || !OpenResourceDatabase(settings))
            return false;
        RegisterLibraries();
        GetFrameSettings().m_bEnableCookedVariants = false;
        m_pModule->CreateDefaultResources();

        m_oView.Init(CreateDynamicRenderTarget());
        qCRenderTarget& target = *m_oView.m_pTarget;
        target.m_uWidth = kWidth;
        target.m_uHeight = kHeight;
        target.m_bUsesFramebuffer = true;
        target.CreateColorTexture(TextureFormat_RGBA8, 0);
        m_pModule->CreateRenderTargetGpuObject(target);
        m_pPipeline = std::make_unique<qCDefaultDeferredPBRRenderPipeline>();
        m_pPipeline->Setup(&m_oView);
        for (qIRenderLayer* layer : m_pPipeline->GetLayers())
            if (layer->m_oTarget && layer->m_oTarget.Get() != m_oView.m_pTarget.Get())
                m_pModule->CreateRenderTargetGpuObject(*layer->m_oTarget);
        m_pPipeline->CreateGlobalParams();

        m_pScene = std::make_unique<qCGameScene>();
        if (!m_pScene->InstallScenePartitions())
            return false;
        if (const qIMetaClass* meta = FindMetaClassByName("qCEntitySceneContext", false))
            m_pScene->AddContext(static_cast<qIGameSceneContext*>(meta->CreateInstance()));
        qCLevelRecord* record = nullptr;
        if (!m_pScene->GetLevelManager().LoadLevel(qSResourcePath("Levels"_qs, "Game\\Sample_Lit.level.ot"_qs),
                                                   &record, true))
            return false;
        const bool noFlags[2] = {false, false};
        m_pScene->StartGame();
        m_pScene->Frame(qSTime{0.02f, 0.02f}, noFlags);
        m_pPipeline->SetScene(0, &m_pScene->GetSceneGraph());

        m_oCamera.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
        m_oCamera.SetFov(70.0f);
        m_oCamera.SetNear(0.1f);
        m_oCamera.SetFar(500.0f);
        return BuildForward();
    }

    // The deferred frame as the pipeline's Execute runs it.
    void DeferredFrame()
    {
        m_pPipeline->SetupCamera(&m_oCamera);
        m_pPipeline->Prepare();
        m_pPipeline->OnPrepared();
        m_pPipeline->Execute();
        glFinish();
    }

    // count frames run layer by layer as Execute runs them (the shadow layers first), each layer
    // inside a GPU timer: the mean milliseconds per layer name.
    void TimedFrames(u32 count)
    {
        m_mLayerMs.clear();
        for (u32 frame = 0; frame < count; ++frame)
        {
            m_pPipeline->SetupCamera(&m_oCamera);
            m_pPipeline->Prepare();
            m_pPipeline->OnPrepared();
            std::vector<std::pair<std::string, std::unique_ptr<qCGpuTimer>>> timers;
            m_pModule->BeginRenderPipeline(&m_oView);
            qCShaderParamSetEx* const previous = qIRenderModule::GetCurrentParamSet();
            qIRenderModule::SetCurrentParamSet(&m_pPipeline->GetParamSet());
            auto run = [&](qIRenderLayer* layer) {
                const std::string name(layer->GetName().GetData(), layer->GetName().GetLength());
                timers.emplace_back(name.empty() ? std::string("(unnamed)") : name,
                                    std::make_unique<qCGpuTimer>(layer->GetName(), nullptr));
                timers.back().second->Begin();
                layer->Render(*m_pPipeline, m_oView);
                layer->EndFrame(*m_pPipeline, m_oView);
                timers.back().second->End();
            };
            for (qIRenderLayer* layer : m_pPipeline->GetExtraLayers())
                run(layer);
            for (qIRenderLayer* layer : m_pPipeline->GetOrderedLayers())
                run(layer);
            for (qIShadowManager* manager : m_pPipeline->GetShadowManagers())
                manager->EndFrame();
            qIRenderModule::SetCurrentParamSet(previous);
            m_pModule->EndRenderPipeline(&m_oView);
            glFinish();
            for (auto& [name, timer] : timers)
                m_mLayerMs[name] += timer->GetElapsed() / 1000.0 / f64(count);
        }
    }

    void ForwardFrame()
    {
        m_pModule->SetRenderTarget(m_oView.m_pTarget.Get());
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(m_uProgram);
        qCMatrix4 viewProjection;
        m_oCamera.GetViewProjMatrix(qCUInt2(kWidth, kHeight), viewProjection);
        glUniformMatrix4fv(glGetUniformLocation(m_uProgram, "viewProj"), 1, GL_FALSE, &viewProjection.m_af[0][0]);
        const GLint world = glGetUniformLocation(m_uProgram, "world");
        for (const SForwardMesh& mesh : m_vMeshes)
        {
            glUniformMatrix4fv(world, 1, GL_FALSE, &mesh.m_mWorld.m_af[0][0]);
            glBindVertexArray(mesh.m_uVao);
            glDrawArrays(GL_TRIANGLES, 0, mesh.m_iCount);
        }
        glBindVertexArray(0);
        glUseProgram(0);
        glFinish();
    }

    const std::map<std::string, f64>& GetLayerMs() const { return m_mLayerMs; }
    qSPlatformWindow* m_pWindow = nullptr;

private:
    bool BuildForward()
    {
        auto compile = [](GLenum kind, const char* source) {
            const GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            return shader;
        };
        m_uProgram = glCreateProgram();
        glAttachShader(m_uProgram, compile(GL_VERTEX_SHADER, kForwardVertex));
        glAttachShader(m_uProgram, compile(GL_FRAGMENT_SHADER, kForwardPixel));
        glBindAttribLocation(m_uProgram, 0, "position");
        glBindAttribLocation(m_uProgram, 1, "normal");
        glLinkProgram(m_uProgram);
        GLint linked = GL_FALSE;
        glGetProgramiv(m_uProgram, GL_LINK_STATUS, &linked);
        if (!linked)
            return false;
        glUseProgram(m_uProgram);
        const f32 c = 0.5f, s = 0.8660254f;
        glUniform3f(glGetUniformLocation(m_uProgram, "sunDirection"), 0.0f, -s, c);
        const f32 positions[6] = {2.0f, 3.0f, 2.0f, -2.0f, 1.0f, 0.0f};
        const f32 colours[6] = {1.0f, 0.8f, 0.6f, 1.0f, 0.6f, 0.3f};
        const f32 ranges[2] = {6.0f, 4.0f};
        glUniform3fv(glGetUniformLocation(m_uProgram, "omniPosition"), 2, positions);
        glUniform3fv(glGetUniformLocation(m_uProgram, "omniColor"), 2, colours);
        glUniform1fv(glGetUniformLocation(m_uProgram, "omniRange"), 2, ranges);
        glUniform3f(glGetUniformLocation(m_uProgram, "ambient"), 0.2f, 0.25f, 0.3f);
        glUseProgram(0);

        // The same meshes under the same world matrices, as plain vertex arrays.
        qCTVector<qCGraphic3dObject*> objects;
        CollectGraphicObjects(m_pScene->GetSceneGraph().GetRoot(), objects);
        for (qCGraphic3dObject* object : objects)
        {
            const qCGeometry* geometry = object->GetGeometry().Get();
            const qI3dGraphNode* node = object->GetNode();
            if (!geometry || !node)
                continue;
            for (const qCMeshPtr& part : geometry->m_vMeshes)
            {
                if (!part || !part->m_pMeshBuffer || part->m_pMeshBuffer->m_oMeshSet.m_vMeshes.IsEmpty())
                    continue;
                const qSTriangleMesh& mesh = *part->m_pMeshBuffer->m_oMeshSet.m_vMeshes[0];
                std::vector<f32> vertices;
                for (const auto& triangle : mesh.m_vTriangles)
                    for (u32 corner = 0; corner < 3; ++corner)
                    {
                        const qSVertex& v = mesh.m_vVertices[triangle.m_auIndex[corner]];
                        vertices.insert(vertices.end(), {v.m_v3Position.m_fX, v.m_v3Position.m_fY,
                                                         v.m_v3Position.m_fZ, v.m_v3Normal.m_fX,
                                                         v.m_v3Normal.m_fY, v.m_v3Normal.m_fZ});
                    }
                SForwardMesh out;
                out.m_mWorld = node->GetWorldMatrix();
                out.m_iCount = GLsizei(vertices.size() / 6);
                glGenVertexArrays(1, &out.m_uVao);
                glBindVertexArray(out.m_uVao);
                glGenBuffers(1, &out.m_uBuffer);
                glBindBuffer(GL_ARRAY_BUFFER, out.m_uBuffer);
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(f32)), vertices.data(),
                             GL_STATIC_DRAW);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
                glEnableVertexAttribArray(0);
                glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
                glEnableVertexAttribArray(1);
                glBindVertexArray(0);
                m_vMeshes.push_back(out);
            }
        }
        return !m_vMeshes.empty();
    }

    std::unique_ptr<qCGlslRenderModule> m_pModule;
    qSGlContextState m_oState;
    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCDefaultDeferredPBRRenderPipeline> m_pPipeline;
    std::unique_ptr<qCGameScene> m_pScene;
    std::vector<SForwardMesh> m_vMeshes;
    std::map<std::string, f64> m_mLayerMs;
    GLuint m_uProgram = 0;
};

void BM_DeferredFrame(benchmark::State& state)
{
    CFrameRig* rig = CFrameRig::Get();
    if (!rig)
    {
        state.SkipWithError("no OpenGL window or sample data (run under xvfb-run from a build tree)");
        return;
    }
    rig->DeferredFrame();
    for (auto _ : state)
        rig->DeferredFrame();
    // The per-layer table, averaged over a few frames: one frame's timers swing on a busy machine.
    rig->TimedFrames(10);

    for (const auto& [name, ms] : rig->GetLayerMs())
        state.counters[name + " ms"] = ms;
}
BENCHMARK(BM_DeferredFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_MinimalForwardFrame(benchmark::State& state)
{
    CFrameRig* rig = CFrameRig::Get();
    if (!rig)
    {
        state.SkipWithError("no OpenGL window or sample data (run under xvfb-run from a build tree)");
        return;
    }
    rig->ForwardFrame();
    for (auto _ : state)
        rig->ForwardFrame();
}
BENCHMARK(BM_MinimalForwardFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
} // namespace
