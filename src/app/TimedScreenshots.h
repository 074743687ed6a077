// Game times a switch of the command line names ("-screenshotat=<seconds>,..."): with the game
// advancing in fixed steps ("-fixedframetime="), the pictures taken at them are the same at any
// frame rate and under any load, where pictures asked for with the screenshot key come whenever
// the machine gets to them. "-logtimeat=<seconds>,..." only logs a line at each: a test that needs
// the game to have run for a while waits for the line, not for the clock, which a loaded machine
// spends on few frames.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/system/Log.h"
#include "platform/Types.h"

#include <string>

struct qSApplicationArgs;

// The times a switch names, reached in order, one a frame; each logged as
// "<owner>: <what> at <reached> s of game time (asked for <named> s)".
class qCNamedGameTimes
{
public:
    // A time counts as reached this close before it: float sums of a fixed step land near, not on.
    static constexpr f64 kReachedWithin = 0.0005;

    // prefix: the switch with its "=" ("-logtimeat="); what: the word of the logged line. Both
    // are kept, not copied.
    qCNamedGameTimes(const char* prefix, const char* what) : m_pPrefix(prefix), m_pWhat(what) {}
    virtual ~qCNamedGameTimes() = default;

    // Reads the switch from args; an absent switch names no time, a refused list (logged as an
    // error naming it) neither. Starts over from the first time.
    void ReadSwitch(const qSApplicationArgs* args);
    void SetTimes(const qCTVector<f64>& times);
    const qCTVector<f64>& GetTimes() const { return m_vTimes; }

    // Once a frame, with the game time the frame reached: when the next named time has come and
    // Reach takes it, logs it with owner's name. One a frame: a second time passed by the same
    // frame comes with the next one. True when one was reached.
    bool Update(f64 time, const char* owner);
    // The times reached so far.
    u32 GetTaken() const { return m_uNext; }

protected:
    // What a reached time does; false leaves it due for the next frame.
    virtual bool Reach() { return true; }

private:
    const char* m_pPrefix;
    const char* m_pWhat;
    qCTVector<f64> m_vTimes;
    u32 m_uNext = 0;
};

// "-screenshotat=": each reached time asks the engine for a screenshot of its frame.
class qCTimedScreenshots : public qCNamedGameTimes
{
public:
    qCTimedScreenshots() : qCNamedGameTimes("-screenshotat=", "screenshot") {}

protected:
    // Without an engine nothing can be taken: the time stays due.
    bool Reach() override;
};

// "-screenshoton=<text>": the first line the main loop logs that holds the text asks the engine for
// a screenshot of that line's frame. A screen that stands for a frame or two (the play's loading
// screen before its load starts, on its own clock) is pictured in the frame the game names, where
// the screenshot key's picture comes whenever the machine gets to it. Lines of other threads take
// none: their frame is not known. A log sink put in place after the watch goes before it.
class qCLoggedLineScreenshot
{
public:
    qCLoggedLineScreenshot() = default;
    qCLoggedLineScreenshot(const qCLoggedLineScreenshot&) = delete;
    qCLoggedLineScreenshot& operator=(const qCLoggedLineScreenshot&) = delete;
    ~qCLoggedLineScreenshot() { SetText(""); }

    // Reads the switch from args: an absent or empty one watches nothing.
    void ReadSwitch(const qSApplicationArgs* args);
    // Watches the log for the text (nothing for an empty one), not taken yet.
    void SetText(const char* text);
    bool IsTaken() const { return m_bTaken; }

private:
    static void Write(qSLogLevel::EType level, const char* text, void* self);

    std::string m_sText;
    qSLogSink m_oPrevious;
    bool m_bWatching = false;
    bool m_bTaken = false;
};
