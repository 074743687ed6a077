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
    // Finds or inserts the record of the id (records stay in signed id order) and sets its name,
    // icon and value; declaring an id again replaces them and keeps its listeners, told nothing.
    void DeclareValue(i32 id, const qCEntityValueUnion& value, const qCTStringRef<qChar>& name,
                      const qCTStringRef<qChar>& iconPath);
    // Drops every record.
    void Clear() { m_oValues.RemoveAll(); }
    // Assigns the value of a declared id and, when that changed it, calls its listeners; an id
    // never declared is ignored.
    void SetValue(i32 id, const qCEntityValueUnion& value);
    qCGlobalEntityValue* FindValue(i32 id) const { return m_oValues.Find(id); }
    const qCTMap<i32, qCGlobalEntityValue>& GetValues() const { return m_oValues; }

private:
    qCTMap<i32, qCGlobalEntityValue> m_oValues;
};

// The scene's global values context; null without one.
qCGlobalEntityValueSceneContext* GetGlobalValueContext(const qIGameScene* scene);
