// Shader source reading over a file holding the input: through the preprocessor with a variant's
// defines (includes only inside the shader folder, which holds one include file), as a cooked
// variant file read as it is, and the strings handed to the compiler (the "#version" test and the
// define prolog).
#include "FuzzSupport.h"

#include "kernel/files/File.h"
#include "render/gl/GlslProgram.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    static qCFuzzFile s_File("u_Fuzz.gl.px");
    static const bool s_bInclude = [] {
        qCTString<qChar> common(s_File.GetFolder());
        common.Append("common.gl.h"_qs);
        return WriteTextFile(common, "#define COMMON 1\nuniform vec4 u_color;\n"_qs);
    }();
    if (!s_bInclude || !s_File.Write(data, size))
        return 0;
    qCTVector<qCTString<qChar>> defines;
    defines.Append(qCTString<qChar>("-DSH_LIGHT0=1"));
    defines.Append(qCTString<qChar>("-DSH_EMPTY="));
    defines.Append(qCTString<qChar>("-DQ_GLSL=1"));
    qCTVector<qCTString<qChar>> folders;
    folders.Append(s_File.GetFolder());
    qSGlslBuildContext context;
    context.m_pName = "u_Fuzz";
    context.m_pDefines = &defines;
    context.m_pIncludeFolders = &folders;
    for (const bool preprocess : {true, false})
    {
        std::string text;
        if (!ReadGlslShaderText(s_File.GetPath(), context, preprocess, text))
            continue;
        const std::vector<std::string> strings = BuildGlslSourceStrings(text, defines);
        // The text itself is always the last string, alone when it brings its own version.
        if (strings.empty() || strings.back() != text)
            abort();
        if (text.rfind("#version", 0) == 0 && strings.size() != 1)
            abort();
    }
    return 0;
}
