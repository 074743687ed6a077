// The basic pad controller: the main pad's two sticks (or the arrow keys) become two
// camera-relative horizontal directions, and the four face buttons keep four linked components of
// the entity active while held.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "game_framework/InputKeyAction.h"

class qCEntityCpntBasicPadControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntBasicPadControllerSettings, 0x0FFA55F6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr u32 kButtonCount = 4;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }

    const qCEntityCpntPicker& GetButtonPicker(u32 i) const;

    // Components active while buttons 1 to 4 are held.
    qCEntityCpntPicker m_oButton1Cpnt{this};
    qCEntityCpntPicker m_oButton2Cpnt{this};
    qCEntityCpntPicker m_oButton3Cpnt{this};
    qCEntityCpntPicker m_oButton4Cpnt{this};
};

class qCEntityCpntBasicPadController : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntBasicPadController, 0x0FFA5E12u)

public:
    static constexpr i32 kStepPriority = 1000;
    static constexpr u32 kMoveValueId = 0x0FFA5590u;
    static constexpr u32 kSecondValueId = 0x0FFA5584u;
    // "First pad button 0 QuadDown" and the three after it.
    static constexpr u32 kFirstButtonKey = 94;
    static constexpr f32 kDeadZone = 0.1f;

    qCEntityCpntBasicPadController();
    qCEntityCpntBasicPadController(const qCEntityCpntBasicPadController& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Buttons to their components, then both directions from the scene's camera.
    void PreUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    const qCInputKeyAction& GetButton(u32 i) const { return m_aoButtons[i]; }

    qSInputStickBinding m_oMoveStick{true, qSInputStickBinding::kPadMain};
    qSInputStickBinding m_oSecondStick{false, qSInputStickBinding::kPadMain};
    qCInputKeyAction m_aoButtons[qCEntityCpntBasicPadControllerSettings::kButtonCount];
    qIEntityCpnt* m_apButtonCpnts[qCEntityCpntBasicPadControllerSettings::kButtonCount] = {};
    qCEntityValueListeners m_vpMoveListeners;
    qCEntityValueListeners m_vpSecondListeners;
};
