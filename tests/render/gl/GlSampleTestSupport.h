// A GL module on the hidden test window with the sample resource root open and its GLSL sources
// in use (the sample ships sources, as its settings say). Subclasses drop what they hold in
// ReleaseHeld, which runs before the resources close.
#pragma once

#include "app/EngineSettings.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderModule.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlTestSupport.h"
#include "resources/GlobalResourceRef.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>

class qCGlSampleRootTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        std::string why;
        if (!GetGlTestWindow(&why))
            GTEST_SKIP() << why;
        GetRenderFrameCounters().Reset();
        m_pModule = std::make_unique<qCGlslRenderModule>();
        ASSERT_TRUE(m_pModule->InitContextCaps());
        SetCurrentGlState(&m_oState);
        m_oState.ResetForNewContext();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        m_bDatabase = true;
        m_bCookedVariants = GetFrameSettings().m_bEnableCookedVariants;
        GetFrameSettings().m_bEnableCookedVariants = false;
    }
    void TearDown() override
    {
        if (m_pModule)
            m_pModule->UnbindShaderProgram();
        ReleaseHeld();
        if (m_bDatabase)
        {
            GetFrameSettings().m_bEnableCookedVariants = m_bCookedVariants;
            // As the engine's teardown: global references (the blue noise of SSGI...) let go
            // first, or the next test reads the texture freed here.
            ReleaseAllGlobalReferences();
            UnloadAllResources();
            CloseResourceDatabase();
        }
        if (m_pModule)
        {
            m_pModule->SetReleaseLimit(~0ull);
            m_pModule->ReleaseGpuObjects();
        }
        m_pModule.reset();
        SetCurrentGlState(nullptr);
        GetRenderFrameCounters().Reset();
    }
    virtual void ReleaseHeld() {}
    // After the base SetUp: false when the test was skipped or failed there.
    bool IsReady() const { return !IsSkipped() && !HasFatalFailure(); }

    std::unique_ptr<qCGlslRenderModule> m_pModule;
    qSGlContextState m_oState;
    bool m_bDatabase = false;
    bool m_bCookedVariants = true;
};
