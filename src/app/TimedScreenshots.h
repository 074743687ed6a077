// Screenshots a run takes by itself at named game times ("-screenshotat=<seconds>,..."): with the
// game advancing in fixed steps ("-fixedframetime="), the pictures are the same at any frame rate
// and under any load, where pictures asked for with the screenshot key come whenever the machine
// gets to them.
#pragma once

#include "kernel/containers/Vector.h"
#include "platform/Types.h"

struct qSApplicationArgs;

class qCTimedScreenshots
{
public:
    // A time counts as reached this close before it: float sums of a fixed step land near, not on.
    static constexpr f64 kReachedWithin = 0.0005;

    // Reads the switch from args; an absent switch names no time, a refused list (logged as an
    // error naming it) neither. Starts over from the first time.
    void ReadSwitch(const qSApplicationArgs* args);
    void SetTimes(const qCTVector<f64>& times);
    const qCTVector<f64>& GetTimes() const { return m_vTimes; }

    // Once a frame, with the game time the frame reached: when the next named time has come, asks
    // the engine for a screenshot of this frame and logs it with owner's name. One a frame: a
    // second time passed by the same frame comes with the next one. True when one was asked for.
    bool Update(f64 time, const char* owner);
    // The pictures asked for so far.
    u32 GetTaken() const { return m_uNext; }

private:
    qCTVector<f64> m_vTimes;
    u32 m_uNext = 0;
};
