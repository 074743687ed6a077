/*
 * Tests a state's class through its meta class, and uses that test to find the factor of a spray,
 * reload or vacuuming state, each in its own place.
 */
#include "game/player/states/TkPlayerStates.h"

#include "meta/MetaClass.h"

bool TkIsStateOf(const qIEntityCpnt* state, const qIMetaClass* meta)
{
    return state && meta && state->GetMetaClass() && state->GetMetaClass()->IsKindOf(meta);
}

f32 TkTopStateMoveFactor(const qCEntityCpntEnhancedState* state)
{
    if (!state || !state->GetSettings())
        return 1.0f;
    const qIEntityCpntSettings* settings = state->GetSettings();
    // A spray answers from the state object, the two below from their settings, so each cast
    // relies on the class test before it.
    if (TkIsState<qCTkEntityCpntEnhancedStateSpray>(state))
        return static_cast<const qCTkEntityCpntEnhancedStateSpray*>(state)->GetAnimFactor();
    if (TkIsState<qCTkEntityCpntEnhancedStateReload>(state))
        return static_cast<const qCTkEntityCpntEnhancedStateReloadSettings*>(settings)->m_fAnimFactor;
    if (TkIsState<qCTkEntityCpntEnhancedStateVacuuming>(state))
        return static_cast<const qCTkEntityCpntEnhancedStateVacuumingSettings*>(settings)->m_fAnimFactor;
    return 1.0f;
}
