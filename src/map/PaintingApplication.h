#pragma once
// Drawing text on a picture needs Qt's GUI application object. The window
// program has one; a program without a window makes one the first time it
// draws a map, on the offscreen platform when there is no display, so that
// commands that draw nothing never load the GUI module's platform.
#include <string>

namespace velta {

// Safe to call from any thread and any number of times; the object lives
// until the program ends. Qt's remarks go to note, the program's log when
// none is given (a loaded module has a log of its own only in name).
void EnsurePaintingApplication(void (*note)(const std::string& text) = nullptr);

}  // namespace velta
