/*
 * Registers two serialisable classes with the meta system and implements their storage, plus the
 * filling of the statistics sample from the running game. Each Serialize runs the same sequence of
 * calls for loading and saving, so the order of those calls is the stored layout. Capture goes
 * from the game's state stack to the root state's scene, and ends with the base class's own
 * capture.
 */
#include "game/core/TkSmallClasses.h"

#include "entity/Entity.h"
#include "entity/EntityCpntSettings.h"
#include "game/menus/TkRootGs.h"
#include "game/core/TkGameScene.h"
#include "game_framework/Game.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillAnimationOptions(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Animation Options"_qs);
    // Minor 1 marks files that hold the speed; qCTkAnimationOptions::Serialize tests for it.
    metaClass->SetVersion(1, 1);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillStatisticsSample(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCTkStatisticsSample::kVersionMajor,
                                                 qCTkStatisticsSample::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkStatisticsSample, qCStatisticsSample, MetaClassOption_None, &FillStatisticsSample)
Q_META_CLASS_REGISTER(qCTkAnimationOptions, qISerializable, MetaClassOption_None, &FillAnimationOptions)

bool qCTkStatisticsSample::Serialize(qISerializer& s)
{
    if (!qCStatisticsSample::Serialize(s))
        return false;
    // The level passes through a signed copy, so a negative stored number shows up in the range
    // check instead of turning into a huge u32.
    i32 level = i32(m_uLevel);
    if (!s.SerializeInt(level, nullptr))
        return false;
    if (!s.IsSaving() && (level < 0 || level > 21))
    {
        // Refused before m_uLevel is assigned, so the level keeps its earlier value; the base part
        // has already been read by then.
        qLogError("qCTkStatisticsSample: level %d is not one of 0 to 21: the sample is refused", level);
        return false;
    }
    m_uLevel = u32(level);
    return s.SerializeFloat(m_v3PlayerPosition.m_fX, nullptr) && s.SerializeFloat(m_v3PlayerPosition.m_fY, nullptr) &&
           s.SerializeFloat(m_v3PlayerPosition.m_fZ, nullptr) && s.SerializeString(m_sFirstName, nullptr) &&
           s.SerializeString(m_sSecondName, nullptr);
}

void qCTkStatisticsSample::Capture(bool withResources)
{
    qIGame* game = qIGame::GetInstance();
    auto* root = game ? static_cast<qCTkRootGs*>(game->GetStateStack().FindStateOfKind(qCTkRootGs::s_pMetaClass))
                      : nullptr;
    // Leaves before any member changes, and the base figures are not sampled either.
    if (!root)
        return;
    qCTkGameScene& scene = root->GetScene();
    m_uLevel = scene.GetCurrentLevel();
    // Without a player character the place is the origin; the rest is sampled all the same.
    const qCEntity* player = scene.GetPlayerEntity();
    m_v3PlayerPosition = player ? player->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    m_sFirstName = scene.GetCheckpointName();
    m_sSecondName = scene.GetSoftCheckpointName();
    qCStatisticsSample::Capture(withResources);
}

bool qCTkAnimationOptions::Serialize(qISerializer& s)
{
    if (!s.SerializeBool(m_bLoop, nullptr) || !s.SerializeUInt(m_uLoopCount, nullptr) ||
        !s.SerializeFloat(m_fMaxDuration, nullptr))
        return false;
    // Loading a 1.0 file ends here with success, and m_fSpeed keeps the value it had: 1 in a fresh
    // object.
    if (!s.IsSaving() && !s.IsReleasing() && s.GetClassVersion(kTypeId).m_uMinor < 1)
        return true;
    return s.SerializeFloat(m_fSpeed, nullptr);
}
