#pragma once

namespace widgets {

// The OpenGL context that the browser engine's contexts share with the window's. Creating it
// loads the system's GL driver (with a software renderer tens of MB and a pool of threads),
// which a window that never shows a web page does not need: so it is named as the program
// starts and created only for the first browser engine.

/// Registers a share context that is not created yet, so that the browser engine makes none
/// of its own as the application starts. Call once, before the application object; the
/// context is freed as the application object ends.
void deferGlShareContext();

/// Creates the registered share context unless it already is; call before making a browser
/// engine. True when a created share context is there.
bool createGlShareContext();

} // namespace widgets
