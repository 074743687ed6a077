// Lens flares in levels: a settings object that only holds a flare description for the flares
// that name it, and a placed spawner whose flare sits at its own position, faces along its own z
// axis and is shown while the spawner is active.
#pragma once

#include "effects/lens_flares/LensFlare.h"
#include "game_objects/GameObject.h"
#include "game_objects/PosRotGo.h"
#include "render/Texture.h"

class qCLensFlareSettingsGo : public qIImmaterialGo
{
    Q_META_CLASS(qCLensFlareSettingsGo, 0x000D6003u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCLensFlareSettingsGo() = default;
    qCLensFlareSettingsGo(const qCLensFlareSettingsGo&) = delete;
    qCLensFlareSettingsGo& operator=(const qCLensFlareSettingsGo&) = delete;

    // The game-object part, then the settings group as an embedded object.
    bool Serialize(qISerializer& s) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCLensFlareSettingsGroup m_oSettingsGroup;
};

class qCLensFlareSpawner : public qCPosRotGo
{
    Q_META_CLASS(qCLensFlareSpawner, 0x1949A64Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCLensFlareSpawner();
    qCLensFlareSpawner(const qCLensFlareSpawner&) = delete;
    qCLensFlareSpawner& operator=(const qCLensFlareSpawner&) = delete;
    ~qCLensFlareSpawner() override;

    // The positioned part, then the flare component as an embedded object.
    bool Serialize(qISerializer& s) override;
    // Active shows the flare, inactive hides it.
    void SetActive(bool active) override;
    // A sphere of the query radius and a line along the z axis, in the request's colour, and the
    // editor icon "Editor\Icon\icon-lens-instance.png" in white (loaded on the first draw);
    // nothing when the third request is set.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    void Sc_Show() { SetActive(true); }
    void Sc_Hide() { SetActive(false); }

    // World position, world z axis, intensity 1.
    static void GetFlareSource(void* user, qSLensFlareSource& out);

    qCGoCptLensFlareRuntime& GetFlare() { return m_oFlare; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCGoCptLensFlareRuntime m_oFlare;
    qCTextureRef m_oIcon;
    bool m_bIconLoaded = false;
};
