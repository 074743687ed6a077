/*
 * Pushes a texture and a colour from entity values into up to three picture elements of the
 * entity's screen. The settings store the two pickers and a use flag for each, and their stored
 * layout depends on the minor version. ResolveLinks finds the elements and binds the runtime
 * pickers; OnActivate then applies the current values and subscribes to changes for the flags that
 * are set. SetTexture and SetColor serve both the first push and the later changes.
 */
#include "ui/entity_ui/EntityCpntPictureUi.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/Texture.h"
#include "ui/toolkit/UILabel.h"

namespace
{
void FillPictureUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Picture Ui"_qs);
    // Serialize compares the stored minor with fixed numbers, so a new stored field needs a higher
    // kVersionMinor and a matching condition there.
    metaClass->SetVersion(qCEntityCpntPictureUiSettings::kVersionMajor, qCEntityCpntPictureUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPictureUiSettings, qCEntityCpntWindowUiSettings, MetaClassOption_NoCopy,
                      &FillPictureUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPictureUi, qCEntityCpntWindowUi, MetaClassOption_None, nullptr)

qCEntityCpntPictureUiSettings::qCEntityCpntPictureUiSettings()
    : m_oTexture(this, qCEntityValueUnion(qCTextureRef()), true),
      m_oColor(this, qCEntityValueUnion(qCColor(1.0f, 1.0f, 1.0f, 1.0f)), true)
{
}

bool qCEntityCpntPictureUiSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The adoption is tried only when the window base's own rule returns false.
    return qCEntityCpntWindowUiSettings::UpgradeClassInfo(record) || AdoptWindowUiBase(record);
}

const qIMetaClass* qCEntityCpntPictureUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPictureUi::s_pMetaClass;
}

bool qCEntityCpntPictureUiSettings::Serialize(qISerializer& s)
{
    // The version is read before the base here, because the layout of the base itself depends on
    // it.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!SerializeWindowBase(s, v, 3))
        return false;
    if (!s.SerializeObject(m_oTexture, ""))
        return false;
    // Fields arrive by version: minor 1 holds the base and the texture, minor 2 adds the colour
    // flag and colour, minor 4 the texture flag. Data of minor 1 therefore keeps the defaults,
    // texture used and colour not.
    if (v >= 2 && (!s.SerializeBool(m_bUseColor, "") || !s.SerializeObject(m_oColor, "")))
        return false;
    return v < 4 || s.SerializeBool(m_bUseTexture, "");
}

void qCEntityCpntPictureUiSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntWindowUiSettings::LoadResources(owner);
    m_oTexture.AcquireValueResources();
    m_oColor.AcquireValueResources();
}

void qCEntityCpntPictureUiSettings::UnloadResources()
{
    m_oTexture.ReleaseValueResources();
    m_oColor.ReleaseValueResources();
    qCEntityCpntWindowUiSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntPictureUi::ResolveLinks()
{
    qCEntityCpntWindowUi::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntPictureUiSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // Each kind of element is looked up on its own and may be absent, which is why the setters
    // test each pointer separately.
    m_pPicture = static_cast<qCUIPicture*>(FindElementWindow(qCUIPicture::GetStaticMetaClass()));
    m_pAnimPicture = static_cast<qCUIAnimPicture*>(FindElementWindow(qCUIAnimPicture::GetStaticMetaClass()));
    m_pSplitPicture = static_cast<qCUISplitPicture*>(FindElementWindow(qCUISplitPicture::GetStaticMetaClass()));
    m_oTexture.Bind(m_pEntity, settings->m_oTexture);
    m_oColor.Bind(m_pEntity, settings->m_oColor);
}

void qCEntityCpntPictureUi::UnresolveLinks()
{
    // The pickers are unbound before the element pointers are dropped and before the base gives up
    // its links.
    m_oTexture.Unbind();
    m_oColor.Unbind();
    m_pPicture = nullptr;
    m_pAnimPicture = nullptr;
    m_pSplitPicture = nullptr;
    qCEntityCpntWindowUi::UnresolveLinks();
}

void qCEntityCpntPictureUi::OnActivate()
{
    qCEntityCpntWindowUi::OnActivate();
    const auto* settings = static_cast<const qCEntityCpntPictureUiSettings*>(m_pSettings);
    if (!settings)
        return;
    using Callback = qCEntityCpntValuePickerRt::ChangeCallback;
    // With the flag off there is neither a first push nor a callback, so this component leaves the
    // elements' texture untouched.
    if (settings->m_bUseTexture)
    {
        m_oTexture.SetChangeCallback(Callback::FromMember<&qCEntityCpntPictureUi::SetTexture>(this));
        SetTexture(m_oTexture.GetValue());
    }
    if (settings->m_bUseColor)
    {
        m_oColor.SetChangeCallback(Callback::FromMember<&qCEntityCpntPictureUi::SetColor>(this));
        SetColor(m_oColor.GetValue());
    }
}

void qCEntityCpntPictureUi::OnDeactivate()
{
    // Both callbacks are cleared without looking at the flags; one that was not set simply stays
    // empty.
    m_oTexture.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    m_oColor.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    qCEntityCpntWindowUi::OnDeactivate();
}

void qCEntityCpntPictureUi::SetTexture(const qCEntityValueUnion& value)
{
    // One texture pointer is shared by all the elements found. The plain picture takes it through
    // its setter, the other two by direct assignment.
    const qCTexturePtr texture(value.GetTexture());
    if (m_pPicture)
        m_pPicture->SetTexture(texture);
    if (m_pAnimPicture)
        m_pAnimPicture->m_oTexture = texture;
    if (m_pSplitPicture)
        m_pSplitPicture->m_oTexture = texture;
}

void qCEntityCpntPictureUi::SetColor(const qCEntityValueUnion& value)
{
    const qCColor& colour = value.GetColor();
    if (m_pPicture)
        m_pPicture->m_cColor = colour;
    if (m_pAnimPicture)
        m_pAnimPicture->m_cColor = colour;
    if (m_pSplitPicture)
        m_pSplitPicture->m_cColor = colour;
}
