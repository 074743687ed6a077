// What the cinematic blocs here share: the version gate of members added after 1.0 and the game
// scene their cinematic plays in.
#pragma once

#include "game_framework/CineBloc.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"

// Whether a member added in minor version `minor` of the class is in the stream: always when
// writing, else when the file records that minor version or a later one.
inline bool HasStoredMember(qISerializer& s, u32 typeId, u32 minor)
{
    return s.IsSaving() || s.GetClassVersion(typeId).m_uMinor >= minor;
}

// The game scene of the bloc's cinematic; null without a cinematic or scene.
inline qCGameScene* GameSceneOf(const qICineBloc& bloc)
{
    return dynamic_cast<qCGameScene*>(bloc.GetScene());
}
