#pragma once

namespace widgets {

// How the browser engine's pages reach the screen. The engine draws its frames in software
// and hands them to the window as pictures, which the window paints like any other widget.
// Composed through OpenGL instead, the engine's frames make the whole window a GL surface:
// every repaint of any widget (each step of the walk animation) composes the whole window,
// and with the software GL driver of most machines without a graphics card a map's zoom or
// pan costs several times as much. A user who wants the engine's GL path sets Qt's
// QT_QUICK_BACKEND or QSG_RHI_BACKEND; they are left to decide.

/// Call once, before the application object is created.
void chooseWebEngineGraphics();

} // namespace widgets
