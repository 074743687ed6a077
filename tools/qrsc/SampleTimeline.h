// When the sample levels' logged events happen, in seconds of scene time from the game's start.
// The demo run checks that the lines come in this order at any frame rate: a line is logged up to
// two frames after its event (a frame lasts at most 0.1 s of scene time), and a chain of hops
// (a staging zone's switch, then its blend; the clip's four parts) drifts by up to a frame a hop, so
// events that do not cause each other lie half a second apart. Physics advances in fixed steps
// (the "Bullet" section of mkdata), so what the bodies do does not depend on the frame rate.
#pragma once

#include "platform/Types.h"

class qCGameLevel;

// A timer object of the level that calls the script method on the object at target once, seconds
// after the game's start.
void AddTimedCall(qCGameLevel& level, const char* timerName, f32 seconds, const char* target, u32 method);

namespace qSampleTimeline
{
// At once, in the first frame: the root entity's call, the orbit camera's detector, the gameplay
// detector, the logic idle state and the cut to camera A.
// 0.3 s: the second checkpoint becomes current.
constexpr f32 kCheckpointEvent = 0.3f;
// 0.7 s: the entity physics crate, dropped at the start, touches the plate.
// 1.0 s: the root timer; the camera timer forces the second staging zone active at the same time
// (timers of one class, started together), and its one-second blend ends at 2.0 s.
constexpr f32 kCameraSwitch = 1.0f;
constexpr f32 kCameraBlend = 1.0f;
// 1.5 s: the logic machine enters its alert state.
constexpr f32 kLogicAlert = 1.5f;
// The ramp's box is let go at 0.7 s and reaches the ramp's foot about 1.9 s later.
constexpr f32 kRampDrop = 0.7f;
// 3.1 s: the gameplay target is destroyed.
constexpr f32 kTargetHit = 3.1f;
// The terrain's box is let go at 2.9 s and lands about 0.75 s later.
constexpr f32 kTerrainDrop = 2.9f;
// 4.1 s: the walking mover (2 units a second) enters the watcher's box.
constexpr f32 kMoverEnters = 4.1f;
// 4.6 s: the physics sample's rest detector is switched on over the box resting since long.
constexpr f32 kRestCheck = 4.6f;
// The animated mesh's walk starts at 4.2 s; its tip is away at 4.9 s, when the detector waiting
// for its return is switched on, and back at about 5.1 s.
constexpr f32 kWalkStart = 4.2f;
constexpr f32 kWalkTipAway = 4.9f;
// The hero is sent at 3.8 s and arrives about 1.8 s later.
constexpr f32 kHeroSent = 3.8f;
// The entity's clip ends last, at about 6.6 s: an idle of 2 s, four walk cycles of 1 s and a run
// of 0.6 s.
constexpr f32 kClipWalkCycles = 4.0f;
// The heavy crate is spawned at 6.4 s and lies on its plate about 0.7 s later.
constexpr f32 kHeavyCrateDrop = 6.4f;
// The player sample's lantern starts on its route at once and follows it at 1 unit a second: it
// waits 2.5 s at its first pause point (2 units along) and reaches its second one (5 units along),
// where it stays, at 7.5 s; its smoothing brings it there about 0.3 s later.
constexpr f32 kLanternSpeed = 1.0f;
constexpr f32 kLanternFirstPause = 2.0f;
constexpr f32 kLanternFirstPauseTime = 2.5f;
constexpr f32 kLanternSecondPause = 5.0f;
// The combat arena's first wave spawns at 14.6 s and its enemies' timers end them 0.1 s later; the
// second wave's enemy follows 0.1 s after that and ends as well: the second wave is cleared at
// about 14.9 s (a frame later per hop at most).
constexpr f32 kCombatFirstWave = 14.6f;
constexpr f32 kCombatSecondWaveDelay = 0.1f;
constexpr f32 kCombatWaveEnemyLife = 0.1f;
// The combat mortar fires at 14.5 s; its shell lands 1 s later, at 15.5 s, after the arena's waves.
constexpr f32 kCombatMortarFire = 14.5f;
constexpr f32 kCombatMortarFlight = 1.0f;
// The navigation sample's crowd walkers set off at 4.8 s and cross 10 m at 2.5 units a second at
// most, arriving at about 9 s.
constexpr f32 kCrowdWalkersStart = 4.8f;
// The navigation walker sets off at once (2 units a second at most) and, round its wall, reaches
// the point behind it at about 10.5 s. The navigation door opens at 0.1 s and closes at 0.6 s; its
// second walker, sent round by the far passage, arrives at about 9.7 s (through the door it would
// have come at about 7.5 s, before the lantern).
// The combat sample's hero walks at 0.4 a second from x = -2.2, 1 behind a wall 4 wide and 5
// ahead of the watcher: it leaves the wall's shadow past x = 2.35, at about 11.5 s, after the
// navigation walker.
constexpr f32 kCombatHeroStartX = -2.2f;
constexpr f32 kCombatHeroSpeed = 0.4f;
// The combat sample's enemy is ready 1.6 s after that sighting and engages the hero at once (about
// 13.1 s, after the navigation crate); it strikes 0.6 s later (about 13.7 s).
constexpr f32 kCombatReadyDelay = 1.6f;
constexpr f32 kCombatStrikeDelay = 0.6f;
// The combat sample's corrupted zone: its three elements are cleansed 0.1 s apart, the last at
// 14.3 s, after the strike; the zone is cleared at once.
constexpr f32 kCorruptionCleansed = 14.3f;
// The quests sample: its quest starts at 0.1 s (it logs nothing then); a timer feeds the first
// objective (a count of 3) every 2.8 s, completing it at 8.4 s (between the lantern and the crowd walkers), and a second
// timer completes the last objective, and so the quest, at 11.0 s (between the navigation walker
// and the combat watcher).
constexpr f32 kQuestStart = 0.1f;
constexpr u32 kQuestCollectCount = 3;
constexpr f32 kQuestObjectiveDone = 8.4f;
constexpr f32 kQuestCompleted = 11.0f;
// The quests sample's lift waits 1 s, then rides 5.1 units at 1 unit a second: it arrives at 6.1 s,
// between the hero's arrival and the end of the entity's clip.
constexpr f32 kPlatformWait = 1.0f;
constexpr f32 kPlatformArrived = 6.1f;
// The navigation crate is spawned at 12.5 s, after every other event: the tile under it is rebuilt
// from the floor's collision in the next environment steps.
constexpr f32 kNavCrateSpawn = 12.5f;
// The navigation gap's link opens at 13.4 s; its jumper, waiting at the near edge, crosses and reaches
// its target about 2.9 s later (about 16.3 s), after the combat mortar.
constexpr f32 kNavGapLinkOpens = 13.4f;
// The combat patrol's villagers start walking at 10 s at about 2 units a second; the first comes
// within 1.5 of the fourth point, 18 units of path on, about 7.4 s later (about 17.4 s).
constexpr f32 kCombatPatrolStart = 10.0f;
// The navigation terrain's walker sets off at 16.4 s on the tiles made from its height map and walks
// 4 units at 2 a second (about 18.6 s, the last event).
constexpr f32 kNavTerrainWalkerSetsOff = 16.4f;
} // namespace qSampleTimeline
