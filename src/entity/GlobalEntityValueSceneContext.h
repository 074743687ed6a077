// The scene's global entity values: named values the game declares and updates (camera position,
// enemies in aggro...) that components read through value pickers with the global flag set.
#pragma once

#include "entity/EntityValue.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Map.h"
#include "kernel/text/String.h"

class qCGlobalEntityValue
{
public:
    qCTString<qChar> m_sName;
    qCTString<qChar> m_sIconPath;
    // Called in insertion order with the new value, only when it changed.
    qCEntityValueListeners m_vListeners;
    qCEntityValueUnion m_oValue;
};

class qCGlobalEntityValueSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCGlobalEntityValueSceneContext, 0x136EDB18u)

public:
    // Adds a record after any of the same id and tells no listener: an id declared twice has two
    // records, and the first is the one found and set.
    void DeclareValue(u32 id, const qCEntityValueUnion& value, const qCTStringRef<qChar>& name,
                      const qCTStringRef<qChar>& iconPath);
    // Drops every record.
    void Clear() { m_oValues.RemoveAll(); }
    // Assigns the value of a declared id and, when that changed it, calls its listeners; an id
    // never declared is ignored.
    void SetValue(u32 id, const qCEntityValueUnion& value);
    qCGlobalEntityValue* FindValue(u32 id) const { return m_oValues.Find(id); }
    const qCTMap<u32, qCGlobalEntityValue>& GetValues() const { return m_oValues; }

private:
    qCTMap<u32, qCGlobalEntityValue> m_oValues;
};

// The scene's global values context; null without one.
qCGlobalEntityValueSceneContext* GetGlobalValueContext(const qIGameScene* scene);
