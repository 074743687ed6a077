// The virtual stick component: one steering stick for its game object (a stick binding and a
// per-axis dead zone), saved with the level.
#pragma once

#include "game_framework/InputKeyAction.h"
#include "game_objects/GoComponent.h"

class qCGoCptVirtualStick : public qCGoComponent
{
    Q_META_CLASS(qCGoCptVirtualStick, 0x0167202Du)

public:
    qCGoCptVirtualStick() = default;

    // The binding's value with each component inside the dead zone set to 0.
    qCVec2 GetValue() const;
    // The component part, the binding (left-stick flag, eight key codes), then the dead zone.
    bool Serialize(qISerializer& s) override;

    qSInputStickBinding m_oBinding{true, qSInputStickBinding::kPadMain};
    f32 m_fDeadZone = 0.4f;
};
