// The saved state of an animated mesh: the animation playing when the state was taken, its time
// and speed, besides the static mesh's state.
#pragma once

#include "animation/Animation.h"
#include "game_objects/GoStateStaticMesh.h"
#include "resources/ResourceRef.h"

class qCAnimatedMeshGoState : public qCGoStateStaticMesh
{
    Q_META_CLASS(qCAnimatedMeshGoState, 0x0000B80Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCAnimatedMeshGoState() = default;
    qCAnimatedMeshGoState(const qCAnimatedMeshGoState&) = default;
    qCAnimatedMeshGoState& operator=(const qCAnimatedMeshGoState&) = default;

    // The static mesh state, the animation, its time, the highlight flag, then (from 1.1) the
    // speed; files of 1.0 keep speed 1.
    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCTResourceRef<qCAnimation> m_rrAnim;
    f32 m_fCurAnimTime = 0.0f;
    f32 m_fCurAnimSpeed = 1.0f;
    // Stored and restored; the game object neither sets nor reads it.
    bool m_bHilightActive = false;
};
