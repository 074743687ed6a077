// Eased transitions: a value glides from a start to a goal over a duration, by the eased fraction
// of the elapsed time. Used for smooth on/off switches and for the orbit cameras of the tool views.
#pragma once

#include "platform/Types.h"
#include "maths/Coordinates.h"
#include "maths/Ease.h"
#include "maths/Vector.h"

#include <concepts>

// The state of an orbit camera.
struct qSOrbitCameraState
{
    qCVec3 m_v3Target;                         // point looked at
    qCSpherical m_oOrientation{0.0f, 0.0f, 1.0f};
    f32 m_fSize = 10.0f;                       // view size the camera distance derives from
    f32 m_fFov = 70.0f;                        // field of view, degrees

    qSOrbitCameraState() = default;
    qSOrbitCameraState(const qCVec3& target, const qCSpherical& orientation, f32 size)
        : m_v3Target(target), m_oOrientation(orientation), m_fSize(size)
    {
    }
};

template <class T>
class qCTEaseTransition
{
public:
    qSEase::EType m_eEasing = qSEase::OutQuart;
    f32 m_fDuration = 0.4f; // seconds
    T m_oFrom{};            // value at the start of the running transition
    T m_oTo{};              // goal, and the value once the transition is over
    bool m_bActive = false;
    f32 m_fRemaining = 0.0f; // seconds left; may go below 0

    qCTEaseTransition() = default;
    qCTEaseTransition(const T& value, qSEase::EType easing, f32 duration)
        : m_eEasing(easing), m_fDuration(duration), m_oFrom(value), m_oTo(value)
    {
    }

    // The eased fraction of the elapsed time, in [0, 1].
    f32 GetProgress() const;
    void Restart()
    {
        m_fRemaining = m_fDuration;
        m_bActive = true;
    }
    // Stops at the value shown now: from and to both take it.
    void Finish();
    void Update(f32 dt)
    {
        m_fRemaining -= dt;
        if (m_fRemaining <= 0.0f)
            Finish();
    }

    // Switch transitions.
    bool GetValue() const requires std::same_as<T, bool>;
    void Set(bool value) requires std::same_as<T, bool>;
    // (1 - w) a + w b with w the progress towards the goal state (1 - progress when the goal is false).
    f32 Blend(f32 a, f32 b) const requires std::same_as<T, bool>;

    // Orbit camera transitions.
    qCVec3 GetTargetPosition() const requires std::same_as<T, qSOrbitCameraState>;
    qCSpherical GetOrientation() const requires std::same_as<T, qSOrbitCameraState>;
    f32 GetSize() const requires std::same_as<T, qSOrbitCameraState>;
    void SetTarget(const qCVec3& target, f32 size) requires std::same_as<T, qSOrbitCameraState>;
    void SetTargetPosition(const qCVec3& target) requires std::same_as<T, qSOrbitCameraState>;
    void SetOrientation(const qCSpherical& orientation) requires std::same_as<T, qSOrbitCameraState>;
    void SetTargetPositionNow(const qCVec3& target) requires std::same_as<T, qSOrbitCameraState>;
    void SetOrientationNow(const qCSpherical& orientation) requires std::same_as<T, qSOrbitCameraState>;
    void SetSizeNow(f32 size) requires std::same_as<T, qSOrbitCameraState>;

private:
    T GetCurrent() const;
};

extern template class qCTEaseTransition<bool>;
extern template class qCTEaseTransition<qSOrbitCameraState>;
