#include "entity/gameplay/SimpleMove.h"

#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillSimpleMoveSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Simple Move (WIP Tiklins)"_qs);
    metaClass->SetVersion(qCEntityCpntSimpleMoveSettings::kVersionMajor, qCEntityCpntSimpleMoveSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryWipTiklins());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntSimpleMoveSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSimpleMoveSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSimpleMove, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntSimpleMoveSettings::qCEntityCpntSimpleMoveSettings()
    : m_oSpeedScalePicker(this, qCEntityValueUnion(1.0f), true)
{
}

bool qCEntityCpntSimpleMoveSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    qLogError("Simple Move '%s': the simple move's own fields cannot be %s yet", m_oName.GetNameString().CStr(),
              s.IsSaving() ? "stored" : "read");
    return false;
}

const qIMetaClass* qCEntityCpntSimpleMoveSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSimpleMove::s_pMetaClass;
}

void qCEntityCpntSimpleMove::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntSimpleMoveSettings*>(m_pSettings))
        m_oSpeedScale.Bind(m_pEntity, settings->m_oSpeedScalePicker);
}

void qCEntityCpntSimpleMove::UnresolveLinks()
{
    m_oSpeedScale.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

f32 qCEntityCpntSimpleMove::GetSpeed() const
{
    const f32 scale = m_oSpeedScale.GetSettings() ? m_oSpeedScale.GetFloat() : 1.0f;
    return m_fSpeed * scale;
}
