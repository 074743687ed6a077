#include "game/player/states/TkPlayerStates.h"

#include "entity/EntityCategories.h"
#include "meta/MetaClass.h"

namespace
{
[[maybe_unused]] void FillStateSettings(qIMetaClass* meta, const char* label, bool wip)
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
        return static_cast<const qCTkEntityCpntEnhancedStateSpray*>(state)->GetAnimFactor();
    if (TkIsState<qCTkEntityCpntEnhancedStateReload>(state))
        return static_cast<const qCTkEntityCpntEnhancedStateReloadSettings*>(settings)->m_fAnimFactor;
    if (TkIsState<qCTkEntityCpntEnhancedStateVacuuming>(state))
        return static_cast<const qCTkEntityCpntEnhancedStateVacuumingSettings*>(settings)->m_fAnimFactor;
    return 1.0f;
}
