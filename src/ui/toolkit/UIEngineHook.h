// The tool UI in the program: before the engine starts the UI manager is made; the engine's start
// makes the main window's desktop through it, and the engine's UI input calls then feed the
// manager; each frame the main window's view updates the manager and draws the desktop over its
// picture, and every further window's view (a floating dock's) draws the manager's desktop it shows.
#pragma once

#include "maths/IntVector.h"

class qCRenderCommandBuffer;
class qCRenderTarget;
class qCUIDesktop;
class qCUIManager;
class qIRenderWindow;

// Makes the manager and installs the engine's UI calls (nothing when already made or without an
// engine); the engine's start makes the desktop through them and its teardown deletes it after the
// main window (a desktop still there at the stop goes with the manager). StartToolUi does both at
// once; the stop takes everything down again.
void InstallToolUi();
qCUIDesktop* CreateToolUiDesktop();
void StartToolUi();
void StopToolUi();

// The manager and desktop (null outside a run).
qCUIManager* GetToolUiManager();
qCUIDesktop* GetToolUiDesktop();

// One frame of the window's desktop: sized to the client area, the manager's update with the
// engine's frame time; DrawToolUi then draws it (needs a started render module).
void UpdateToolUi(qIRenderWindow* window, float frameTime);
void DrawToolUi(qIRenderWindow* window);

// A render window's desktop viewport records its desktop through this (installed while the tool
// UI runs): the desktop's windows drawn into the buffer for the viewport's target.
void RecordToolUiDesktop(qCUIDesktop* desktop, qCRenderCommandBuffer& buffer, const qCRenderTarget* target,
                         const qIRenderWindow* window, const qCUInt2& size);
