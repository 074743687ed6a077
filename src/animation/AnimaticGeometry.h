// The animatic geometry component: a game object's geometry animated by an animatics player, which
// the component advances every frame between game start and stop and whose pose it hands to the
// skinned graphic object.
#pragma once

#include "animation/Animatics.h"
#include "game_objects/GoCptGeometry.h"

class qCAnimGraphic3dObject;

class qCAnimaticGeometryGoCpt : public qCGoCptGeometry
{
    Q_META_CLASS(qCAnimaticGeometryGoCpt, 0x000023E8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr i32 kStepPriority = 0;

    qCAnimaticGeometryGoCpt() = default;
    ~qCAnimaticGeometryGoCpt() override;

    // The geometry's part, then the player.
    bool Serialize(qISerializer& s) override;
    // Files of the old name "qCGoCptGeometryAnm" load as this class where it is expected.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    // The player takes the scene as its context and activates; the skeleton goes to its node.
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;

    // The current timeline follows the owner, the player advances, the pose is handed over.
    void _GameUpdate(const qSTime& time);

    qCAnimGraphic3dObject* GetAnimatedObject() const;
    bool IsInStep() const { return m_pSteps != nullptr; }
    const qSWorldPose& GetWorldPose() const { return m_oWorldPose; }

    qCAnimaticsPlayer m_oPlayer;
    bool m_bWorldPose = true;

private:
    qSWorldPose m_oWorldPose;
    qCScheduler* m_pSteps = nullptr; // the step list joined, while in the step
    bool m_bStarted = false;
};
