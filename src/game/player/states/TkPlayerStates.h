// The player's game states in their least form: each is an enhanced state of its own class, so the
// controller, the animator and the lantern can tell them apart, with the few fields those read.
// Their own behaviour (moves, animations, timers) comes with the states themselves.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "game/player/states/TkAutoBumpState.h"
#include "game/player/states/TkBodyStates.h"
#include "game/player/states/TkBumpState.h"
#include "game/player/states/TkFallState.h"
#include "game/player/states/TkFlyState.h"
#include "game/player/states/TkGreetStates.h"
#include "game/player/states/TkJumpState.h"
#include "game/player/states/TkPlayAnimState.h"
#include "game/player/states/TkReloadState.h"
#include "game/player/states/TkSpinBumpState.h"
#include "game/player/states/TkSplashJumpState.h"
#include "game/player/states/TkSprayState.h"
#include "game/player/states/TkSprintState.h"
#include "game/player/states/TkTurnAroundState.h"
#include "game/player/states/TkUseDoorState.h"
#include "game/player/states/TkVacuumingState.h"

// One settings class and one state class per player state, both of their own type ids.
#define Q_TK_PLAYER_STATE_CLASSES(Name, settingsId, stateId)                                                     \
    class qCTkEntityCpntEnhancedState##Name##Settings : public qCEntityCpntEnhancedStateSettings                 \
    {                                                                                                            \
        Q_META_CLASS(qCTkEntityCpntEnhancedState##Name##Settings, settingsId)                                    \
                                                                                                                 \
    public:                                                                                                      \
        const qIMetaClass* GetCpntMetaClass() const override;                                                    \
        Q_TK_PLAYER_STATE_SETTINGS_FIELDS_##Name                                                                 \
    };                                                                                                           \
    class qCTkEntityCpntEnhancedState##Name : public qCEntityCpntEnhancedState                                   \
    {                                                                                                            \
        Q_META_CLASS(qCTkEntityCpntEnhancedState##Name, stateId)                                                 \
                                                                                                                 \
    public:                                                                                                      \
        qCTkEntityCpntEnhancedState##Name() = default;                                                           \
        qCTkEntityCpntEnhancedState##Name(const qCTkEntityCpntEnhancedState##Name&) = default;                   \
        Q_TK_PLAYER_STATE_FIELDS_##Name                                                                          \
    };


// Whether state is of meta (or derived from it); false for none.
bool TkIsStateOf(const qIEntityCpnt* state, const qIMetaClass* meta);
template <class T>
bool TkIsState(const qIEntityCpnt* state)
{
    return TkIsStateOf(state, T::s_pMetaClass);
}

// The animation factor of a spray, reload or vacuuming state; 1 for any other state or none.
f32 TkTopStateMoveFactor(const qCEntityCpntEnhancedState* state);
