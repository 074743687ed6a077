/*
 * Global values live in a map keyed by id, each record carrying its own listeners. DeclareValue
 * writes a record silently, while SetValue goes through Assign, whose result decides whether that
 * record's listeners are called. Components reach the map through the context looked up from their
 * scene.
 */
#include "entity/GlobalEntityValueSceneContext.h"

#include "game_framework/GameScene.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillContext(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Global entity values scene context"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCGlobalEntityValueSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, &FillContext)

void qCGlobalEntityValueSceneContext::DeclareValue(i32 id, const qCEntityValueUnion& value,
                                                   const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& iconPath)
{
    qCGlobalEntityValue* entry = m_oValues.Find(id);
    if (!entry)
        entry = m_oValues.InsertKey(id);
    if (!entry)
    {
        qLogError("Global entity values: no room left to declare \"%s\"", qCTString<qChar>(name).CStr());
        return;
    }
    entry->m_sName = name;
    entry->m_sIconPath = iconPath;
    entry->m_oValue.Assign(value);
}

void qCGlobalEntityValueSceneContext::SetValue(i32 id, const qCEntityValueUnion& value)
{
    qCGlobalEntityValue* entry = m_oValues.Find(id);
    // Assign returns true only for a changed payload, so a new unit alone is stored without a
    // call, while a NaN float is published every time.
    if (!entry || !entry->m_oValue.Assign(value))
        return;
    PublishEntityValue(entry->m_vListeners, qCEntityValueUnionArg(entry->m_oValue));
}

qCGlobalEntityValueSceneContext* GetGlobalValueContext(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCGlobalEntityValueSceneContext>(scene);
}
