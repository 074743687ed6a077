/*
 * Computes the shown value on demand from a start, a goal and the time left; the getters store
 * nothing. The orbit camera setters first freeze the shown state with Finish, then change the goal
 * and restart the clock, or write both ends to jump without a glide. Update counts the time down
 * and calls Finish once it has run out. The template is instantiated here for bool and for the
 * orbit camera state, with the type-specific members listed separately at the end.
 */
#include "maths/Transition.h"

#include "maths/Scalar.h"

namespace
{
f32 Clamp01(f32 x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 1.0f;
    return x;
}

// Weighting both ends returns exactly a at p = 0 and exactly b at p = 1 for finite values, which a
// + p * (b - a) does not guarantee.
f32 Mix(f32 a, f32 b, f32 p)
{
    return (1.0f - p) * a + p * b;
}

qCVec3 Mix(const qCVec3& a, const qCVec3& b, f32 p)
{
    const f32 q = 1.0f - p;
    return {q * a.m_fX + p * b.m_fX, q * a.m_fY + p * b.m_fY, q * a.m_fZ + p * b.m_fZ};
}
qSOrbitCameraState GetOrbitState(const qSOrbitCameraState& from, const qSOrbitCameraState& to, f32 p)
{
    // Starting from the goal means that anything not blended below, such as the field of view,
    // takes the goal's value at once.
    qSOrbitCameraState s = to;
    s.m_v3Target = Mix(from.m_v3Target, to.m_v3Target, p);
    const qCSpherical& a = from.m_oOrientation;
    const qCSpherical& b = to.m_oOrientation;
    s.m_oOrientation.m_fLongitude = WrapAngle(LerpAngle(a.m_fLongitude, b.m_fLongitude, p));
    f32 latitude = LerpAngle(a.m_fLatitude, b.m_fLatitude, p);
    // Latitude is held between the poles, while longitude is wrapped.
    if (latitude < -kHalfPi)
        latitude = -kHalfPi;
    else if (latitude > kHalfPi)
        latitude = kHalfPi;
    s.m_oOrientation.m_fLatitude = latitude;
    s.m_oOrientation.m_fRadius = Mix(a.m_fRadius, b.m_fRadius, p);
    s.m_fSize = Mix(from.m_fSize, to.m_fSize, p);
    return s;
}
} // namespace

// Does not look at m_bActive. With a duration of 0.4 and 0.1 left, the fraction before easing is
// 0.75; time left below 0 is clamped to 1.
template <class T>
f32 qCTEaseTransition<T>::GetProgress() const
{
    // A transition without duration is over at once (its fraction would be 0/0).
    const f32 e = m_fDuration > 0.0f ? Clamp01((m_fDuration - m_fRemaining) / m_fDuration) : 1.0f;
    // The second clamp keeps a curve that leaves [0, 1] from pushing the blends past either end.
    return Clamp01(qSEase::Evaluate(m_eEasing, e));
}

template <class T>
T qCTEaseTransition<T>::GetCurrent() const
{
    // The choice must be made at compile time: GetValue exists for bool alone, and GetOrbitState
    // takes camera states.
    if constexpr (std::same_as<T, bool>)
        return GetValue();
    else
        return m_bActive ? GetOrbitState(m_oFrom, m_oTo, GetProgress()) : m_oTo;
}

template <class T>
void qCTEaseTransition<T>::Finish()
{
    // Taken before anything is written, because GetCurrent reads both ends and the active flag. On
    // a transition at rest it is the goal, so the repeated calls from Update after the end change
    // nothing visible.
    const T current = GetCurrent();
    if constexpr (std::same_as<T, qSOrbitCameraState>)
    {
        // The field of view is not part of the glide.
        m_oFrom.m_v3Target = m_oTo.m_v3Target = current.m_v3Target;
        m_oFrom.m_oOrientation = m_oTo.m_oOrientation = current.m_oOrientation;
        m_oFrom.m_fSize = m_oTo.m_fSize = current.m_fSize;
    }
    else
    {
        m_oFrom = m_oTo = current;
    }
    m_bActive = false;
}

template class qCTEaseTransition<bool>;
template class qCTEaseTransition<qSOrbitCameraState>;

// Members for one of the two types follow the class instantiations above, which then leave them
// out (clang 14 would instantiate them for both types despite their constraints); each is
// instantiated on its own at the end.

// --- switch ----------------------------------------------------------------------------------------

template <class T>
bool qCTEaseTransition<T>::GetValue() const requires std::same_as<T, bool>
{
    if (!m_bActive)
        return m_oTo;
    // A switch has no value in between, so it shows the start up to and including an eased
    // progress of 0.5, then the goal.
    return GetProgress() <= 0.5f ? m_oFrom : m_oTo;
}

template <class T>
void qCTEaseTransition<T>::Set(bool value) requires std::same_as<T, bool>
{
    // Lets a caller pass the same value again and again without restarting the glide.
    if (value == m_oTo)
        return;
    // Must be read before the goal is overwritten, since GetValue depends on it.
    m_oFrom = GetValue();
    m_oTo = value;
    m_fRemaining = m_fDuration;
    m_bActive = true;
}

// With the goal false, progress 0.25 and the ends 10 and 20, w is 0.75 and the result 17.5, on its
// way down to 10.
template <class T>
f32 qCTEaseTransition<T>::Blend(f32 a, f32 b) const requires std::same_as<T, bool>
{
    const f32 p = GetProgress();
    const f32 w = m_oTo ? p : 1.0f - p;
    return (1.0f - w) * a + w * b;
}

// --- orbit camera ----------------------------------------------------------------------------------

template <class T>
qCVec3 qCTEaseTransition<T>::GetTargetPosition() const requires std::same_as<T, qSOrbitCameraState>
{
    // Finish may stop a glide with time still left, so at rest the goal is returned without asking
    // for the progress.
    if (!m_bActive)
        return m_oTo.m_v3Target;
    return Mix(m_oFrom.m_v3Target, m_oTo.m_v3Target, GetProgress());
}

// Needs no check for rest, because Finish makes both orientations equal. Finish stores the
// orientation from GetOrbitState, so the two blends have to agree or the view would jump when a
// glide is cut short.
template <class T>
qCSpherical qCTEaseTransition<T>::GetOrientation() const requires std::same_as<T, qSOrbitCameraState>
{
    qCSpherical out;
    qCSpherical::Lerp(out, m_oFrom.m_oOrientation, m_oTo.m_oOrientation, GetProgress());
    return out;
}

template <class T>
f32 qCTEaseTransition<T>::GetSize() const requires std::same_as<T, qSOrbitCameraState>
{
    if (!m_bActive)
        return m_oTo.m_fSize;
    return Mix(m_oFrom.m_fSize, m_oTo.m_fSize, GetProgress());
}

// Finish makes the new glide start from what is shown now. It also ends a running glide of the
// orientation where it stands, so position and size that should move together belong in this one
// call.
template <class T>
void qCTEaseTransition<T>::SetTarget(const qCVec3& target, f32 size) requires std::same_as<T, qSOrbitCameraState>
{
    Finish();
    m_oTo.m_v3Target = target;
    m_oTo.m_fSize = size;
    Restart();
}

template <class T>
void qCTEaseTransition<T>::SetTargetPosition(const qCVec3& target) requires std::same_as<T, qSOrbitCameraState>
{
    Finish();
    m_oTo.m_v3Target = target;
    Restart();
}

// Here it is the target and size that stop at their current values.
template <class T>
void qCTEaseTransition<T>::SetOrientation(const qCSpherical& orientation)
    requires std::same_as<T, qSOrbitCameraState>
{
    Finish();
    m_oTo.m_oOrientation = orientation;
    Restart();
}

// Writing both ends without Restart leaves the transition at rest, so the new position shows at
// once and other running glides stop too.
template <class T>
void qCTEaseTransition<T>::SetTargetPositionNow(const qCVec3& target) requires std::same_as<T, qSOrbitCameraState>
{
    Finish();
    m_oFrom.m_v3Target = m_oTo.m_v3Target = target;
}

template <class T>
void qCTEaseTransition<T>::SetOrientationNow(const qCSpherical& orientation)
    requires std::same_as<T, qSOrbitCameraState>
{
    Finish();
    m_oFrom.m_oOrientation = m_oTo.m_oOrientation = orientation;
}

template <class T>
void qCTEaseTransition<T>::SetSizeNow(f32 size) requires std::same_as<T, qSOrbitCameraState>
{
    Finish();
    m_oFrom.m_fSize = m_oTo.m_fSize = size;
}

// A new constrained member needs its own line here, as its definition is not visible to the files
// that include the header.
template bool qCTEaseTransition<bool>::GetValue() const;
template void qCTEaseTransition<bool>::Set(bool);
template f32 qCTEaseTransition<bool>::Blend(f32, f32) const;
template qCVec3 qCTEaseTransition<qSOrbitCameraState>::GetTargetPosition() const;
template qCSpherical qCTEaseTransition<qSOrbitCameraState>::GetOrientation() const;
template f32 qCTEaseTransition<qSOrbitCameraState>::GetSize() const;
template void qCTEaseTransition<qSOrbitCameraState>::SetTarget(const qCVec3&, f32);
template void qCTEaseTransition<qSOrbitCameraState>::SetTargetPosition(const qCVec3&);
template void qCTEaseTransition<qSOrbitCameraState>::SetOrientation(const qCSpherical&);
template void qCTEaseTransition<qSOrbitCameraState>::SetTargetPositionNow(const qCVec3&);
template void qCTEaseTransition<qSOrbitCameraState>::SetOrientationNow(const qCSpherical&);
template void qCTEaseTransition<qSOrbitCameraState>::SetSizeNow(f32);
