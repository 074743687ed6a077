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
    // The editor's preview: with the draw context's second editor flag set, a 15 x 10 rectangle
    // about the origin moved by the animation at the wall clock's time in the hour, looped over the
    // duration.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The same at a given wall-clock time (microseconds since 1970 UTC).
    void DrawPreviewAt(qCImRenderer& renderer, const qSGoDebugDrawParams& params, i64 wallMicroseconds) const;
    // Seconds (millisecond steps) since the hour began, modulo the duration; 0 for none.
    static f32 PreviewTime(i64 wallMicroseconds, f32 duration);

    qC2dElementAnim m_oAnim;

private:
    bool m_bRegistered = false;
};
