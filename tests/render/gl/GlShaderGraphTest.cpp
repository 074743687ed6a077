// A shader written from a graph into the sample pixel template compiles and links as the render
// back end builds shaders ("#version 150" in front).
#include "render/gl/GlTestSupport.h"
#include "render/gl/GlslProgram.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "render/shadergraph/ShaderEmit.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <epoxy/gl.h>

#include <fstream>
#include <sstream>

namespace
{
class GlShaderGraphTest : public ResourceFolderTest
{
};

// GLSL matches stage variables by name at link time, so v_TexCoord has to keep the name and type
// the fragment stage reads. The text starts without a #version line of its own.
constexpr char kGraphVertex[] = "in vec3 a_Position;\nout vec2 v_TexCoord;\n"
                           "void main() { v_TexCoord = a_Position.xy; gl_Position = vec4(a_Position, 1.0); }\n";
} // namespace

TEST_F(GlShaderGraphTest, TheTintShaderCompilesAndLinks)
{
    // Ends the test body here when no window can be had, before a GL call would run without a
    // context.
    Q_REQUIRE_GL_CONTEXT();
    // The sample template, from data/ where the GL tests run.
    std::ifstream in("TiklinsResources/@shaders/ShaderGraph_Template.pxt", std::ios::binary);
    if (!in)
        GTEST_SKIP() << "run from data/: the sample template is not here";
    std::stringstream text;
    text << in.rdbuf();
    // The template has to be in the temporary root before the database is built from its folders.
    Write("Root/shaders/ShaderGraph_Template.pxt", text.str());
    ASSERT_TRUE(BuildDatabaseFromFolders());

    // Tint, with a mix toward a colour parameter and a float parameter on top.
    qCPixelShaderFxGraph graph;
    graph.SetName("Tint"_qs);
    qI2dGraphPlug* uvs = graph.AddInputPlug<qC2dGraphPlugFloat2>("inUVs"_qs);
    qI2dGraphPlug* texture = graph.AddInputPlug<qCShaderGraphPlugTexture>("inTexture"_qs);
    qI2dGraphPlug* tint = graph.AddInputPlug<qC2dGraphPlugColor>("u_Tint"_qs);
    qI2dGraphPlug* amount = graph.AddInputPlug<qC2dGraphPlugFloat>("u_Amount"_qs);
    qI2dGraphPlug* diffuse = graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    graph.AddOutputPlug<qC2dGraphPlugFloat3>("outNormal"_qs);
    auto* texel = new qCShaderGraphNodeTexPixel;
    graph.AddNode(texel, "Tex Pixel"_qs);
    auto* mix = new qCShaderGraphNodeMixColor;
    graph.AddNode(mix, "Mix"_qs);
    auto* product = new qCShaderGraphNodeMultiplyColor;
    graph.AddNode(product, "Product"_qs);
    // Plugs are addressed by position: the texel node takes the texture at 0 and the coordinates
    // at 1, the mix takes the texel at 0, the tint at 1 and the amount at 2. The product gets only
    // its input 0 and outNormal stays unconnected, so the generated text has to be valid with open
    // plugs too.
    graph.Connect(texture, texel->GetInputs()[0]);
    graph.Connect(uvs, texel->GetInputs()[1]);
    graph.Connect(texel->GetOutputs()[0], mix->GetInputs()[0]);
    graph.Connect(tint, mix->GetInputs()[1]);
    graph.Connect(amount, mix->GetInputs()[2]);
    graph.Connect(mix->GetOutputs()[0], product->GetInputs()[0]);
    graph.Connect(product->GetOutputs()[0], diffuse);
    const qCTString<qChar> shader = GenerateShaderText(graph, "ShaderGraph_Template.pxt"_qs, 0);
    ASSERT_FALSE(shader.IsEmpty());

    const qCTVector<qCTString<qChar>> none;
    std::string log;
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    // On failure the generated text is printed below the compiler's log, so that the log's
    // positions can be looked up.
    ASSERT_TRUE(CompileGlslShaderText(fragment, shader.CStr(), none, log)) << log << "\n" << shader.CStr();
    ASSERT_TRUE(CompileGlslShaderText(vertex, kGraphVertex, none, log)) << log;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Starts as GL_FALSE, so a query that writes nothing fails the check below.
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    bool tintFound = false, textureFound = false;
    // A GLSL linker may drop a uniform that does not affect the output. Finding both names
    // therefore also shows that the connections reach outDiffuse.
    for (const qSGlslUniform& uniform : ReflectGlslUniforms(program))
    {
        tintFound = tintFound || uniform.m_sName == "u_Tint";
        textureFound = textureFound || uniform.m_sName == "inTexture";
    }
    EXPECT_TRUE(tintFound && textureFound) << "the graph's parameters are the program's uniforms";
    // A shader still attached to a program is only marked by glDeleteShader. With the program
    // deleted first, both shaders go at once.
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}
