// The tool UI in the program: at start the UI manager and the main window's desktop are made and
// handed to the engine, whose UI input calls then feed the manager; each frame the main window's
// view updates the manager and draws the desktop over its picture.
#pragma once

#include "maths/IntVector.h"

class qCRenderCommandBuffer;
class qCRenderTarget;
class qCUIDesktop;
class qCUIManager;
class qIRenderWindow;

// Makes the manager and desktop and installs the input calls (nothing when already made or
// without an engine); the stop takes them down again.
void StartToolUi();
void StopToolUi();

// The manager and desktop StartToolUi made (null outside a run).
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
