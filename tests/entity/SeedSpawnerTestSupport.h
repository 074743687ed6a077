// Seed levels' building blocks: a named spawner in a level and a named component of its entity.
#pragma once

#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"

inline qCEntitySpawnerGo& AddSeedSpawner(qCGameLevel& level, const char* name)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName(qCTString<qChar>(qCTStringRef<qChar>(name)));
    level.AddGameObject(spawner);
    return *spawner;
}

template <class T>
T* AddSeedCpnt(qCEntitySpawnerGo& spawner, const char* name)
{
    auto* settings = new T();
    settings->m_oName.SetNameString(qCTString<qChar>(qCTStringRef<qChar>(name)));
    spawner.GetSettings().AddCpntSettings(settings);
    return settings;
}
