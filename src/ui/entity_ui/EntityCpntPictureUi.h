// The picture UI component: a texture value and a colour value pushed into the picture, animated
// picture and split picture of the entity's screen.
#pragma once

#include "ui/entity_ui/EntityCpntGameUi.h"

class qCUIAnimPicture;
class qCUIPicture;
class qCUISplitPicture;

class qCEntityCpntPictureUiSettings : public qCEntityCpntWindowUiSettings
{
    Q_META_CLASS(qCEntityCpntPictureUiSettings, 266925649u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCEntityCpntPictureUiSettings();

    // Data below 1.3 holds, in place of the window base, the component base, the window name and
    // the game UI picker.
    bool Serialize(qISerializer& s) override;
    // The window UI base's rule, then files from before that base (AdoptWindowUiBase).
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oTexture;
    bool m_bUseColor = false;
    qCEntityCpntValuePicker m_oColor;
    bool m_bUseTexture = true;
};

class qCEntityCpntPictureUi : public qCEntityCpntWindowUi
{
    Q_META_CLASS(qCEntityCpntPictureUi, 266925652u)

public:
    qCEntityCpntPictureUi() = default;
    qCEntityCpntPictureUi(const qCEntityCpntPictureUi& other) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    void SetTexture(const qCEntityValueUnion& value);
    void SetColor(const qCEntityValueUnion& value);

    qCUIPicture* GetPicture() const { return m_pPicture; }
    qCUIAnimPicture* GetAnimPicture() const { return m_pAnimPicture; }
    qCUISplitPicture* GetSplitPicture() const { return m_pSplitPicture; }

private:
    qCEntityCpntValuePickerRt m_oTexture;
    qCEntityCpntValuePickerRt m_oColor;
    qCUIPicture* m_pPicture = nullptr;
    qCUIAnimPicture* m_pAnimPicture = nullptr;
    qCUISplitPicture* m_pSplitPicture = nullptr;
};
