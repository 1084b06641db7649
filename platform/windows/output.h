// Standard output on Windows, as the rest of the Windows platform layer sees
// it.
#ifndef PADDLEBALL_PLATFORM_WINDOWS_OUTPUT_H
#define PADDLEBALL_PLATFORM_WINDOWS_OUTPUT_H

#include <windows.h>

namespace consoleoutput {

// Looks up the console window's size and place now, for the next frame to be
// drawn in. Each console call is a round trip to the console (some tenths of
// a millisecond under Wine); Pause makes this one before it sleeps, so the
// time is taken out of the pause rather than added to the tick.
void prepareFrame();

// The console call that draws a frame's cells, of WriteConsoleOutputW's
// kind. The console's own is used unless the tests put a stand-in in its
// place, to see what a frame the console refuses to draw leaves on the
// screen.
using CellWriter = BOOL(WINAPI*)(HANDLE, const CHAR_INFO*, COORD, COORD, PSMALL_RECT);
// Frames are drawn with writer from now on; nullptr for WriteConsoleOutputW.
void useCellWriter(CellWriter writer);

}  // namespace consoleoutput

#endif
