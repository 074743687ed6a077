// The cinematic play-anim component: when activated it poses a character of a cutscene, making it
// play up to two animations (main and top layer) through the play-animation states of its
// controller's state machines. The character is the one of a spawner object, or of its own entity.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game/core/TkSmallClasses.h"
#include "meta/GoPtr.h"

class qCTkEntityCpntBaseController;

class qCTkEntityCpntCinematicPlayAnimSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCinematicPlayAnimSettings, 0x141E077Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr u32 kMainAnimCount = 60;
    static constexpr u32 kTopAnimCount = 14;
    static constexpr u32 kIdle = 2;

    // The base; from 1.1 the target, main play flag, options and animation, then the same for the
    // top layer. An animation past its list fails the read.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override;
    void UnloadResources() override;

    qCTGoPtr<qCEntitySpawnerGo> m_oTarget{this, 3};
    bool m_bPlayMain = true;
    u32 m_eMainAnim = kIdle;
    qCTkAnimationOptions m_oMainOptions;
    bool m_bPlayTop = false;
    u32 m_eTopAnim = 0;
    qCTkAnimationOptions m_oTopOptions;
};

class qIGameSceneObject;

class qCTkEntityCpntCinematicPlayAnim : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCinematicPlayAnim, 0x141E077Du)

public:
    qCTkEntityCpntCinematicPlayAnim() = default;
    // The copy takes both links, and listens to the spawner as its source does, so that its link
    // goes with the spawner too.
    qCTkEntityCpntCinematicPlayAnim(const qCTkEntityCpntCinematicPlayAnim& other);
    ~qCTkEntityCpntCinematicPlayAnim() override;

    // Plays once per activation; a target that has spawned nothing yet plays nothing, and later
    // spawns are not waited for.
    void OnActivate() override;
    void OnDeactivate() override;

    qCTkEntityCpntBaseController* GetController() const { return m_pController; }
    qCEntitySpawnerGo* GetTarget() const { return m_pTarget; }
    // The spawner left its scene (its level unloaded): the links to it and its character go.
    void _OnSpawnerExitScene(qIGameSceneObject* spawner);

private:
    void ListenToTarget();
    void Forget();
    void _OnTargetGone(qCEntity* entity);

    qCEntitySpawnerGo* m_pTarget = nullptr;
    qCTkEntityCpntBaseController* m_pController = nullptr;
};
