// Switches the Windows console into the mode the game plays in, and back.
//
// While the game plays, the console hands over each key as it is pressed,
// without echoing it or waiting for Enter, and the cursor is hidden so that
// it does not flicker over the board. Ctrl-C and Ctrl-Break keep working.
#ifndef PADDLEBALL_PLATFORM_WINDOWS_CONSOLEMODE_H
#define PADDLEBALL_PLATFORM_WINDOWS_CONSOLEMODE_H

#include <windows.h>

namespace consolemode {

// Puts the console whose input buffer is input into play mode, and hides the
// cursor when standard output is that console's screen. Returns false,
// changing nothing, when input is not a console input buffer.
//
// The modes and cursor found are restored by leavePlayMode(), and also on
// every other way out of the program: exit(), abort() and std::terminate, a
// crash, and the console's control events (Ctrl-C, Ctrl-Break, closing the
// console window, logging off, shutting down).
bool enterPlayMode(HANDLE input);

// Gives the console back as enterPlayMode() found it, dropping the keys that
// were pressed and not taken, so they do not spill into the shell. Safe to
// call more than once, from any thread, and when play mode was never entered.
void leavePlayMode();

}  // namespace consolemode

#endif
