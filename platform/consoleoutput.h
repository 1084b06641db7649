// Standard output as each system sets it up, under the console's front end
// (platform/console.cpp), which is what the game sees through console.h.
#ifndef PADDLEBALL_PLATFORM_CONSOLEOUTPUT_H
#define PADDLEBALL_PLATFORM_CONSOLEOUTPUT_H

#include <memory>
#include <streambuf>

namespace console {

// A system's standard output: everything written to std::cout goes through
// it for the whole run.
class Output : public std::streambuf {
public:
    // The game's clear: a new frame starts after everything written so far.
    virtual void startFrame() = 0;
    // The program ends and std::cout has been flushed: the screen, if one
    // was taken, is given back.
    virtual void finish() {}
};

// The system's standard output: on a terminal or console one that draws the
// frames in place, anywhere else (a pipe, a file) one that writes the game's
// text as it is, each clear as a terminal's clear string. Nothing (nullptr)
// leaves std::cout as it is.
std::unique_ptr<Output> openOutput();

}  // namespace console

#endif
