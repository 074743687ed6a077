// What the cinematic blocs here share: the version gate of members added after 1.0 and the game
// scene their cinematic plays in.
#pragma once

#include "game_framework/CineBloc.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

// Whether a member added in minor version `minor` of the class is in the stream: when reading,
// the version the file records decides; when writing, the class's registered version (a class
// registered at an older version writes that version's layout).
inline bool HasStoredMember(qISerializer& s, u32 typeId, u32 minor)
{
    if (s.IsSaving() || s.IsReleasing())
    {
        const qIMetaClass* meta = FindMetaClassById(typeId, false);
        return !meta || meta->GetClassVersion().m_u16Minor >= minor;
    }
    return s.GetClassVersion(typeId).m_uMinor >= minor;
}

// The game scene of the bloc's cinematic; null without a cinematic or scene.
inline qCGameScene* GameSceneOf(const qICineBloc& bloc)
{
    return dynamic_cast<qCGameScene*>(bloc.GetScene());
}
