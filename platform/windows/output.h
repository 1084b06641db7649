// Standard output on Windows, as the rest of the Windows platform layer sees
// it.
#ifndef PADDLEBALL_PLATFORM_WINDOWS_OUTPUT_H
#define PADDLEBALL_PLATFORM_WINDOWS_OUTPUT_H

namespace consoleoutput {

// Looks up the console window's size and place now, for the next frame to be
// drawn in. Each console call is a round trip to the console (some tenths of
// a millisecond under Wine); Pause makes this one before it sleeps, so the
// time is taken out of the pause rather than added to the tick.
void prepareFrame();

}  // namespace consoleoutput

#endif
