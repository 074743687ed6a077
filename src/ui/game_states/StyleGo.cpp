/*
 * Game objects that each carry a UI style and publish it in the shared style manager while they
 * are in a scene. Entering names, registers and loads the style; leaving undoes this, with
 * m_bRegistered pairing the two. The fill functions give each class its label, version and
 * category when it is registered.
 */
#include "ui/game_states/StyleGo.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/game_states/WindowDesc.h"

namespace
{
void FillGo(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, 0);
}
// The interface stays out of the class lists; the concrete styles are listed under "Ui".
void FillStyleGo(qIMetaClass* meta)
{
    FillGo(meta, "Ui Style");
    meta->SetFlags(MetaClass_Abstract, true);
}
void FillConcreteStyleGo(qIMetaClass* meta, const char* label)
{
    FillGo(meta, label);
    SetClassCategory(meta, GetUiCategory());
}
void FillTextStyleGo(qIMetaClass* meta)
{
    FillConcreteStyleGo(meta, "Ui Text Style");
}
void FillSplitPictureStyleGo(qIMetaClass* meta)
{
    FillConcreteStyleGo(meta, "Ui SplitPicture Style");
}
void FillScrollBarStyleGo(qIMetaClass* meta)
{
    FillConcreteStyleGo(meta, "Ui Scrollbar Style");
}
void FillButtonStyleGo(qIMetaClass* meta)
{
    FillConcreteStyleGo(meta, "Ui Button Style");
}
} // namespace

bool qIUIStyleGo::Serialize(qISerializer& s)
{
    // The base data comes first and the edition parameters follow only if it succeeded; this order
    // is part of the stored layout.
    return qIImmaterialGo::Serialize(s) && s.SerializeObject(m_oEditionParams, "");
}

void qIUIStyleGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    // An object without a style, or one already registered, adds nothing, so a repeated entry
    // cannot register the style twice.
    if (!m_pStyle || m_bRegistered)
        return;
    // Named before it is added, so the manager receives the style under the object's current name.
    m_pStyle->m_sName = GetName();
    qC2dElementStyleMgr::Get().AddStyle(m_pStyle);
    m_bRegistered = true;
    m_pStyle->LoadResources();
}

void qIUIStyleGo::OnExitScene()
{
    if (m_pStyle && m_bRegistered)
    {
        m_pStyle->UnloadResources();
        qC2dElementStyleMgr::Get().RemoveStyle(m_pStyle);
        m_bRegistered = false;
    }
    qIImmaterialGo::OnExitScene();
}

Q_META_CLASS_REGISTER(qIUIStyleGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillStyleGo)
Q_META_CLASS_REGISTER(qCUITextStyleGo, qIUIStyleGo, MetaClassOption_NoCopy, &FillTextStyleGo)
Q_META_CLASS_REGISTER(qCUISplitPictureStyleGo, qIUIStyleGo, MetaClassOption_NoCopy, &FillSplitPictureStyleGo)
Q_META_CLASS_REGISTER(qCUISplitScrollBarStyleGo, qIUIStyleGo, MetaClassOption_NoCopy, &FillScrollBarStyleGo)
Q_META_CLASS_REGISTER(qCUIGameButtonStyleGo, qIUIStyleGo, MetaClassOption_NoCopy, &FillButtonStyleGo)
