// qrsc mkmaterials <root>: writes the sample materials into the root's "Materials" archive as
// object text through the engine's material writer: "Unlit.mat.ot" (textured, no lights),
// "Lit.mat.ot" (textured, one directional light), "Transparent.mat.ot" (blended, half
// transparent, both faces), "TransparentLit.mat.ot" (white, blended, forward-lit) and "SamplePlayerBody.mat.ot" (flat violet, unlit), "Grass.mat.ot" (the grass shader's blades in one green,
// both faces), and the heat map's two materials into the "shaders" archive's
// "HeatMap" folder, and the immediate renderer's wireframe material ("samples" archive,
// "Materials\default_wireframe.mat.ot": white lines, both faces), the particles' default material
// (same archive, "Materials\default_particle.mat.ot": the soft round tinted by the vertex colour,
// blended, both faces), the lens flares' default material ("samples" archive, "Lens1.mat.ot": the
// soft round as "u_texture", drawn without vertex transform), the game pipeline's final
// compositing ("PostFx" archive, "Vignette\Tk_FinalCompositing.mat.ot") and the splash videos'
// decoding material ("Videos" archive, "VideoDecode.mat.ot"). Runs after mkshaders and
// mktextures, whose files the materials name; a file is written only when its text changes.
#include "kernel/files/File.h"
#include "render/Material.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"
#include "render/pipeline/RenderPipeline.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/SerializableText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

void StartToolResources();
void StopToolResources();

namespace
{
struct qSSampleMaterial
{
    const char* m_pFile;
    const char* m_pShader;
    const char* m_pTexture;
    f32 m_fAlpha;
    u32 m_eTransparency;
    u32 m_eCullMode;
    bool m_bWireframe = false;
    // A flat colour of its own (rgb), or none.
    const f32* m_pColour = nullptr;
    // The texture's archive, "Textures" when none is named.
    const char* m_pTextureArchive = nullptr;
    // Drawn by the main family's forward transparent pass, with the forward lights.
    bool m_bForwardTransparent = false;
    // The parameter the texture binds to.
    const char* m_pTextureParam = "u_diffuse";
};

// The grass blades' green, found in screenshots of the world sample.
constexpr f32 kGrassColour[3] = {0.2f, 0.7f, 0.1f};

// The particle sample's ground under the fountain.
constexpr f32 kDeferredGroundColour[3] = {0.08f, 0.08f, 0.08f};

constexpr qSSampleMaterial kSampleMaterials[] = {
    {"Unlit.mat.ot", "u_Unlit", "Checker.png", 1.0f, MaterialTransparency_Opaque, 2},
    {"Lit.mat.ot", "u_Lit", "Rock_ALB.png", 1.0f, MaterialTransparency_Opaque, 2},
    {"Transparent.mat.ot", "u_Unlit", "Checker.png", 0.5f, MaterialTransparency_Blend, 0},
    // White, blended and lit by the forward lights that reach it.
    {"TransparentLit.mat.ot", "u_Lit", "Panel.png", 0.8f, MaterialTransparency_Blend, 2, false, nullptr, "Ui", true},
    {"Grass.mat.ot", "u_Grass_GS", nullptr, 1.0f, MaterialTransparency_Opaque, 0, false, kGrassColour},
    // A grey G-buffer surface: lit only by the deferred lights (the particle sample's ground).
    {"SampleDeferredGround.mat.ot", "u_GBufferPbr", nullptr, 1.0f, MaterialTransparency_Opaque, 0, false,
     kDeferredGroundColour},
};

// The render module's heat accumulator and the heat map's display: shader only.
constexpr qSSampleMaterial kHeatMapMaterials[] = {
    {"Mat_HeatAccumulator.mat.ot", "HeatMap\\HeatAccumulator", nullptr, 1.0f, MaterialTransparency_Opaque, 0},
    {"Mat_HeatDisplay.mat.ot", "HeatMap\\HeatDisplay", nullptr, 1.0f, MaterialTransparency_Opaque, 0},
};

// The game pipeline's final compositing ("PostFx" archive).
constexpr qSSampleMaterial kTkFinalCompositing{"Tk_FinalCompositing.mat.ot", "PostProcess\\Tk_FinalCompositing", nullptr,
                                               1.0f, MaterialTransparency_Opaque, 0};

// What the immediate renderer draws a mesh buffer with when its parameters name no usable material.
constexpr qSSampleMaterial kWireframe{"default_wireframe.mat.ot", "u_EmissiveColor", nullptr, 1.0f,
                                      MaterialTransparency_Opaque, 0, true};

// What billboard particles draw with unless their renderer names another material.
constexpr qSSampleMaterial kDefaultParticle{"default_particle.mat.ot", "u_DiffuseVxColor", "SoftRound.png", 1.0f,
                                            MaterialTransparency_Blend, 0};

// What lens flares draw with unless their settings name another material: the flare texture under
// the lens layer's "u_texture", tinted by each element's colour. The layer blends additively.
constexpr qSSampleMaterial kLensFlare{"Lens1.mat.ot", "u_LensFlare", "SoftRound.png", 1.0f, MaterialTransparency_Blend, 0,
                                      false, nullptr, nullptr, false, "u_texture"};

// What the splash videos draw with: their raw Y, Cb, Cr texels turned into RGB by the shader.
constexpr qSSampleMaterial kVideoDecode{"VideoDecode.mat.ot", "u_DecodeYUV", nullptr, 1.0f, MaterialTransparency_Opaque,
                                        0};

// The player sample's body: one flat violet that no other sample shows, found in screenshots.
constexpr f32 kPlayerBodyColour[3] = {0.625f, 0.0f, 1.0f};
constexpr qSSampleMaterial kPlayerBody{"SamplePlayerBody.mat.ot", "u_EmissiveColor", nullptr, 1.0f,
                                       MaterialTransparency_Opaque, 2, false, kPlayerBodyColour};

// The cinematic camera sample's cube and backdrop: flat red and grey, unlit.
constexpr f32 kCineCubeColour[3] = {1.0f, 0.0f, 0.0f};
constexpr f32 kCineBackdropColour[3] = {0.6f, 0.6f, 0.6f};
constexpr qSSampleMaterial kCineCube{"SampleCineCube.mat.ot", "u_EmissiveColor", nullptr, 1.0f,
                                     MaterialTransparency_Opaque, 2, false, kCineCubeColour};
constexpr qSSampleMaterial kCineBackdrop{"SampleCineBackdrop.mat.ot", "u_EmissiveColor", nullptr, 1.0f,
                                         MaterialTransparency_Opaque, 0, false, kCineBackdropColour};

// The line-of-sight sample's fan: flat yellow, unlit, seen from both sides.
constexpr f32 kLosFanColour[3] = {1.0f, 1.0f, 0.0f};
constexpr qSSampleMaterial kLosFan{"SampleLosFan.mat.ot", "u_EmissiveColor", nullptr, 1.0f, MaterialTransparency_Opaque,
                                   0, false, kLosFanColour};

// The test objects' level's plate under its localisation sentence: a flat near-black, unlit, so the
// white letters read over it.
constexpr f32 kTextPlateColour[3] = {0.04f, 0.05f, 0.08f};
constexpr qSSampleMaterial kTextPlate{"SampleTextPlate.mat.ot", "u_EmissiveColor", nullptr, 1.0f,
                                      MaterialTransparency_Opaque, 2, false, kTextPlateColour};

// The player sample's tool parts, each a flat unlit colour of its own, found in screenshots: the
// dummy target teal, the aspirable prop amber, the spray's drops light blue.
constexpr f32 kDummyTargetColour[3] = {0.0f, 0.5f, 0.5f};
constexpr f32 kAspirablePropColour[3] = {0.75f, 0.4f, 0.0f};
constexpr f32 kSprayDropColour[3] = {0.4f, 0.8f, 1.0f};
// The second player's companion: a flat yellow ball beside the violet player.
constexpr f32 kCompanionBodyColour[3] = {1.0f, 0.85f, 0.0f};
// The navigation samples' walkers: a flat green that no other sample shows; the seen area of the
// watcher that the root's settled camera shows: a flat blue of its own.
constexpr f32 kWalkerBodyColour[3] = {0.0f, 0.8f, 0.2f};
constexpr f32 kWatcherFanColour[3] = {0.2f, 0.35f, 1.0f};
constexpr qSSampleMaterial kToolParts[] = {
    {"SampleDummyTarget.mat.ot", "u_EmissiveColor", nullptr, 1.0f, MaterialTransparency_Opaque, 2, false, kDummyTargetColour},
    {"SampleAspirableProp.mat.ot", "u_EmissiveColor", nullptr, 1.0f, MaterialTransparency_Opaque, 2, false,
     kAspirablePropColour},
    {"SampleSprayDrop.mat.ot", "u_EmissiveColor", nullptr, 1.0f, MaterialTransparency_Opaque, 2, false, kSprayDropColour},
    {"SampleCompanionBody.mat.ot", "u_EmissiveColor", nullptr, 1.0f, MaterialTransparency_Opaque, 2, false,
     kCompanionBodyColour},
    {"SampleWalkerBody.mat.ot", "u_EmissiveColor", nullptr, 1.0f, MaterialTransparency_Opaque, 2, false, kWalkerBodyColour},
    {"SampleWatcherFan.mat.ot", "u_EmissiveColor", nullptr, 1.0f, MaterialTransparency_Opaque, 0, false, kWatcherFanColour},
};

bool WriteMaterial(const qSSampleMaterial& sample, const std::string& folder)
{
    qCMaterialPtr material = CreateDynamicMaterial();
    if (!material)
        return false;
    material->Lock();
    material->SetShader(qCTStringRef<>(sample.m_pShader));
    if (sample.m_pTexture)
    {
        qCTexturePtr texture;
        const u32 flags = 0;
        const char* archive = sample.m_pTextureArchive ? sample.m_pTextureArchive : "Textures";
        GetTextureLibrary().GetResource(qCResourceRef(qCTStringRef<>(archive), qCTStringRef<>(sample.m_pTexture)),
                                        &flags, texture);
        material->m_oParams.AddTextureParam(qCHashId(qCTStringRef<>(sample.m_pTextureParam)))->SetValue(texture);
        material->m_oParams.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(1.0f, 1.0f, 1.0f, sample.m_fAlpha));
    }
    else if (sample.m_bWireframe)
        material->m_oParams.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(1.0f, 1.0f, 1.0f, sample.m_fAlpha));
    else if (sample.m_pColour)
        material->m_oParams.AddVec4Param(qCHashId("u_color"_qs))
            ->SetValue(qCVec4(sample.m_pColour[0], sample.m_pColour[1], sample.m_pColour[2], sample.m_fAlpha));
    if (sample.m_bForwardTransparent)
    {
        qSMaterialPass* pass = material->m_vPasses.AppendDefault();
        pass->m_bEnabled = true;
        pass->m_iPassId = i32(kRenderPassFamilyMain);
        pass->m_iValue = i32(qCDefaultDeferredPBRRenderPipeline::kPassForwardTransparent);
    }
    material->m_bWireframe = sample.m_bWireframe;
    material->m_eTransparency = sample.m_eTransparency;
    material->m_eCullMode = sample.m_eCullMode;
    material->Unlock();

    qCTString<qChar> text;
    if (!SaveObjectToTextString(material.Get(), text))
    {
        std::fprintf(stderr, "qrsc mkmaterials: %s cannot be written as text\n", sample.m_pFile);
        return false;
    }
    const std::string path = folder + sample.m_pFile;
    const qCTString<> enginePath = FromPosixPath(path.c_str());
    const qCFilePath target(enginePath);
    qCTVector<u8> existing;
    if (FileExists(target) && ReadBinaryFile(target, existing) && existing.GetCount() == text.GetLength() &&
        std::memcmp(existing.GetData(), text.GetData(), text.GetLength()) == 0)
    {
        std::printf("%s: up to date\n", path.c_str());
        return true;
    }
    if (!WriteBinaryFile(target, text.GetData(), text.GetLength()))
    {
        std::fprintf(stderr, "qrsc mkmaterials: %s cannot be written\n", path.c_str());
        return false;
    }
    std::printf("%s: written\n", path.c_str());
    return true;
}
// The materials into a folder, made first when missing.
bool WriteMaterialsIn(const std::string& folder, std::initializer_list<const qSSampleMaterial*> samples)
{
    // The path refers to the string: both live to the end.
    const qCTString<> enginePath = FromPosixPath(folder.c_str());
    const qCFilePath path(enginePath);
    if (!FolderExists(path) && !CreateFolderWithParents(path, false))
    {
        std::fprintf(stderr, "qrsc mkmaterials: %s cannot be made\n", folder.c_str());
        return false;
    }
    bool ok = true;
    for (const qSSampleMaterial* sample : samples)
        ok = WriteMaterial(*sample, folder) && ok;
    return ok;
}
} // namespace

int MakeSampleMaterials(const char* root)
{
    char* absolute = root ? ::realpath(root, nullptr) : nullptr;
    if (!absolute)
    {
        std::fprintf(stderr, "usage: qrsc mkmaterials <root> (an existing folder)\n");
        return 2;
    }
    const std::string folder = std::string(absolute) + "/";
    std::free(absolute);
    const std::string materials = folder + "Materials/";
    const qCTString<> materialsPath = FromPosixPath(materials.c_str());
    const qCFilePath materialsFolder(materialsPath);
    if (!FolderExists(materialsFolder) && !CreateFolderWithParents(materialsFolder, false))
    {
        std::fprintf(stderr, "qrsc mkmaterials: %s cannot be made\n", materials.c_str());
        return 1;
    }
    SetResourceRoots(FromPosixPath(folder.c_str()));
    StartToolResources();
    GetResourceDatabase().m_bUseCache = false;
    bool ok = BuildDatabaseFromFolders();
    for (const qSSampleMaterial& sample : kSampleMaterials)
        ok = WriteMaterial(sample, materials) && ok;
    ok = WriteMaterial(kPlayerBody, materials) && ok;
    ok = WriteMaterial(kCineCube, materials) && WriteMaterial(kCineBackdrop, materials) && ok;
    ok = WriteMaterial(kLosFan, materials) && WriteMaterial(kTextPlate, materials) && ok;
    for (const qSSampleMaterial& sample : kToolParts)
        ok = WriteMaterial(sample, materials) && ok;
    ok = WriteMaterialsIn(folder + "@shaders/HeatMap/", {&kHeatMapMaterials[0], &kHeatMapMaterials[1]}) && ok;
    ok = WriteMaterialsIn(folder + "samples/Materials/", {&kWireframe, &kDefaultParticle}) &&
         WriteMaterial(kLensFlare, folder + "samples/") && ok;
    ok = WriteMaterialsIn(folder + "PostFx/Vignette/", {&kTkFinalCompositing}) && ok;
    ok = WriteMaterialsIn(folder + "Videos/", {&kVideoDecode}) && ok;
    StopToolResources();
    return ok ? 0 : 1;
}
