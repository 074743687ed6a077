// 2D element animations as the tool windows play them: an animation has a duration and, at a
// normalised time, writes a window's 2D transform (here a move and a scale about the window's
// centre, from a start to an end); the registry finds animations by name.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <map>
#include <string>

class qC2dElementAnim
{
public:
    virtual ~qC2dElementAnim() = default;

    f32 GetDuration() const { return m_fDuration; }
    // The transform (a, b, c, d, e, f: x' = a x + c y + e, y' = b x + d y + f) at time t in [0, 1]
    // for a window at (x, y) in root coordinates, of size (width, height).
    virtual void Evaluate(f32 t, i32 x, i32 y, i32 width, i32 height, f32 (&transform)[6]) const;

    f32 m_fDuration = 0.0f;
    f32 m_aStartOffset[2] = {0.0f, 0.0f};
    f32 m_aEndOffset[2] = {0.0f, 0.0f};
    f32 m_fStartScale = 1.0f;
    f32 m_fEndScale = 1.0f;
};

class qC2dElementAnimMgr
{
public:
    static qC2dElementAnimMgr& Instance();

    // The registry does not own the animations; a name registered again takes the new one.
    void Register(const qCTString<>& name, const qC2dElementAnim* anim);
    void Unregister(const qCTString<>& name);
    // Null for an empty or unknown name.
    const qC2dElementAnim* Find(const qCTString<>& name) const;

private:
    std::map<std::string, const qC2dElementAnim*> m_mAnims;
};
