#include "game/player/states/TkPlayerStates.h"

#include "entity/EntityCategories.h"
#include "meta/MetaClass.h"

namespace
{
void FillStateSettings(qIMetaClass* meta, const char* label, bool wip)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    AddCategory(meta, wip ? MetaCategoryWipTiklins() : GetEntityCpntCategory("Tiklins"));
}
} // namespace

#define Q_TK_PLAYER_STATE_REGISTER(Name, label, wip)                                                             \
    namespace                                                                                                    \
    {                                                                                                            \
    void Fill##Name##StateSettings(qIMetaClass* meta) { FillStateSettings(meta, label, wip); }                   \
    }                                                                                                            \
    Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedState##Name##Settings, qCEntityCpntEnhancedStateSettings,         \
                          MetaClassOption_NoCopy, &Fill##Name##StateSettings)                                    \
    Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedState##Name, qCEntityCpntEnhancedState, MetaClassOption_None,     \
                          nullptr)                                                                               \
    const qIMetaClass* qCTkEntityCpntEnhancedState##Name##Settings::GetCpntMetaClass() const                      \
    {                                                                                                            \
        return qCTkEntityCpntEnhancedState##Name::s_pMetaClass;                                                  \
    }

Q_TK_PLAYER_STATE_REGISTER(Spray, "Tiklins Enhanced State - Spray", false)
Q_TK_PLAYER_STATE_REGISTER(PlayAnim, "TiklinsEnhanced State - PlayAnim", false)
Q_TK_PLAYER_STATE_REGISTER(Bump, "Tiklins Enhanced State - Bump", false)
Q_TK_PLAYER_STATE_REGISTER(Sprint, "Tiklins Enhanced State - Sprint", false)
Q_TK_PLAYER_STATE_REGISTER(SplashJump, "Tiklins Enhanced State - Splash Jump", false)
Q_TK_PLAYER_STATE_REGISTER(Fly, "Tiklins Enhanced State - Fly", false)
Q_TK_PLAYER_STATE_REGISTER(Slide, "Tiklins Enhanced State - Slide", false)
Q_TK_PLAYER_STATE_REGISTER(Hurt, "Tiklins Enhanced State - Hurt", false)
Q_TK_PLAYER_STATE_REGISTER(Death, "Tiklins Enhanced State - Death", false)
Q_TK_PLAYER_STATE_REGISTER(Reload, "Tiklins Enhanced State - Reload", false)
Q_TK_PLAYER_STATE_REGISTER(Vacuuming, "Tiklins Enhanced State - Vacuuming", false)

bool TkIsStateOf(const qIEntityCpnt* state, const qIMetaClass* meta)
{
    return state && meta && state->GetMetaClass() && state->GetMetaClass()->IsKindOf(meta);
}

f32 TkTopStateMoveFactor(const qCEntityCpntEnhancedState* state)
{
    if (!state || !state->GetSettings())
        return 1.0f;
    const qIEntityCpntSettings* settings = state->GetSettings();
    if (TkIsState<qCTkEntityCpntEnhancedStateSpray>(state))
        return static_cast<const qCTkEntityCpntEnhancedStateSpraySettings*>(settings)->m_fMoveSpeedFactor;
    if (TkIsState<qCTkEntityCpntEnhancedStateReload>(state))
        return static_cast<const qCTkEntityCpntEnhancedStateReloadSettings*>(settings)->m_fMoveSpeedFactor;
    if (TkIsState<qCTkEntityCpntEnhancedStateVacuuming>(state))
        return static_cast<const qCTkEntityCpntEnhancedStateVacuumingSettings*>(settings)->m_fMoveSpeedFactor;
    return 1.0f;
}
