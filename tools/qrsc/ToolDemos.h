// The tool UI demos: each fills the root level of its own tool sample roots
// ("qrsc mktoolsample <data> <output> <demo>"), run by tests/ui/toolkit/tool_demos/<demo>.sh.
// One line per demo in each list below.
#pragma once

class qCGameLevel;

using ToolDemoMaker = bool (*)(qCGameLevel& level);

struct qSToolDemo
{
    const char* name;
    ToolDemoMaker make;
};

// The makers, one per demo (their own files in tools/qrsc).
bool MakePropertyToolDemo(qCGameLevel& level);
bool MakeTreeToolDemo(qCGameLevel& level);
bool MakeTrackToolDemo(qCGameLevel& level);
bool MakeControlsToolDemo(qCGameLevel& level);
bool MakeDockToolDemo(qCGameLevel& level);
bool MakeGraphToolDemo(qCGameLevel& level);

// The demos by name: the name is the demo's script name without ".sh".
inline constexpr qSToolDemo kToolDemos[] = {
    {"Property", &MakePropertyToolDemo},
    {"Tree", &MakeTreeToolDemo},
    {"Track", &MakeTrackToolDemo},
    {"Controls", &MakeControlsToolDemo},
    {"Dock", &MakeDockToolDemo},
    {"Graph", &MakeGraphToolDemo},
    {nullptr, nullptr},
};
