// Every reflected class of the render pipeline, and the classes of other subsystems registered
// beside them, against the registry: name, type id, reflected base, class version, abstract flag
// and display text. A row of a later subsystem whose class is not registered yet is skipped, naming
// that subsystem; the pipeline's own rows and those of the subsystems below it must be present.
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// One expected class, written as a plain aggregate and filled by position in kRows, so a new or
// moved member means changing each row in step. The strings are literals with static storage,
// which lets GoogleTest copy a row freely without anyone owning the text. Several members have a
// value that turns a check off (a negative version, a null label), while a null base still demands
// something of the class: that it has no base.
struct SClassRow
{
    // Does three jobs: it is the search term for a plain row, the exact text the found class must
    // report, and the source of the test's own name through RowName. For a pointer row it is
    // written in template form, as in "qCTGoPtr<qCSpotLightShadowMaskGo>", and is not used for the
    // search.
    const char* m_pName;
    // For a plain row this is the id of the class itself. For a pointer row it is the id of the
    // class pointed to, which is why qCSpotLightShadowMaskGo and its pointer class both carry
    // 0x019DA503 in the table without conflicting.
    u32 m_uTypeId;
    // Names the direct base only, not the whole chain. qCViewRenderLayer gives
    // qCDependantRenderLayer here, and the step from there to qIRenderLayer is checked by the row
    // of qCDependantRenderLayer.
    const char* m_pBase; // null: no reflected base
    // The two numbers are given or left out together, because the test looks at the major number
    // alone to decide whether to compare both. Version 1.4 of qCSsgiRenderBlocSettings is written
    // 1, 4, and a row with no fixed version is written -1, -1.
    i32 m_iMajor, m_iMinor; // -1: not fixed here
    // Copy this from the class, not from its prefix: qIRenderLayer is true but qIRenderLayerFrame
    // is false, and qCMatrixGo is true although its name starts with qC. A true value also makes
    // the test try to create an instance and expect none.
    bool m_bAbstract;
    // Null turns the text check off for the row. It does not require the class to report an empty
    // label, so a class that gains a display text still passes until the text is written here.
    const char* m_pLabel; // null: none of its own
    // Decides whether a missing class is a skip or a failure, as MaySkip compares this text with
    // its list. It also appears in the messages, so a skipped row tells the reader whose class is
    // awaited.
    const char* m_pOwner;
    // A game-object pointer class, found by its key {0x010CCA92, pointee id}.
    bool m_bPointer;
};

// Each row becomes one test, so a wrong entry fails alone and the rest still run. The plain rows
// owned by the render pipeline fix the version, and some a display text. Rows of the other
// subsystems leave both open with -1, -1 and null, so for them only the name, id, base and
// abstract flag are compared. Order has no effect on the result, since no test reads a row other
// than its own.
const SClassRow kRows[] = {
    {"qCClearSettings", 0x0446F184u, nullptr, 1, 0, false, nullptr, "Render pipeline: render pipeline settings", false},
    {"qCRenderPipeline", 0x13FBFA12u, nullptr, 1, 0, false, nullptr, "Render pipeline: render pipeline and its frame", false},
    {"qIRenderPipelineSettings", 0x0F4DA6C7u, "qISerializable", 1, 2, true, "Render pipeline settings", "Render pipeline: render pipeline settings", false},
    {"qCEntityCpntRenderSettings", 0x10AC56C7u, "qIEntityCpnt", 1, 0, false, nullptr, "Render pipeline: render settings game objects", false},
    {"qCEntityCpntRenderSettingsSettings", 0x10AC56C9u, "qIEntityCpntSettings", 1, 0, false, "Render Settings", "Render pipeline: render settings game objects", false},
    {"qCRenderSettingsGo", 0x0F4DA6D3u, "qIImmaterialGo", 1, 3, false, "Render settings", "Render pipeline: render settings game objects", false},
    {"qCRenderSettingsZoneGo", 0x113A8D9Du, "qCDynPosRotGo", 1, 0, false, "Render Settings Zone", "Render pipeline: render settings game objects", false},
    {"qCDependantRenderLayer", 0x0507F533u, "qIRenderLayer", 1, 0, false, nullptr, "Render pipeline: render layers", false},
    {"qCViewRenderLayer", 0x04827AAEu, "qCDependantRenderLayer", 1, 0, false, nullptr, "Render pipeline: render layers", false},
    {"qIRenderLayer", 0x048278CBu, nullptr, 1, 0, true, nullptr, "Render pipeline: render layers", false},
    {"qIRenderLayerFrame", 0x14586A78u, nullptr, 1, 0, false, nullptr, "Render pipeline: render layers", false},
    {"qCLensRenderLayer", 0x04827A9Au, "qCDependantRenderLayer", 1, 0, false, nullptr, "Render pipeline: query and lens render layers", false},
    {"qCQueryRenderLayer", 0x0931D537u, "qIRenderLayer", 1, 0, false, nullptr, "Render pipeline: query and lens render layers", false},
    {"qCDefaultDeferredPBRAmbLightTypeMaterial", 0x130BDC30u, "qIDefaultDeferredPBRLightTypeMaterial", 1, 0, false, nullptr, "Render pipeline: light type materials", false},
    {"qCDefaultDeferredPBRDirLightTypeMaterial", 0x130BDC2Du, "qIDefaultDeferredPBRLightTypeMaterial", 1, 0, false, nullptr, "Render pipeline: light type materials", false},
    {"qCDefaultDeferredPBROmniLightTypeMaterial", 0x130BDC2Eu, "qIDefaultDeferredPBRLightTypeMaterial", 1, 0, false, nullptr, "Render pipeline: light type materials", false},
    {"qCDefaultDeferredPBRSpotLightTypeMaterial", 0x130BDC2Fu, "qIDefaultDeferredPBRLightTypeMaterial", 1, 0, false, nullptr, "Render pipeline: light type materials", false},
    {"qCGenPbrAmbLightTypeMaterial", 0x1095FC7Eu, "qILightTypeMaterial", 1, 0, false, nullptr, "Render pipeline: light type materials", false},
    {"qCGenPbrDirLightTypeMaterial", 0x1095FC7Du, "qILightTypeMaterial", 1, 0, false, nullptr, "Render pipeline: light type materials", false},
    {"qCGenPbrOmniLightTypeMaterial", 0x10877495u, "qILightTypeMaterial", 1, 0, false, nullptr, "Render pipeline: light type materials", false},
    {"qCGenPbrSpotLightTypeMaterial", 0x10DFBAE4u, "qILightTypeMaterial", 1, 0, false, nullptr, "Render pipeline: light type materials", false},
    {"qIDefaultDeferredPBRLightTypeMaterial", 0x130BDC2Cu, "qILightTypeMaterial", 1, 0, true, nullptr, "Render pipeline: light type materials", false},
    {"qILightTypeMaterial", 0x10877466u, nullptr, 1, 0, true, nullptr, "Render pipeline: light type materials", false},
    {"qCDefaultDeferredPBRRenderPipeline", 0x13FBFA43u, "qCRenderPipeline", 1, 0, false, nullptr, "Render pipeline: default deferred pipeline", false},
    {"qCDeferredPbrLightsRenderLayer", 0x10628B27u, "qCDependantRenderLayer", 1, 0, false, nullptr, "Render pipeline: deferred PBR lights layer", false},
    {"qCDeferredLightsRenderLayer", 0x0D33A1B4u, "qCDependantRenderLayer", 1, 0, false, nullptr, "Render pipeline: deferred lights layer", false},
    {"qCLightHarvester", 0x141E4A2Au, nullptr, 1, 0, false, nullptr, "Render pipeline: light harvester and lightmap settings", false},
    {"qCLmSettings", 0x00D006B1u, nullptr, 1, 1, false, nullptr, "Render pipeline: light harvester and lightmap settings", false},
    {"qCShadowRenderLayer", 0x04827A9Bu, "qIRenderLayer", 1, 0, false, nullptr, "Render pipeline: shadow layer and settings", false},
    {"qCShadowRenderSettings", 0x10BE6C58u, "qIRenderPipelineSettings", 1, 0, false, "Shadow Settings", "Render pipeline: shadow layer and settings", false},
    {"qCCascadeInfo", 0x14A87EDFu, "qISerializable", 1, 2, false, "Cascade info", "Render pipeline: cascaded shadow manager", false},
    {"qCPerformanceCascadeInfo", 0x14EFAB90u, "qISerializable", 1, 0, false, "Cascade Info", "Render pipeline: cascaded shadow manager", false},
    {"qCEntityCpntCascadedShadowController", 0x14BDED0Fu, "qIEntityCpntShadowController", 1, 0, false, nullptr, "Render pipeline: entity shadow controllers", false},
    {"qCEntityCpntCascadedShadowControllerSettings", 0x14BDED0Eu, "qIEntityCpntShadowControllerSettings", 1, 0, false, "Cascaded shadow controller", "Render pipeline: entity shadow controllers", false},
    {"qIEntityCpntShadowController", 0x14BDE00Eu, "qIEntityCpnt", 1, 0, true, nullptr, "Render pipeline: entity shadow controllers", false},
    {"qIEntityCpntShadowControllerSettings", 0x14BDE00Du, "qIEntityCpntSettings", 1, 0, true, "Shadow Controller", "Render pipeline: entity shadow controllers", false},
    {"qCSpotLightShadowMaskGo", 0x019DA503u, "qCMatrixGo", 1, 0, false, "Spot shadow mask", "Render pipeline: spot light shadow mask", false},
    {"qCTGoPtr<qCSpotLightShadowMaskGo>", 0x019DA503u, nullptr, -1, -1, false, nullptr, "Render pipeline: spot light shadow mask", true},
    {"qCPostFxRenderLayer", 0x04827AA7u, "qCDependantRenderLayer", 1, 0, false, nullptr, "Render pipeline: post-effect layer", false},
    {"qCBloomRenderBlocSettings", 0x113BB573u, "qIRenderPipelineSettings", 1, 0, false, "Bloom Settings", "Render pipeline: bloom bloc", false},
    {"qCInfiniteBlurRenderBlocSettings", 0x0F4DAD9Cu, "qIRenderPipelineSettings", 1, 2, false, "Infinite Blur Settings", "Render pipeline: infinite blur bloc", false},
    {"qCSsaoRenderBlocSettings", 0x0F4D9174u, "qIRenderPipelineSettings", 1, 3, false, "Ssao Settings", "Render pipeline: SSAO bloc", false},
    {"qCSsgiRenderBlocSettings", 0x109F7B70u, "qIRenderPipelineSettings", 1, 4, false, "Ssgi Settings", "Render pipeline: SSGI bloc", false},
    {"qCDistortRenderBlocSettings", 0x1146876Cu, "qIRenderPipelineSettings", 1, 0, false, "Distort Settings", "Render pipeline: distortion bloc", false},
    {"qCDepthFogSettings", 0x130AB66Au, "qIRenderPipelineSettings", 1, 0, false, "Depth Fog Settings", "Render pipeline: fog", false},
    {"qCFogCameraModifier", 0x0C09DECCu, "qCCameraModifier", 1, 0, false, nullptr, "Render pipeline: fog", false},
    {"qCFogSettings", 0x00001691u, nullptr, 1, 0, false, nullptr, "Render pipeline: fog", false},
    {"qCHeightFogSettings", 0x130AB66Bu, "qIRenderPipelineSettings", 1, 0, false, "Height Fog Settings", "Render pipeline: fog", false},
    {"qCColorGradingSettings", 0x0F7243DAu, "qIRenderPipelineSettings", 1, 0, false, "Color Grading Settings", "Render pipeline: colour grading and gamma", false},
    {"qCGammaRenderSettings", 0x11EB75B3u, "qIRenderPipelineSettings", 1, 0, false, "Gamma Settings", "Render pipeline: colour grading and gamma", false},
    {"qCDof2RenderBlocSettings", 0x113FA844u, "qIRenderPipelineSettings", 1, 2, false, "Dof2 Settings", "Render pipeline: depth of field", false},
    {"qCDofRenderBlocSettings", 0x0F5BE785u, "qIRenderPipelineSettings", 1, 1, false, "Dof Settings", "Render pipeline: depth of field", false},
    {"qIRenderCuller", 0x135B35C2u, nullptr, 1, 0, true, nullptr, "Render pipeline: render cullers", false},
    {"qCOcclusionSceneContext", 0x0BE736D0u, "qIGameSceneContext", 1, 0, false, "Occlusion scene context", "Render pipeline: occlusion culling", false},
    {"qCQuadOccluderGo", 0x0BE73868u, "qCMatrixGo", 1, 3, false, "Quad occluder", "Render pipeline: occlusion culling", false},
    {"qIOccludersRenderCuller", 0x13A8F7F9u, "qIRenderCuller", 1, 0, true, nullptr, "Render pipeline: occlusion culling", false},
    {"qCUIntLightWithDropDown", 0x10B99020u, "qISerializable", -1, -1, false, nullptr, "Application shell", false},
    {"qCUIntLightWithDropDownPerformanceValue", 0x10B99021u, "qIPerformanceProfileValue", -1, -1, false, nullptr, "Application shell", false},
    {"qC2dElementAnimGo", 0x0FBAE85Bu, "qIImmaterialGo", -1, -1, false, nullptr, "Game objects", false},
    {"qCBasicDetourMeshTileGo", 0x0DBC43C8u, "qCPosRotGo", -1, -1, false, nullptr, "Game objects", false},
    {"qCBasicDetourNavMeshByTilesGo", 0x0DBC43C7u, "qCGameObject", -1, -1, false, nullptr, "Game objects", false},
    {"qCBasicParticleHolderGo", 0x0200CE0Du, "qCPosRotGo", -1, -1, false, nullptr, "Game objects", false},
    {"qCDecalGo", 0x007FB450u, "qCGameObject", -1, -1, false, nullptr, "Game objects", false},
    {"qCDynMatrixGo", 0x0053BFF6u, "qCMatrixGo", -1, -1, true, nullptr, "Game objects", false},
    {"qCExtentGo", 0x0053BFF4u, "qCMatrixGo", -1, -1, true, nullptr, "Game objects", false},
    {"qCGoStateStaticMesh", 0x06B3FF59u, "qIGoState", -1, -1, false, nullptr, "Game objects", false},
    {"qCLensFlareSpawner", 0x1949A64Cu, "qCPosRotGo", -1, -1, false, nullptr, "Game objects", false},
    {"qCMatrixGo", 0x0053BFF5u, "qCGameObject", -1, -1, true, nullptr, "Game objects", false},
    {"qCPhysicStaticBoxGo", 0x0299A322u, "qCMatrixGo", -1, -1, false, nullptr, "Game objects", false},
    {"qCStaticColMeshGO", 0x02E85995u, "qCStaticMeshGO", -1, -1, false, nullptr, "Game objects", false},
    {"qCStaticMeshGO", 0x0000165Au, "qCGameObject", -1, -1, false, nullptr, "Game objects", false},
    {"qCUIGameButtonStyleGo", 0x0F447D0Au, "qIUIStyleGo", -1, -1, false, nullptr, "Game objects", false},
    {"qCUISplitPictureStyleGo", 0x0F44175Bu, "qIUIStyleGo", -1, -1, false, nullptr, "Game objects", false},
    {"qCUISplitScrollBarStyleGo", 0x0FA09FE8u, "qIUIStyleGo", -1, -1, false, nullptr, "Game objects", false},
    {"qCUITextStyleGo", 0x0F441757u, "qIUIStyleGo", -1, -1, false, nullptr, "Game objects", false},
    {"qITransformedGoCpt", 0x0B9EE7FCu, "qCGoComponent", -1, -1, false, nullptr, "Game objects", false},
    {"qIUIStyleGo", 0x0F441754u, "qIImmaterialGo", -1, -1, true, nullptr, "Game objects", false}, // an interface: out of the class lists
    {"qCBox3dShape", 0x000021D4u, "qI3dShape", -1, -1, false, nullptr, "Render modules", false},
    {"qCCylinder3dShape", 0x000021CAu, "qI3dShape", -1, -1, false, nullptr, "Render modules", false},
    {"qCMesh3dShape", 0x000021C0u, "qI3dShape", -1, -1, false, nullptr, "Render modules", false},
    {"qCSphere3dShape", 0x000021B6u, "qI3dShape", -1, -1, false, nullptr, "Render modules", false},
    {"qCMaterialDef", 0x040E5276u, "qISerializable", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParam", 0x04180BDAu, "qISerializable", -1, -1, true, nullptr, "Render resources", false},
    {"qCMaterialDefParamBool", 0x11032629u, "qCMaterialDefParam", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParamColor", 0x0518C620u, "qCMaterialDefParam", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParamCubeMapTexture", 0x0CB8FE47u, "qCMaterialDefParam", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParamFloat", 0x0418A240u, "qCMaterialDefParam", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParamFloat2", 0x0418A536u, "qCMaterialDefParam", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParamFloat3", 0x041880E3u, "qCMaterialDefParam", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParamInt", 0x1103278Eu, "qCMaterialDefParam", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParamList", 0x0C8DBCABu, "qISerializable", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParamMatrix4", 0x0C8ED5D5u, "qCMaterialDefParam", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefParamTexture", 0x04838D03u, "qCMaterialDefParam", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialDefRenderPass", 0x140BDA60u, "qISerializable", -1, -1, false, nullptr, "Render resources", false},
    {"qCMaterialEditionListEntry", 0x04DFD3EEu, "qISerializable", -1, -1, false, nullptr, "Render resources", false},
    {"qCMesh", 0x000016C0u, "qIResource", -1, -1, false, nullptr, "Render resources", false},
    {"qCBlitSqPow2ImageProcessor", 0x0D148D7Au, "qIImageProcessor", -1, -1, false, nullptr, "Shader and FX graphs", false},
    {"qCFillTransparentAlphaImageProcessor", 0x100DDB22u, "qIImageProcessor", -1, -1, false, nullptr, "Shader and FX graphs", false},
    {"qCPostFxGraph", 0x000016C4u, "qC2dGraph", -1, -1, false, nullptr, "Shader and FX graphs", false},
    {"qCShaderGraphPlugShadowTexture", 0x13A797A5u, "qI2dGraphPlug", -1, -1, false, nullptr, "Shader and FX graphs", false},
    {"qCSplitAlphaChannelYImageProcessor", 0x0DE1E15Fu, "qIImageProcessor", -1, -1, false, nullptr, "Shader and FX graphs", false},
    {"qCStretchSqPow2ImageProcessor", 0x0D148D79u, "qIImageProcessor", -1, -1, false, nullptr, "Shader and FX graphs", false},
    {"qCBeamGraphic3dObject", 0x124FBE08u, "qI3dObject", -1, -1, false, nullptr, "Scene graph and lights", false},
    {"qCEntityCpntOccluder", 0x13E7F7DBu, "qCEntityCpnt3dNode", -1, -1, false, nullptr, "Scene graph and lights", false},
    {"qCEntityCpntOccluderSettings", 0x13E7F7DAu, "qCEntityCpnt3dNodeSettings", -1, -1, false, nullptr, "Scene graph and lights", false},
    {"qCEntityCpntReflectionProbe", 0x1171D342u, "qIEntityCpnt", -1, -1, false, nullptr, "Scene graph and lights", false},
    {"qCEntityCpntReflectionProbeSettings", 0x1171D341u, "qIEntityCpntSettings", -1, -1, false, nullptr, "Scene graph and lights", false},
    {"qCEntityCpntSpotLight", 0x129BF849u, "qIEntityCpntLight", -1, -1, false, nullptr, "Scene graph and lights", false},
    {"qCEntityCpntSpotLightSettings", 0x129BF848u, "qIEntityCpntLightSettings", -1, -1, false, nullptr, "Scene graph and lights", false},
    {"qIEntityCpntLight", 0x10B99019u, "qCEntityCpnt3dNode", -1, -1, true, nullptr, "Scene graph and lights", false},
    {"qIEntityCpntLightSettings", 0x10B99018u, "qCEntityCpnt3dNodeSettings", -1, -1, true, nullptr, "Scene graph and lights", false},
    {"qCGoCptVirtualStick", 0x0167202Du, "qCGoComponent", -1, -1, false, nullptr, "Input", false},
    {"qCGoCptStaticShapeList", 0x005C6D89u, "qITransformedGoCpt", -1, -1, false, nullptr, "Physics", false},
    {"qCTkAmbLightTypeMaterial", 0x137DC0B6u, "qITkLightTypeMaterial", -1, -1, false, nullptr, "Game core", false},
    {"qCTkDirLightTypeMaterial", 0x137DC0B3u, "qITkLightTypeMaterial", -1, -1, false, nullptr, "Game core", false},
    {"qCTkEntityCpntLightCone", 0x144437A4u, "qCEntityCpnt3dGraphicObject", -1, -1, false, nullptr, "Game core", false},
    {"qCTkEntityCpntLightConeSettings", 0x144437A3u, "qCEntityCpnt3dGraphicObjectSettings", -1, -1, false, nullptr, "Game core", false},
    {"qCTkEntityCpntSunIdentifier", 0x13DD61A6u, "qIEntityCpnt", -1, -1, false, nullptr, "Game core", false},
    {"qCTkEntityCpntSunIdentifierSettings", 0x13DD61A5u, "qIEntityCpntSettings", -1, -1, false, nullptr, "Game core", false},
    {"qCTkOccludersTestGo", 0x14D93F73u, "qCPosRotGo", -1, -1, false, nullptr, "Game core", false},
    {"qCTkOmniLightTypeMaterial", 0x137DC0B4u, "qITkLightTypeMaterial", -1, -1, false, nullptr, "Game core", false},
    {"qCTkRenderPipeline", 0x13FBFA0Bu, "qCRenderPipeline", -1, -1, false, nullptr, "Game core", false},
    {"qCTkSpotLightTypeMaterial", 0x137DC0B5u, "qITkLightTypeMaterial", -1, -1, false, nullptr, "Game core", false},
    {"qCTkTpPlayerOnStartDependingOnPreviousLevel", 0x14FE5B30u, "qCGameObject", -1, -1, false, nullptr, "Game core", false},
    {"qITkLightTypeMaterial", 0x137DC0B2u, "qILightTypeMaterial", -1, -1, true, nullptr, "Game core", false},
    {"qCUIGameButtonDesc", 0x0F447CB6u, "qC2dElementDesc", -1, -1, false, nullptr, "Game UI", false},
    {"qCUIGameButtonStyle", 0x0F447CC0u, "qI2dElementStyle", -1, -1, false, nullptr, "Game UI", false},
    {"qCUINavigableDesc", 0x0F445683u, "qC2dElementDesc", -1, -1, false, nullptr, "Game UI", false},
    {"qCUINavigableListenerDesc", 0x128C1C6Fu, "qC2dElementDesc", -1, -1, false, nullptr, "Game UI", false},
    {"qCUINavigableZoneDesc", 0x0F519341u, "qC2dElementDesc", -1, -1, false, nullptr, "Game UI", false},
    {"qC3dParticleEffect", 0x04DD7318u, "qIRsRuntime", -1, -1, false, nullptr, "Particles", false},
    {"qCVisualEffectParticle", 0x081D3F7Bu, "qIVisualEffect", -1, -1, false, nullptr, "Particles", false},
    {"qCVisualEffectParticleSetting", 0x081D3F06u, "qIVisualEffectSetting", -1, -1, false, nullptr, "Particles", false},
    {"qI3dBillboardParticleRendererSettings", 0x04BF53F5u, "qI3dParticleRendererSetting", -1, -1, false, nullptr, "Particles", false},
    {"qC3dBeamEffect", 0x1245ED51u, "qIRsRuntime", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dBeamEffectSetting", 0x1245EE6Du, "qIRsSettings", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dParticleEffectSetting", 0x04DD72FDu, "qIRsSettings", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffect", 0x114F695Du, "qIRsRuntime", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectSetting", 0x114F696Cu, "qIRsSettings", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorAlphaRamp", 0x114F68E7u, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorAlphaRampSettings", 0x114F68EAu, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorColorConstant", 0x114F68FBu, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorColorConstantSettings", 0x114F6901u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorColorRamp", 0x114F68D7u, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorColorRampSettings", 0x114F68DAu, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorConstantSpeed", 0x11B7B254u, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorConstantSpeedSetting", 0x11B7B250u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorFadeTrailEnd", 0x1369772Fu, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorFadeTrailEndSettings", 0x13697732u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorFadeWithAge", 0x1180A7ABu, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorFadeWithAgeSettings", 0x1180A7BCu, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorForceField", 0x114F68CEu, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorForceFieldSettings", 0x114F68D3u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorGravityAxis", 0x114F7B37u, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorGravityAxisSettings", 0x114F68C1u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorGravityPoint", 0x114F68AFu, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorGravityPointSettings", 0x114F68B7u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorNoise", 0x114F6905u, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorNoiseSettings", 0x114F6909u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorRandomForce", 0x114F68C6u, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorRandomForceSettings", 0x114F68C9u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorSizeRamp", 0x114F68DEu, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorSizeRampSettings", 0x114F68E2u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorSpeedNorm", 0x11BE94C2u, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorSpeedNormSetting", 0x11BE94BBu, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorSplineDraw", 0x12F94EAAu, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorSplineDrawSettings", 0x12F94EABu, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorUvRamp", 0x114F690Eu, "qI3dTrailEffector", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEffectorUvRampSettings", 0x114F6912u, "qI3dTrailEffectorSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEmitterPoint", 0x1163569Cu, "qI3dTrailEmitter", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEmitterPointSettings", 0x116356A3u, "qI3dTrailEmitterSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEmitterStick", 0x114F6928u, "qI3dTrailEmitter", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qC3dTrailEmitterStickSettings", 0x114F6933u, "qI3dTrailEmitterSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCBeamEmittersSettings", 0x1245EE4Eu, "qIRsSettingsGroup", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCBeamModifiersSettings", 0x1245EE53u, "qIRsSettingsGroup", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCBeamRenderersSettings", 0x124FC437u, "qIRsSettingsGroup", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCGoCptLensFlareRuntime", 0x000D6005u, "qCGoComponent", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCLensFlareRuntimeHelper", 0x0BADA33Au, nullptr, -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCParticleEmittersSettings", 0x04BCC42Bu, "qIRsSettingsGroup", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCParticleModifiersSettings", 0x04BC3640u, "qIRsSettingsGroup", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCParticleRenderersSettings", 0x04BF47AAu, "qIRsSettingsGroup", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCRopeTrail3dObject", 0x04E67568u, "qITrailGraphic3dObject", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCTrailEmittersSettings", 0x114F6964u, "qIRsSettingsGroup", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCTrailModifiersSettings", 0x114F6968u, "qIRsSettingsGroup", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCTrailRenderersSettings", 0x13A8F132u, "qIRsSettingsGroup", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCVisualEffectBeam", 0x124634FAu, "qIVisualEffect", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCVisualEffectBeamSetting", 0x1246353Cu, "qIVisualEffectSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCVisualEffectTrail", 0x114F6988u, "qIVisualEffect", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qCVisualEffectTrailSetting", 0x114F698Cu, "qIVisualEffectSetting", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qI3dBeamEffector", 0x1245F35Au, "qIRsRuntime", -1, -1, true, nullptr, "Trails, beams and effects", false},
    {"qI3dBeamEffectorSetting", 0x1245F349u, "qIRsSettings", -1, -1, true, nullptr, "Trails, beams and effects", false},
    {"qI3dBeamEmitter", 0x12460A02u, "qIRsRuntime", -1, -1, true, nullptr, "Trails, beams and effects", false},
    {"qI3dBeamEmitterSetting", 0x124609AAu, "qIRsSettings", -1, -1, true, nullptr, "Trails, beams and effects", false},
    {"qI3dBillboardParticleRenderer", 0x04BF53AFu, "qI3dParticleRenderer", -1, -1, false, nullptr, "Trails, beams and effects", false},
    {"qI3dTrailEffector", 0x114F6920u, "qIRsRuntime", -1, -1, true, nullptr, "Trails, beams and effects", false},
    {"qI3dTrailEffectorSetting", 0x114F691Bu, "qIRsSettings", -1, -1, true, nullptr, "Trails, beams and effects", false},
    {"qI3dTrailEmitter", 0x114F694Cu, "qIRsRuntime", -1, -1, true, nullptr, "Trails, beams and effects", false},
    {"qI3dTrailEmitterSetting", 0x114F6947u, "qIRsSettings", -1, -1, true, nullptr, "Trails, beams and effects", false},
    {"qILensFlareRsRuntime", 0x04BEBF2Bu, "qIRsRuntime", -1, -1, true, nullptr, "Trails, beams and effects", false},
    {"qCEntityCpntLosOccluder", 0x0FB6D1AFu, "qIEntityCpnt", -1, -1, false, nullptr, "Point-network queries", false},
    {"qCEntityCpntLosOccluderSettings", 0x0FB6D1ABu, "qIEntityCpntSettings", -1, -1, false, nullptr, "Point-network queries", false},
    {"qCVfxControlCineBloc", 0x079D2BB4u, "qIDurationCineBloc", -1, -1, false, nullptr, "Cinematics", false},
    {"qCVfxEventCineBloc", 0x079D088Cu, "qICineBloc", -1, -1, false, nullptr, "Cinematics", false},
    {"qCDecalGoState", 0x077188B3u, "qIGoState", -1, -1, false, nullptr, "World building", false},
    {"qCFuzzField", 0x12C0C0D7u, nullptr, -1, -1, false, nullptr, "World building", false},
    {"qCUINavigableListener", 0x128C1C78u, "qCUIWindow", -1, -1, false, nullptr, "Tool UI", false},
    {"qCPlatformAttachPoint", 0x0ED072CAu, nullptr, -1, -1, false, nullptr, "no subsystem named", false},
};

// Rows of subsystems that come after the render pipeline may wait for their owner; every other
// row (the pipeline's own and the subsystems it builds on) must be registered. The game objects
// listed here (navigation tiles, particle holders, decals, UI styles...) are the one earlier
// group still waiting for their classes.
bool MaySkip(const char* owner)
{
    // The match is on the whole string, case included, so an owner in kRows must be spelled
    // exactly as it is here to be skippable. "Game core" is found and may wait. "Application
    // shell", "Render resources" and the "Render pipeline: ..." owners are not found, so a missing
    // class of theirs is a failure. Taking a name out of this list once its classes are registered
    // turns its skips into hard requirements.
    for (const char* later : {"Game objects", "Input", "Physics", "Game core", "Game UI", "Particles", "Trails, beams and effects",
                              "Point-network queries", "Cinematics", "World building", "Tool UI", "no subsystem named"})
        if (std::strcmp(owner, later) == 0)
            return true;
    // An owner that is not listed is treated as required. A new or misspelled owner therefore
    // shows up as a failure when its class is missing, not as a quiet skip.
    return false;
}

// Picks the lookup that suits the row and hands back the registry's own class object, or null when
// there is none. It makes no assertion itself: the test decides what null means, because that
// depends on the owner.
const qIMetaClass* FindRowClass(const SClassRow& row)
{
    // A plain class is searched by name and not by id, so that a wrong id in the registry is
    // reported as an id mismatch. Searching by id would make the same mistake look like a class
    // that is not registered.
    if (!row.m_bPointer)
        return FindMetaClassByName(row.m_pName, false);
    // A pointer class is identified by two numbers, the template and what it points to, so one
    // type id is not enough to tell it from its pointee. The key is built afresh for each lookup
    // and is needed only until the call below returns.
    qSMetaTypeKey key;
    // The template id goes in first and the pointee id second, matching the key form given at
    // m_bPointer. For the one pointer row of the table the parts are kTemplateId, then 0x019DA503.
    // Swapping the two calls would describe a different key.
    key.Append(qIGoPtrMetaClass::kTemplateId);
    key.Append(row.m_uTypeId);
    return FindMetaClassByKey(key);
}

// Holds no state of its own: the fixture only gives each test its row through GetParam and brings
// the registry up beforehand. The tests read the registry and do not change it through anything
// written here, so they can be run singly or in any order.
class ReflectedClassTable : public ::testing::TestWithParam<SClassRow>
{
protected:
    // GoogleTest calls this once, before the first test of the suite, and not once per row. It has
    // to come before any lookup, as FindRowClass reads the registry straight away. The rows
    // themselves need no such start, since they hold only literals and numbers.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Gives each generated test a readable suffix in place of a running index, so one class can be
// picked with a filter. The row for qCMesh runs as
// All/ReflectedClassTable.RegistryMatchesTheRow/qCMesh. The suffix also stays the same when rows
// are added above it, which an index would not.
std::string RowName(const ::testing::TestParamInfo<SClassRow>& info)
{
    // GoogleTest requires these suffixes to be non-empty and unique within the suite. Listing a
    // class twice would break that, and so would two names that differ only in characters dropped
    // below.
    std::string name;
    // Keeps ASCII letters and digits and drops everything else, because GoogleTest does not accept
    // characters such as angle brackets in a test name. "qCTGoPtr<qCSpotLightShadowMaskGo>"
    // becomes "qCTGoPtrqCSpotLightShadowMaskGo", which still differs from the pointee's own row.
    // The ranges are spelled out, so the result does not depend on the locale.
    for (const char* p = info.param.m_pName; *p; ++p)
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))
            name += *p;
    return name;
}
} // namespace

// Works in two stages. First it finds the class and its base, and ends early with a skip or a
// failure if either is absent. Then it compares what the class reports with the row. The
// comparisons mostly use EXPECT, so one run shows every mismatch of a row; ASSERT is kept for
// places where going on would use a null pointer or where the row has no business continuing.
TEST_P(ReflectedClassTable, RegistryMatchesTheRow)
{
    // A reference is enough, since GoogleTest keeps the parameter alive for the whole of the test.
    const SClassRow& row = GetParam();
    // May be null, so nothing may be read through it before the check that follows. Both ways out
    // of that block leave the test body, and everything after it can rely on a class being there.
    const qIMetaClass* meta = FindRowClass(row);
    if (!meta)
    {
        // For a required owner this fails and returns at once, so the skip below is reached only
        // by owners that MaySkip accepts. With the two lines swapped, a missing class of the
        // pipeline itself would be reported as skipped.
        ASSERT_TRUE(MaySkip(row.m_pOwner)) << row.m_pName << " (" << row.m_pOwner << ") is not registered";
        // The macro returns from the test body, which keeps the comparisons further down from
        // using the null class. The row is counted as skipped rather than passed, so the report
        // still shows what has not been checked.
        GTEST_SKIP() << row.m_pName << " belongs to " << row.m_pOwner << ", which does not register it yet";
    }
    // Registered ahead of its base: the owner has not landed the hierarchy yet.
    if (row.m_pBase && !row.m_bPointer && !FindMetaClassByName(row.m_pBase, false))
    {
        // The class exists here but the base it names does not, and comparing the two would only
        // repeat that. The owner asked about is that of the row, not of the base:
        // qCTkRenderPipeline may be skipped as "Game core", whereas qCShadowRenderSettings must
        // have its base present. Pointer rows and rows with a null base do not enter this block.
        ASSERT_TRUE(MaySkip(row.m_pOwner)) << row.m_pName << ": its base " << row.m_pBase << " is not registered";
        // Skips the whole row, not just the base comparison, so the id, version and label of the
        // class are also left unchecked until its base is registered.
        GTEST_SKIP() << row.m_pName << " belongs to " << row.m_pOwner << ", which does not register its base "
                     << row.m_pBase << " yet";
    }
    // Carries most weight for a pointer row, which was found by key: this is the only place where
    // its written name is compared. A plain row was already searched by this name.
    EXPECT_STREQ(meta->GetName().CStr(), row.m_pName);
    if (row.m_bPointer)
    {
        // The lookup returns the general class type, which has to be narrowed before the pointee
        // can be asked for. A class registered under the key but of another kind gives null here.
        const auto* pointer = dynamic_cast<const qIGoPtrMetaClass*>(meta);
        // ASSERT and not EXPECT, because the next line calls through the pointer and has to be
        // kept from running on null.
        ASSERT_NE(pointer, nullptr);
        // Compares the id that the class reports for its pointee with the one used to build the
        // key. This catches a class filed under one pointee while describing another.
        EXPECT_EQ(pointer->GetPointeeTypeId(), row.m_uTypeId);
        // The rest of the row does not apply to a pointer class. Its m_uTypeId belongs to the
        // pointee, and its base, version, label and abstract flag are placeholders that are not
        // compared.
        return;
    }
    // Goes from the class to its id; the line after goes back from the id to the class. Both
    // directions are needed, because a class can report the right number while the lookup by id
    // leads elsewhere.
    EXPECT_EQ(meta->GetTypeId(), row.m_uTypeId);
    // Compares addresses, so it fails both when the id finds nothing and when it finds a different
    // class. It follows that two plain rows for different classes cannot both pass with the same
    // id.
    EXPECT_EQ(FindMetaClassById(row.m_uTypeId, false), meta) << "another class holds the id";
    // May be null, which is the expected answer for a row without a base, such as qIRenderLayer.
    // In that branch the name of the base is read only to build the failure message, and
    // GoogleTest evaluates that message only when the check fails, thus only when the base is not
    // null.
    const qIMetaClass* base = meta->GetBaseClass();
    if (row.m_pBase)
    {
        // The base named by the row is known to be registered by now, but the class may still not
        // be linked to it. Stopping here keeps the name comparison from reading through null.
        ASSERT_NE(base, nullptr);
        // Compares by name, so the table needs no second column for the id of the base. That id is
        // checked by the base's own row when it has one, as qILightTypeMaterial does.
        EXPECT_STREQ(base->GetName().CStr(), row.m_pBase);
    }
    else
        EXPECT_EQ(base, nullptr) << base->GetName().CStr();
    // Zero is a real version number, so the test is for negative values and not for zero. The
    // minor number has no guard of its own: -1 there beside a fixed major would be converted to
    // 4294967295 and could not match a 16-bit version.
    if (row.m_iMajor >= 0)
    {
        // The conversion to unsigned keeps the value as written, since the guard above has ruled
        // out negative numbers.
        EXPECT_EQ(meta->GetClassVersion().m_u16Major, u32(row.m_iMajor));
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, u32(row.m_iMinor));
    }
    if (row.m_pLabel)
    {
        // The comparison is exact, including case. The table relies on this to tell "Cascade info"
        // of qCCascadeInfo from "Cascade Info" of qCPerformanceCascadeInfo.
        EXPECT_STREQ(meta->GetLabel().CStr(), row.m_pLabel);
    }
    // Checked in both directions, so a concrete class that is marked abstract fails just as an
    // abstract one that is not marked.
    EXPECT_EQ(meta->IsAbstract(), row.m_bAbstract);
    if (row.m_bAbstract)
    {
        // The flag alone is only a claim, so this checks that creation really yields nothing.
        // Concrete classes are not created here, which spares the test from running their
        // constructors and from having to release the objects.
        EXPECT_EQ(meta->CreateInstance(), nullptr);
    }
}

// ValuesIn copies the rows, and RowName supplies the suffix for each. A row added to kRows becomes
// a test without any change here.
INSTANTIATE_TEST_SUITE_P(All, ReflectedClassTable, ::testing::ValuesIn(kRows), RowName);
