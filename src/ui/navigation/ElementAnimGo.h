// An element animation shared by name: while the object is in a scene its animation, named after
// the object, is in the element animation manager, where descriptions and windows find it.
#pragma once

#include "game_objects/GameObject.h"
#include "ui/elements/ElementAnim.h"

class qC2dElementAnimGo : public qIImmaterialGo
{
    Q_META_CLASS(qC2dElementAnimGo, 0x0FBAE85Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    ~qC2dElementAnimGo() override;

    // The game-object base, then the animation.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;

    qC2dElementAnim m_oAnim;

private:
    bool m_bRegistered = false;
};
