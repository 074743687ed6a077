// Materials: how a mesh part is drawn. A material names its shader, gives values to the shader's
// parameters and holds the render states of its passes (culling, fill mode, transparency, shadow
// behaviour, fog, instancing and pass participation). Materials load by path through the
// material library from "*.mat.ot" object text files (the binary form reads as well); a file
// that is missing or cannot be read gives the magenta placeholder, logged with its name. Edits
// go between Lock and Unlock. Main thread only.
#pragma once

#include "render/GpuResource.h"
#include "render/Shader.h"
#include "render/ShaderParamSet.h"
#include "resources/Library.h"

// Dirty bits of an edit.
enum : u32
{
    MaterialDirty_PassModeB = 0x02,
    MaterialDirty_Shader = 0x08,
    MaterialDirty_CullMode = 0x20,
    MaterialDirty_ShadowMode = 0x40,
    MaterialDirty_PassModeC = 0x80,
};

// Transparency of the normal passes.
enum : u32
{
    MaterialTransparency_Opaque = 0,
    MaterialTransparency_Binary = 1,
    MaterialTransparency_Blend = 2,
    // Never kept: read as Opaque.
    MaterialTransparency_Retired = 3,
    MaterialTransparency_Additive = 4,
    MaterialTransparency_Count = 5,
};

// Transparency of the shadow pass.
enum : u32
{
    MaterialShadow_Opaque = 0,
    MaterialShadow_Binary = 1,
    MaterialShadow_Count = 2,
};

// Load flags of GetMaterial: create the GPU object, keep the CPU copy.
inline constexpr u32 kMaterialLoadFlags = 0x5;

// One render pass of the pipeline that the material takes part in.
class qCMaterialRenderPass;
class qCRenderPov;

struct qSMaterialPass
{
    bool m_bEnabled = false;
    i32 m_iPassId = 0;
    // The id of the pass option chosen for this material.
    i32 m_iValue = 0;

    friend bool operator==(const qSMaterialPass&, const qSMaterialPass&) = default;
};
template <>
struct qSIsRelocatable<qSMaterialPass> : std::true_type
{
};

class qCMaterial : public qIGpuResource
{
    Q_META_CLASS(qCMaterial, 0x000016BEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 25;
    // Legacy texture slots of files up to minor 16 (minor 0 has one).
    static constexpr u32 kLegacyTextureSlots = 8;

    qCMaterial() = default;
    qCMaterial(const qCMaterial&) = delete;
    qCMaterial& operator=(const qCMaterial&) = delete;
    ~qCMaterial() override;

    // Reads every minor version from 0; writes the newest.
    bool Serialize(qISerializer& s) override;

    // Resource operations.
    void Lock() override;
    // Every dirty bit.
    void Invalidate() override { m_uDirty = 0xFFFFFFFFu; }
    void ClearChanges(u32 mask) override { m_uDirty &= ~mask; }
    // Rebuilds the GPU state when the material has one; the lock goes in every case.
    void Unlock() override;
    // The material's own path, its shader's, then every texture its parameters hold.
    void CollectReferences(qCTVector<qCResourceRef>& out) const override;
    // Builds the binary-shadow companion when needed, then the render module's answer.
    bool CreateApiObject() override;
    bool ReleaseApiObject() override;
    // The magenta placeholder (logged with the file's name).
    void MarkMissing() override;
    // Forgets the shader and the parameters.
    void Reset() override;
    // Reads the file: object text, or object binary.
    bool Load() override;
    bool LoadFile(const qCTString<>& path) override;

    // The shader "shaders\<name><ext>", the extension from the render module; resolved at once.
    void SetShader(const qCTStringRef<>& name);
    // Takes ref's folder and file when they differ from the held ones; sets no dirty bit.
    void SetShaderRef(const qCResourceRef& ref);
    // The material has a shader and the variant of key lists the parameter.
    bool HasParam(const qCHashId& id, const u64& key);
    // Fills the empty "u_diffuse", "u_normal" and "u_specmap" parameters with the textures named
    // after the diffuse texture (or the material) that exist beside it.
    void AssignTexturesByName();
    // Every texture of the parameters is set to clamp to edge.
    void ClampTexturesToEdge();

    qCShader* UiGetShader() const { return m_oShader.Get(); }
    f32 GetSpecExponentMul() const { return m_fSpecExponentMul; }
    void UiSetSpecExponentMul(f32 value);
    f32 GetSpecIntensityMul() const { return m_fSpecIntensityMul; }
    void UiSetSpecIntensityMul(f32 value);

    // The name and help text of a transparency or shadow value (empty for 3 and past the end).
    static const char* GetTransparencyName(u32 value);
    static const char* GetTransparencyHelp(u32 value);
    static const char* GetShadowModeName(u32 value);
    static const char* GetShadowModeHelp(u32 value);

    u32 m_uDirty = 0;
    u64 m_uCachedKey = 0;
    qCTResourceRef<qCShader> m_oShader;
    qCShaderParamSet m_oParams;
    f32 m_fSpecExponentMul = 1.0f;
    f32 m_fSpecIntensityMul = 1.0f;
    // Weights of the lights; the second scales the forward lights a draw selects.
    f32 m_afLightFactors[2] = {1.0f, 1.0f};
    // Stored and mirrored by material definitions; billboard particles read them as the columns and
    // rows of the texture's sub-image grid.
    u32 m_auExtra[2] = {1, 1};
    // 0 none, 1 front faces culled, 2 back faces culled.
    u32 m_eCullMode = 2;
    u32 m_uPassModeA = 2;
    bool m_bWireframe = false;
    bool m_bFog = true;
    bool m_bAdditiveFog = false;
    bool m_bInstancing = true;
    // False: only the base group of vertex inputs is bound.
    bool m_bFullVertexInputs = true;
    u32 m_uPassModeB = 2;
    u32 m_uPassModeC = 2;
    u32 m_eShadowMode = MaterialShadow_Opaque;
    u32 m_eTransparency = MaterialTransparency_Opaque;
    // Pixels with alpha <= 0.5 are discarded in the normal passes.
    bool m_bBinaryDiscard = false;
    qCTVector<qSMaterialPass> m_vPasses;
    // The pass of pov that draws this material: the first enabled entry naming pov's family gives
    // the pass id; null when no entry or no pass of pov matches (defined with the passes).
    qCMaterialRenderPass* FindRenderPass(const qCRenderPov& pov) const;
    // Read from files of minor 10 to 21; never written.
    qCTString<> m_sLegacyName;
    qCTResourcePtr<qCMaterial> m_pBinaryShadowMaterial;
    // Set by MarkMissing.
    bool m_bPlaceholder = false;

private:
    bool SerializeLegacyHead(qISerializer& s, u32 minor, qCTString<>& legacyShader);
    bool SerializePasses(qISerializer& s);
    void FixShaderName();
    void ResolveShader();
};

using qCMaterialPtr = qCTResourcePtr<qCMaterial>;
using qCMaterialRef = qCTResourceRef<qCMaterial>;

qCTLibrary<qCMaterial>& GetMaterialLibrary();
// The material of path from the material library (flags null: kMaterialLoadFlags); the folder
// ">DYN" makes a new dynamic material.
void GetMaterial(const qCResourceRef& path, qCMaterialPtr& slot, const u32* flags = nullptr);
// A new dynamic material.
qCMaterialPtr CreateDynamicMaterial();
// The material's fields of a pass's variant key: BinaryDiscard (the shadow mode in a shadow pass,
// else the binary-discard flag), LinearFog when the material takes fog and fog is on (globally and
// for the draw), AdditiveFog with it when the material adds its fog.
void AddMaterialVariantFields(const qCMaterial& material, u64& key, bool shadowPass, bool fog);
// A new dynamic material holding source's content (through the object binary form); null for a
// null source or a failed copy.
qCMaterialPtr CloneMaterial(const qCMaterial* source);
