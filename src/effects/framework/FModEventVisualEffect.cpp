#include "effects/framework/FModEventVisualEffect.h"

#include "meta/MetaClass.h"

void qCFModEventVisualEffectSetting::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 1);
    meta->SetLabel("FMod event VFX"_qs);
}

void qCFModEventVisualEffect::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Visual effect sound"_qs);
}

Q_META_CLASS_REGISTER(qCFModEventVisualEffectSetting, qIVisualEffectSetting, MetaClassOption_NoCopy,
                      &qCFModEventVisualEffectSetting::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFModEventVisualEffect, qIVisualEffect, MetaClassOption_NoCopy,
                      &qCFModEventVisualEffect::_RegisterMembers)

qIMetaClass* qCFModEventVisualEffectSetting::GetRuntimeMetaClass() const
{
    return qCFModEventVisualEffect::GetStaticMetaClass();
}
