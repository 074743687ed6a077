#include "game/quests/TkQuestPickerSettings.h"

#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game/quests/TkQuestController.h"
#include "game_objects/GameObject.h"

void qCTkQuestPickerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    LoadQuestPicker(GetQuestPicker(), *this, owner);
}

void qCTkQuestPickerSettings::UnloadResources()
{
    // Released whole, not only its owner cleared: the scene's context and the quests it joined
    // may be gone before these settings are.
    GetQuestPicker().Release();
    qIEntityCpntSettings::UnloadResources();
}

void qCTkQuestPickerSettings::Check(u32, qCCheckReport& report, qCEntitySettings* owner)
{
    GetQuestPicker().Check(report, OwnerGo(owner));
}

const qCGameObject* qCTkQuestPickerSettings::OwnerGo(const qCEntitySettings* owner)
{
    return owner ? owner->GetOwnerGo() : nullptr;
}

bool qCTkQuestPickerSettings::IsSpawnerOwned(const qCEntitySettings* owner)
{
    const qCGameObject* go = OwnerGo(owner);
    return go && go->GetMetaClass()->IsKindOf(qCEntitySpawnerGo::s_pMetaClass);
}
