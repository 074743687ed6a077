// Styles shared between descriptions by living in a level: while the object is in a scene its
// style is registered under the object's name, so that descriptions naming it use it instead of
// their own. Element animations are shared the same way by qC2dElementAnimGo.
#pragma once

#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "ui/elements/ElementStyle.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/game_states/WindowDesc.h"

class qIUIStyleGo : public qIImmaterialGo
{
    Q_META_CLASS(qIUIStyleGo, 0x0F441754u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    // Registers the style under the object's name (taken now: a later rename waits for the next
    // entry) and loads its resources.
    void OnEnterScene() override;
    void OnExitScene() override;
    qI2dElementStyle* GetStyle() const { return m_pStyle; }

    qC2dElementEditionParam m_oEditionParams;

protected:
    qI2dElementStyle* m_pStyle = nullptr;

private:
    bool m_bRegistered = false;
};

template <class TStyle>
class qCTUIStyleGo : public qIUIStyleGo
{
public:
    qCTUIStyleGo() { m_pStyle = &m_oStyle; }
    qCTUIStyleGo(const qCTUIStyleGo&) = delete;
    qCTUIStyleGo& operator=(const qCTUIStyleGo&) = delete;

    bool Serialize(qISerializer& s) override { return qIUIStyleGo::Serialize(s) && s.SerializeObject(m_oStyle, ""); }

    TStyle m_oStyle;
};

class qCUITextStyleGo : public qCTUIStyleGo<qCTextStyle>
{
    Q_META_CLASS(qCUITextStyleGo, 0x0F441757u)
};

class qCUISplitPictureStyleGo : public qCTUIStyleGo<qCUISplitPictureStyle>
{
    Q_META_CLASS(qCUISplitPictureStyleGo, 0x0F44175Bu)
};

class qCUISplitScrollBarStyleGo : public qCTUIStyleGo<qCUISplitScrollBarStyle>
{
    Q_META_CLASS(qCUISplitScrollBarStyleGo, 0x0FA09FE8u)
};

class qCUIGameButtonStyleGo : public qCTUIStyleGo<qCUIGameButtonStyle>
{
    Q_META_CLASS(qCUIGameButtonStyleGo, 0x0F447D0Au)
};
