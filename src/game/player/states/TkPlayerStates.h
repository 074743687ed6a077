// The player's game states in their least form: each is an enhanced state of its own class, so the
// controller, the animator and the lantern can tell them apart, with the few fields those read.
// Their own behaviour (moves, animations, timers) comes with the states themselves.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "game/player/states/TkAutoBumpState.h"
#include "game/player/states/TkFallState.h"
#include "game/player/states/TkGreetStates.h"
#include "game/player/states/TkJumpState.h"
#include "game/player/states/TkSpinBumpState.h"
#include "game/player/states/TkTurnAroundState.h"
#include "game/player/states/TkUseDoorState.h"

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

// The movement speed factor that the controller publishes while a tool state is the top-body state.
#define Q_TK_MOVE_FACTOR_FIELD f32 m_fMoveSpeedFactor = 1.0f;

#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_Spray Q_TK_MOVE_FACTOR_FIELD
#define Q_TK_PLAYER_STATE_FIELDS_Spray
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_PlayAnim
#define Q_TK_PLAYER_STATE_FIELDS_PlayAnim u32 m_uAnimation = 0; bool m_bLoop = false;
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_Bump
#define Q_TK_PLAYER_STATE_FIELDS_Bump
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_Sprint
// Phases 3, 4 and 5 end the sprint momentum; a stop request (the Vudu interactor's) ends the sprint.
#define Q_TK_PLAYER_STATE_FIELDS_Sprint u32 m_uPhase = 0; bool m_bStopRequested = false;
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_SplashJump
#define Q_TK_PLAYER_STATE_FIELDS_SplashJump u32 m_uEndJumpCount = 0; void EndJump() { ++m_uEndJumpCount; }
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_Fly
#define Q_TK_PLAYER_STATE_FIELDS_Fly
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_Slide
#define Q_TK_PLAYER_STATE_FIELDS_Slide
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_Hurt bool m_bDealsDamage = false;
#define Q_TK_PLAYER_STATE_FIELDS_Hurt
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_Death
#define Q_TK_PLAYER_STATE_FIELDS_Death
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_Reload Q_TK_MOVE_FACTOR_FIELD
#define Q_TK_PLAYER_STATE_FIELDS_Reload
#define Q_TK_PLAYER_STATE_SETTINGS_FIELDS_Vacuuming Q_TK_MOVE_FACTOR_FIELD
// Set while the vacuum pulls rather than pushes.
#define Q_TK_PLAYER_STATE_FIELDS_Vacuuming bool m_bAttracting = false;

Q_TK_PLAYER_STATE_CLASSES(Spray, 0x1377ED39u, 0x1377ED38u)
Q_TK_PLAYER_STATE_CLASSES(PlayAnim, 0x141E0780u, 0x141E0781u)
Q_TK_PLAYER_STATE_CLASSES(Bump, 0x13B77836u, 0x13B77840u)
Q_TK_PLAYER_STATE_CLASSES(Sprint, 0x13A8B87Bu, 0x13A8B87Cu)
Q_TK_PLAYER_STATE_CLASSES(SplashJump, 0x13B387D5u, 0x13B387D6u)
Q_TK_PLAYER_STATE_CLASSES(Fly, 0x13A51362u, 0x13A51363u)
Q_TK_PLAYER_STATE_CLASSES(Slide, 0x13EEBEDDu, 0x13EEBEDEu)
Q_TK_PLAYER_STATE_CLASSES(Hurt, 0x01F816F4u, 0x13B0E590u)
Q_TK_PLAYER_STATE_CLASSES(Death, 0x13B1D995u, 0x13B1D996u)
Q_TK_PLAYER_STATE_CLASSES(Reload, 0x13C0B50Eu, 0x13C0B513u)
Q_TK_PLAYER_STATE_CLASSES(Vacuuming, 0x13C5BCCDu, 0x13C5BCCCu)

// Whether state is of meta (or derived from it); false for none.
bool TkIsStateOf(const qIEntityCpnt* state, const qIMetaClass* meta);
template <class T>
bool TkIsState(const qIEntityCpnt* state)
{
    return TkIsStateOf(state, T::s_pMetaClass);
}

// The movement speed factor of a spray, reload or vacuuming state; 1 for any other state or none.
f32 TkTopStateMoveFactor(const qCEntityCpntEnhancedState* state);
