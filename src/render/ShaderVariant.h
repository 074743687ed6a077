// Shader variants: the program of one shader compiled for one variant key, with the parameter set
// that describes the program's uniforms. Variants are dynamic resources made by
// qCShader::GetVariant; the render module compiles, binds and releases their programs.
#pragma once

#include "render/GpuResource.h"
#include "render/ShaderParamSet.h"
#include "render/shadergraph/ShaderVariantKey.h"
#include "resources/Library.h"

class qCShader;

class qCShaderVariant : public qIGpuResource
{
    Q_META_CLASS(qCShaderVariant, 0x02638B9Fu)

public:
    // Takes the next serial; the key holds only the engine's shadow quality.
    qCShaderVariant();
    qCShaderVariant(const qCShaderVariant&) = delete;
    qCShaderVariant& operator=(const qCShaderVariant&) = delete;

    // With a GPU object: compiles for m_uKey, lowering the shadow quality one step after each
    // failure while the key has shadows, and becomes a placeholder (still locked) when nothing
    // compiles.
    void Unlock() override;
    // Compiles again for the current key (no retries).
    bool Restore() override;
    // Without an owner shader: true at once; else the render module's answer.
    bool CreateApiObject() override;
    bool ReleaseApiObject() override;
    // Also forgets the GPU state.
    void Reset() override;
    bool LoadsCookedCopy() const override;
    // Nothing is read.
    bool LoadFile(const qCTString<>&) override { return true; }

    const qCShaderParamSet& UiGetParams() const { return m_oParams; }

    // Unique for the run, from 1: parameters matched with a variant remember its serial.
    u64 m_uSerial;
    // The program's uniforms, filled by the render module when it compiles.
    qCShaderParamSet m_oParams;
    // The effective key the program is compiled for.
    u64 m_uKey;
    // How many colour targets the program writes, filled by the render module when it compiles (0
    // before): a pass draws the programs that write more targets first.
    u32 m_uWrittenTargets = 0;
    qCShader* m_pShader = nullptr; // not counted
};

using qCShaderVariantPtr = qCTResourcePtr<qCShaderVariant>;

qCTLibrary<qCShaderVariant>& GetShaderVariantLibrary();

// The engine's shadow quality (1 at start): new keys carry it in their ShadowQuality field.
u32 GetEngineShadowQuality();
void SetEngineShadowQuality(u32 quality);
// The key of every variant of a shader without file: the shadow quality of the start, 0x10.
u64 GetDefaultShaderVariantKey();
