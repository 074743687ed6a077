// Building blocks of the sample levels: a game object, an entity's spawner, a component, a picker's
// name and a component that logs a line when its signal fires (and one after which its entity
// despawns).
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpntGameCall.h"
#include "entity/EntityCpntTimer.h"
#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/Despawn.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"

#include <optional>

template <class T>
T* AddObject(qCGameLevel& level, const char* name)
{
    auto* object = new T();
    object->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(object);
    return object;
}

inline qCEntitySettings& AddEntity(qCGameLevel& level, const char* name, const qCVec3& at)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName(qCTStringRef<qChar>(name));
    spawner->SetPosition(at);
    spawner->m_bMayBeOutsideSectors = true;
    level.AddGameObject(spawner);
    return spawner->GetSettings();
}

// Without active, the component starts as its type's settings do.
template <class T>
T* AddCpnt(qCEntitySettings& entity, const char* name, std::optional<bool> active = std::nullopt)
{
    auto* settings = new T();
    settings->m_oName.SetNameString(qCTString<qChar>(name));
    if (active)
        settings->m_bInitiallyActive = *active;
    entity.AddCpntSettings(settings);
    return settings;
}

inline void Pick(qCEntityCpntPicker& picker, const char* name)
{
    picker.m_oMainId.SetNameString(qCTString<qChar>(name));
}

// Inactive: a state list or a detector starts it.
inline qCEntityCpntGameCallSettings& AddLogCpnt(qCEntitySettings& entity, const char* name, const char* message)
{
    auto* call = AddCpnt<qCEntityCpntGameCallSettings>(entity, name, false);
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>(message);
    log->m_eLevel = qSLogLevel::Info;
    call->m_oSignal.AddCall(log, true);
    return *call;
}

// A log that is the entity's last word: once it has logged, the entity despawns (a taken pickup,
// a marker that has seen what it watched for).
inline qCEntityCpntGameCallSettings& AddLastLogCpnt(qCEntitySettings& entity, const char* name, const char* message)
{
    auto& log = AddLogCpnt(entity, name, message);
    Pick(log.m_aoLinkedCpnts[0], "Despawn");
    AddCpnt<qCEntityCpntDespawnSettings>(entity, "Despawn", false);
    return log;
}

// One run of a timer (from the start when active), then the end component.
inline void AddDelay(qCEntitySettings& entity, const char* name, f32 seconds, const char* onEnd, bool active = false)
{
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(entity, name, active);
    timer->m_oDuration.m_oDefault.SetFloat(seconds);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnEnd, onEnd);
}

// Places the locator at that offset from its entity.
inline void OffsetLocator(qCEntity3dLocatorSettings& locator, const qCVec3& at)
{
    qCEntity3dTransformPicker& offset = locator.m_oOffset;
    offset.m_aoValues[qCEntity3dTransformPicker::PositionX].m_oDefault.SetFloat(at.m_fX);
    offset.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(at.m_fY);
    offset.m_aoValues[qCEntity3dTransformPicker::PositionZ].m_oDefault.SetFloat(at.m_fZ);
}
