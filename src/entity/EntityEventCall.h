// The entity event call: level logic's way into an entity's named events. When it runs, it posts
// its event to the entity that its entity spawner object holds at that moment.
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/GameObject.h"
#include "meta/GoPtrMetaClass.h"

class qCEntitySpawnerEventCall : public qIGameCall
{
    Q_META_CLASS(qCEntitySpawnerEventCall, 0x51E7A001u)

public:
    qCEntitySpawnerEventCall() = default;
    qCEntitySpawnerEventCall(const qCEntitySpawnerEventCall&) = delete;
    qCEntitySpawnerEventCall& operator=(const qCEntitySpawnerEventCall&) = delete;

    bool Serialize(qISerializer& s) override;
    // "Post {event} to {spawner path}".
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Nothing when the pointer finds no spawner, the spawner holds no entity or the name is empty.
    void Call() override;
    // An empty or missing spawner pointer, or an empty event name, is a warning.
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;

    qCTGoPtrImpl<qCGameObject> m_pSpawner{this, 3};
    qCTString<qChar> m_sEventName;
};
