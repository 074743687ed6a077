// The resources and constants the game names once for the whole program: its pipeline's shaders
// and final material, its UI levels, its text tables, its sound bank set, the light cone's parameter names and the
// fogs' default colours. The references bind their class at engine start, are resolved only by
// their users and let their resource go at engine teardown.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/hashing/HashId.h"
#include "resources/GlobalResourceRef.h"

class qCShader;
class qCMaterial;
class qCGameStream;
class qCLocalText;
class qCFModEventProject;

extern qCTGlobalResourceRef<qCShader> g_oTkDirectCopyShader;
extern qCTGlobalResourceRef<qCShader> g_oTkFinalCopyShader;
extern qCTGlobalResourceRef<qCShader> g_oTkSsaoShader;
extern qCTGlobalResourceRef<qCShader> g_oZidazSsaoShader;
extern qCTGlobalResourceRef<qCShader> g_oTkSsaoBlurShader;
extern qCTGlobalResourceRef<qCShader> g_oTkSsgiRayShader;
extern qCTGlobalResourceRef<qCShader> g_oTkSsgiTemporalShader;
extern qCTGlobalResourceRef<qCShader> g_oTkSsgiBlurShader;
extern qCTGlobalResourceRef<qCShader> g_oTkSsgiHistoryShader;
extern qCTGlobalResourceRef<qCShader> g_oTkBloomBrightPassShader;
extern qCTGlobalResourceRef<qCShader> g_oTkDeferredCompositingShader;
extern qCTGlobalResourceRef<qCShader> g_oTkFinalCompositingShader;
extern qCTGlobalResourceRef<qCMaterial> g_oTkFinalCompositingMaterial;
extern qCTGlobalResourceRef<qCMaterial> g_oTkBlindChildMaterial;
extern qCTGlobalResourceRef<qCMaterial> g_oTkNoBlindChildMaterial;
extern qCTGlobalResourceRef<qCGameStream> g_oTkHudLevel;
extern qCTGlobalResourceRef<qCGameStream> g_oTkHudMessageBoxLevel;
extern qCTGlobalResourceRef<qCGameStream> g_oTkLoadingScreenLevel;
extern qCTGlobalResourceRef<qCGameStream> g_oTkPauseMenuLevel;
extern qCTGlobalResourceRef<qCLocalText> g_oTkCommonTexts;
extern qCTGlobalResourceRef<qCLocalText> g_oTkNamesTexts;
extern qCTGlobalResourceRef<qCLocalText> g_oTkQuestUiTexts;
extern qCTGlobalResourceRef<qCLocalText> g_oTkLangsTexts;
// The game's sound banks, held while play runs.
extern qCTGlobalResourceRef<qCFModEventProject> g_oTkSoundBankSet;

// The light cone's shader parameters.
const qCHashId& GetTkLightIntensityId();
const qCHashId& GetTkLightPositionId();
const qCHashId& GetTkLightDirectionId();
const qCHashId& GetTkLightLengthId();
const qCHashId& GetTkLightColorId();

inline constexpr qCColor kTkDepthFogColor{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr qCColor kTkDepthFogSunColor{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr qCColor kTkHeightFogColor{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr qCColor kTkSelectedSaveTitleColor{0.17f, 0.17f, 0.17f, 1.0f};
