// Whether the shaders that post-effect layers draw are named by the global references made
// before the program starts, rather than by paths made when a chain is built.
#pragma once

#include "render/Material.h"
#include "render/Shader.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"
#include "resources/GlobalResourceRef.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The global shader references of path's folder and file.
inline u32 CountGlobalShaderReferences(const qCResourceRef& path)
{
    u32 count = 0;
    if (qTGlobalResourceRefList* list = GetGlobalReferenceList())
        for (qIGlobalResourceRef* ref : *list)
            if (dynamic_cast<qCTGlobalResourceRef<qCShader>*>(ref) && ref->GetFolder() == path.GetFolder() &&
                ref->GetName() == path.GetName())
                ++count;
    return count;
}

// Each post-effect layer of the pipeline that has a shader draws one of folder "shaders" that a
// global reference names; returns the files drawn.
inline std::set<std::string> ExpectShadersOfGlobalReferences(const qCRenderPipeline& pipeline)
{
    std::set<std::string> files;
    for (const qIRenderLayer* layer : pipeline.GetLayers())
    {
        const auto* post = dynamic_cast<const qCPostFxRenderLayer*>(layer);
        if (!post || !post->m_oMaterial || post->m_oMaterial->m_oShader.IsEmpty())
            continue;
        const qCResourceRef& shader = post->m_oMaterial->m_oShader;
        EXPECT_STREQ(shader.GetFolder().CStr(), "shaders") << layer->GetName().CStr();
        EXPECT_GE(CountGlobalShaderReferences(shader), 1u)
            << layer->GetName().CStr() << " draws " << shader.GetName().CStr();
        files.insert(shader.GetName().CStr());
    }
    return files;
}
