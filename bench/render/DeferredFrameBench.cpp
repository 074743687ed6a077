// One frame of the lit sample level at 320 x 180 through the engine's default deferred pipeline,
// against the same meshes and lights drawn by a minimal forward renderer written here (one pass,
// one shader summing the lights). Run on an X display (xvfb-run) with LP_NUM_THREADS=2 on Mesa's
// llvmpipe; the deferred run also reports each layer's GPU time (counter "<layer> ms"). The CPU
// column is the whole process's, the rasteriser's threads included: on a loaded machine it moves
// less than the wall time.
#include "FrameRigBenchSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/Geometry.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "render/SceneObjectsPass.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"
#include "render/scenegraph/Graphic3dObject.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using qFrameRig::kHeight;
using qFrameRig::kWidth;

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
        if (!qFrameRig::StartGl(m_oRig, "Deferred frame bench"))
            return false;
        m_pWindow = m_oRig.m_pWindow;
        qFrameRig::SetupPipeline(m_oRig, std::make_unique<qCDefaultDeferredPBRRenderPipeline>());
        return qFrameRig::LoadLevel(m_oRig, "Game\\Sample_Lit.level.ot"_qs) && BuildForward();
    }

    // The deferred frame as the pipeline's Execute runs it.
    void DeferredFrame() { qFrameRig::Frame(m_oRig); }
    // count frames layer by layer, each inside a GPU timer.
    void TimedFrames(u32 count) { qFrameRig::TimedFrames(m_oRig, count); }

    void ForwardFrame()
    {
        m_oRig.m_pModule->SetRenderTarget(m_oRig.m_oView.m_pTarget.Get());
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(m_uProgram);
        qCMatrix4 viewProjection;
        m_oRig.m_oCamera.GetViewProjMatrix(qCUInt2(kWidth, kHeight), viewProjection);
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

    const std::map<std::string, f64>& GetLayerMs() const { return m_oRig.m_mLayerMs; }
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
        CollectGraphicObjects(m_oRig.m_pScene->GetSceneGraph().GetRoot(), objects);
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

    qFrameRig::SRig m_oRig;
    std::vector<SForwardMesh> m_vMeshes;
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
BENCHMARK(BM_DeferredFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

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
BENCHMARK(BM_MinimalForwardFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
