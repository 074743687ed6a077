// The combat samples' parts that another sample's view shows again: an arena of two waves, a wall
// that blocks line of sight and a watcher's fan of what it sees.
#pragma once

#include "maths/Vector.h"

class qCEntitySettings;
class qCGameLevel;

// The arena entity prefix + "Arena" at at, with the enemy kind prefix + "WaveEnemy" (a red
// capsule that its own timer ends life seconds after it spawns) and two spawn points: two enemies
// firstWave seconds after the arena starts, then one secondWaveDelay seconds after that wave ends.
qCEntitySettings& AddWaveArena(qCGameLevel& level, const char* prefix, const qCVec3& at, const qCVec3& pointA,
                               const qCVec3& pointB, f32 firstWave, f32 secondWaveDelay, f32 enemyLife);
// An entity whose rectangle (size along its x and z) blocks line of sight.
qCEntitySettings& AddLosWall(qCGameLevel& level, const char* name, const qCVec3& at, const qCVec2& size);
// The watcher's line of sight ("Sight"): the square of half-size radius round it that it sees,
// cut by the walls' shadows, drawn flat in that material lift above the watcher's feet (over a
// ground, not in it) and worked out again every frame.
void AddSightFan(qCEntitySettings& watcher, f32 radius, const char* material, f32 lift = 0.0f);
