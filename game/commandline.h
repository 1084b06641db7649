// The program's command line: --help, --version, and nothing else.
#ifndef PADDLEBALL_GAME_COMMANDLINE_H
#define PADDLEBALL_GAME_COMMANDLINE_H

#include <ostream>

// Reads the arguments argv[1] to argv[argc - 1] from left to right. With none,
// or with "--" alone, returns false: the game is played. Otherwise answers
// them and returns true, with the status the program exits with:
// - --help (-h) writes the usage text to out, status 0;
// - --version (-V) writes the version and the licence to out, status 0;
// - anything else (an unknown option, an option given a value, an operand,
//   an empty argument) writes one line to err naming it, status 2.
// The first --help or --version answers the whole command line and what
// follows it is not read, as in GNU programs: "--help --version" shows the
// help. Long options may be shortened while they stay unambiguous (--vers),
// and short ones grouped (-hV).
bool answerCommandLine(int argc, char* argv[], std::ostream& out, std::ostream& err, int& status);

#endif
