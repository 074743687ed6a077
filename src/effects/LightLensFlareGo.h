// A lens flare drawn at a light: the object points at a light object, feeds the light's world
// position and facing to its flare component, and shares the one lens render layer of the main
// pipeline with every other light lens flare in play.
#pragma once

#include "effects/GoCptLensFlare.h"
#include "game_objects/BaseLightGo.h"
#include "game_objects/GameObject.h"
#include "meta/GoPtr.h"

class qCLightLensFlareGo : public qIImmaterialGo
{
    Q_META_CLASS(qCLightLensFlareGo, 0x000D6001u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCLightLensFlareGo();
    qCLightLensFlareGo(const qCLightLensFlareGo&) = delete;
    qCLightLensFlareGo& operator=(const qCLightLensFlareGo&) = delete;
    ~qCLightLensFlareGo() override;

    // The game-object part, the light pointer, then the flare component as an embedded object.
    bool Serialize(qISerializer& s) override;
    // Resolves the light, then takes the shared layer (made by the main pipeline for the first
    // flare in play) for the flare's runtimes.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    // Gives the layer back (removed from the pipeline after the last flare) and drops the light.
    void OnExitScene() override;

    // Fills out from the light found at scene entry; without one, out is left as given.
    static void FillSource(void* user, qSLensFlareSource& out);

    qCTGoPtr<qCBaseLightGo>& GetLight() { return m_oLight; }
    qCGoCptLensFlare& GetFlare() { return m_oFlare; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void _LeavePlay();

    qCTGoPtr<qCBaseLightGo> m_oLight;
    qCGoCptLensFlare m_oFlare;
    bool m_bCounted = false; // among the flares in play
};
