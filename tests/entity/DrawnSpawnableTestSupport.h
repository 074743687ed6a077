// A spawnable that counts the calls of its debug slot, and the settings that pool it.
#pragma once

#include "entity/Spawnable.h"

struct CDrawnSpawnable : qCSpawnable
{
    explicit CDrawnSpawnable(qCSpawnableSettings* settings, int& draws) : qCSpawnable(settings), m_rDraws(draws) {}
    void SpawnableDebugDraw() override { ++m_rDraws; }
    int& m_rDraws;
};

struct CDrawnSpawnableSettings : qCSpawnableSettings
{
    ~CDrawnSpawnableSettings() override { ReleasePool(); }
    qCSpawnable* CreateSpawnable() override { return new CDrawnSpawnable(this, m_iDraws); }
    int m_iDraws = 0;
};
