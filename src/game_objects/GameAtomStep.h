// An object's membership in its class's per-frame array step of its scene's scaled step list.
// Each class that updates every frame keeps one: it joins only when it is not a member and leaves
// only when it is, so an object is never in its step twice nor removed when absent. The record
// keeps the list it joined, so the object leaves that list even when its scene changed meanwhile.
#pragma once

#include "app/Scheduler.h"

class qIGameSceneObject;

// The scaled step list of the object's scene; null when the object is in no scene.
qCScheduler* GetSceneScaledSteps(const qIGameSceneObject* object);

class qCGameAtomStepMembership
{
public:
    qCGameAtomStepMembership() = default;
    qCGameAtomStepMembership(const qCGameAtomStepMembership&) = delete;
    qCGameAtomStepMembership& operator=(const qCGameAtomStepMembership&) = delete;

    bool IsMember() const { return m_pSteps != nullptr; }
    qCScheduler* GetSteps() const { return m_pSteps; }

    // Joins TStep (a qCTGameAtomArrayScheduleStep) in the scaled list of the object's scene; false
    // when already a member or when the object is in no scene (nothing changes then).
    template <class TStep>
    bool Join(typename TStep::Object* object)
    {
        if (m_pSteps)
            return false;
        qCScheduler* steps = GetSceneScaledSteps(object);
        if (!steps)
            return false;
        TStep::Join(*steps, object);
        m_pSteps = steps;
        return true;
    }

    // Leaves TStep of the list joined; false when not a member.
    template <class TStep>
    bool Leave(typename TStep::Object* object)
    {
        if (!m_pSteps)
            return false;
        qCScheduler* steps = m_pSteps;
        m_pSteps = nullptr;
        TStep::Leave(*steps, object);
        return true;
    }

private:
    qCScheduler* m_pSteps = nullptr;
};
