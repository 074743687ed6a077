/*
 * Defines the program-wide references to shaders, materials, UI levels, text tables and the sound
 * bank set, each pairing a resource category with a path inside it. A second part hands out the
 * hashed names of the light cone's shader parameters. The references are namespace-scope objects,
 * constructed during static initialisation from nothing more than two strings, while the hashed
 * names are built inside their getters.
 */
#include "game/core/TkGlobalResources.h"

#include "audio_video/fmod/EventProject.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "resources/GameStream.h"
#include "ui/LocalText.h"

qCTGlobalResourceRef<qCShader> g_oTkDirectCopyShader("shaders"_qs, "DirectCopy.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkFinalCopyShader("shaders"_qs, "PostProcess\\Tk_FinalCopy.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkSsaoShader("shaders"_qs, "PostProcess\\Tk_SsaoFx_RawN_nrml.px.ot"_qs);
// A second SSAO shader next to g_oTkSsaoShader, with a path of its own: the two are separate
// resources, and a change to one path leaves the other as it is.
qCTGlobalResourceRef<qCShader> g_oZidazSsaoShader("shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_SsaoFx_RawN.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkSsaoBlurShader("shaders"_qs, "PostProcess\\Tk_SsaoBlurFx.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkSsgiRayShader("shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_SsgiRayFx_RawN.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkSsgiTemporalShader("shaders"_qs,
                                                       "ZIDAZ\\PostProcess\\ZIDAZ_SsgiTemporalFilteringFx_RawN.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkSsgiBlurShader(
    "shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_EdgeAware_Directional_Gaussian_Blur.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkSsgiHistoryShader("shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_SsgiHistory.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkBloomBrightPassShader("shaders"_qs,
                                                          "ZIDAZ\\PostProcess\\ZIDAZ_16bBloomBrightPass.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkDeferredCompositingShader("shaders"_qs,
                                                              "PostProcess\\Tk_DeferredCompositing.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oTkFinalCompositingShader("shaders"_qs, "PostProcess\\Tk_FinalCompositing.px.ot"_qs);
// Shares its base name with the shader above but lies in the PostFx category and ends in .mat.ot,
// so the two references name different resources.
qCTGlobalResourceRef<qCMaterial> g_oTkFinalCompositingMaterial("PostFx"_qs, "Vignette\\Tk_FinalCompositing.mat.ot"_qs);
qCTGlobalResourceRef<qCMaterial> g_oTkBlindChildMaterial("PostFx"_qs, "Tk_BlindChild.mat.ot"_qs);
qCTGlobalResourceRef<qCMaterial> g_oTkNoBlindChildMaterial("PostFx"_qs, "Tk_NoBlindChild.mat.ot"_qs);
qCTGlobalResourceRef<qCGameStream> g_oTkHudLevel("Ui"_qs, "InGame\\HUD.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> g_oTkHudMessageBoxLevel("Ui"_qs, "InGame\\HudMessageBoxUiDesc.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> g_oTkLoadingScreenLevel("Ui"_qs, "Menus\\LoadingScreen.level.ot"_qs);
qCTGlobalResourceRef<qCGameStream> g_oTkPauseMenuLevel("Ui"_qs, "Menus\\PauseMenu.level.ot"_qs);
qCTGlobalResourceRef<qCLocalText> g_oTkCommonTexts("Texts"_qs, "Common~GAM.csv"_qs);
qCTGlobalResourceRef<qCLocalText> g_oTkNamesTexts("Texts"_qs, "Names~GAM.csv"_qs);
qCTGlobalResourceRef<qCLocalText> g_oTkQuestUiTexts("Texts"_qs, "QuestUI~GAM.csv"_qs);
qCTGlobalResourceRef<qCLocalText> g_oTkLangsTexts("Texts"_qs, "Langs~GAM.csv"_qs);
qCTGlobalResourceRef<qCFModEventProject> g_oTkSoundBankSet("Audio"_qs, "Bank\\Tiklins.bankset"_qs);

// Built on first use: no order among the program's static initialisers is relied on.
const qCHashId& GetTkLightIntensityId()
{
    // The first call constructs the static, once even when several threads arrive together. Later
    // calls return the same object, so a caller may keep the reference while the program runs. The
    // id is made from this exact spelling, which has to match the parameter's name in the shader;
    // the getters below follow the same pattern.
    static const qCHashId s_Id("p_LightIntensity"_qs);
    return s_Id;
}
const qCHashId& GetTkLightPositionId()
{
    static const qCHashId s_Id("p_LightPosition"_qs);
    return s_Id;
}
const qCHashId& GetTkLightDirectionId()
{
    static const qCHashId s_Id("p_LightDirection"_qs);
    return s_Id;
}
const qCHashId& GetTkLightLengthId()
{
    static const qCHashId s_Id("p_LightLength"_qs);
    return s_Id;
}
const qCHashId& GetTkLightColorId()
{
    static const qCHashId s_Id("p_LightColor"_qs);
    return s_Id;
}
