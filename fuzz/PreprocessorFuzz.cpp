// The shader preprocessor over a file holding the input, in a private folder that also holds a
// small include file ("common.h") and a second one that includes it ("outer.h").
#include "FuzzSupport.h"

#include "kernel/files/File.h"
#include "kernel/files/Preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    static qCFuzzFile s_File("main.fx");
    static const bool s_bIncludes = [] {
        qCTString<qChar> common(s_File.GetFolder());
        common.Append("common.h"_qs);
        qCTString<qChar> outer(s_File.GetFolder());
        outer.Append("outer.h"_qs);
        return WriteTextFile(common, "#define COMMON 2\nfloat common;\n#if COMMON+1\nint yes;\n#endif\n"_qs) &&
               WriteTextFile(outer, "#include \"common.h\"\n#ifdef OUTER\nfloat outer;\n#endif\n"_qs);
    }();
    if (!s_bIncludes || !s_File.Write(data, size))
        return 0;

    static const char* const s_aOptions[] = {"-DOUTER", "-DLEVEL=3", "-DEMPTY=", nullptr};
    qCTVector<qCTString<qChar>> folders;
    folders.Append(s_File.GetFolder());
    for (bool directives : {false, true})
    {
        qCTextPreprocessor preprocessor;
        qCTString<qChar> output;
        preprocessor.Preprocess(directives ? s_aOptions : nullptr, folders, directives, s_File.GetPath(), output);
    }
    return 0;
}
