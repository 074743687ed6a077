// The bloc that makes an entity's anim player blend to an animation for a stretch of a cinematic:
// the bloc's own evaluation node is the player's input and its time follows the cinematic.
#pragma once

#include "animation/AnimNode.h"
#include "animation/Animation.h"
#include "animation/EntityAnimNode.h"
#include "cinematics/EntityCineBlocs.h"
#include "resources/ResourceRef.h"

class qCEntity;
class qCEntityCpntAnimPlayer;

class qCEntityPlayAnimCineBloc : public qICineBloc, public qISelectorCineBlocPart, public qIEntityCpntBlendable
{
    Q_META_CLASS(qCEntityPlayAnimCineBloc, 0x12C33F03u)

public:
    static constexpr u16 kVersionMinor = 2;

    qCEntityPlayAnimCineBloc() : qISelectorCineBlocPart(this) {}
    qCEntityPlayAnimCineBloc(const qCEntityPlayAnimCineBloc&) = delete;
    qCEntityPlayAnimCineBloc& operator=(const qCEntityPlayAnimCineBloc&) = delete;

    // The bloc, selector, picker, player name, animation, speed, root motion (above 2 fails),
    // blend time; 1.0 and 1.1 files then hold two and one dropped floats; from 1.1 the fixed
    // duration flag and duration.
    bool Serialize(qISerializer& s) override;
    // The class label, then " '<file name after the last backslash>'" with an animation.
    void GetClassLabel(qCTString<qChar>& out) const override;
    bool HasDuration() const override { return m_bFixedDuration; }
    void SetDuration(f32 duration) override { m_fFixedDuration = duration; }
    // The fixed one, else the animation's length over |speed| (at least 0.1); 0 without either.
    f32 GetDuration() const override;
    // The blend-in ramp, then full weight.
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    // Pass 0: a warning when the animation file is missing.
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    // The node stays the player's input, frozen, until deactivation or another blend.
    void OnStop(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;

    qIAnimNode* GetAnimNode() override { return &m_oNode; }

    qCEntityCpntPicker m_oCpntPicker;
    qCHashId m_oAnimPlayerName;
    qCTResourceRef<qCAnimation> m_rAnimation;
    f32 m_fBlendTime = 0.2f;
    f32 m_fSpeed = 1.0f;
    qSRootMotion m_eRootMotion = qSRootMotion::None;
    bool m_bFixedDuration = false;
    f32 m_fFixedDuration = 1.0f;

    qCEntity* GetEntity() const { return m_pEntity; }
    qCEntityCpntAnimPlayer* GetAnimPlayer() const { return m_pAnimPlayer; }
    const qCAnimEvalNode& GetNode() const { return m_oNode; }

private:
    qCEntityCpntAnimPlayer* FindAnimPlayer(qCEntity* entity) const;
    void LoadAnimation();
    void PlayOn();
    void ReleasePlayer();
    // The entity's removal: the entity and its player are forgotten, the player untouched.
    void OnEntityRemoved(qCEntity* entity);

    qCEntity* m_pEntity = nullptr;               // not owned
    qCEntityCpntAnimPlayer* m_pAnimPlayer = nullptr; // not owned
    qCAnimEvalNode m_oNode;
    f32 m_fLocalTime = 0.0f;
};
