#include "game/commandline.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

const char kHelp[] =
    "Usage: paddleball [OPTION]\n"
    "Keep a ball in play with a one-character paddle on a board of characters.\n"
    "The game asks three questions, each answered with a whole number and Enter:\n"
    "the pause per tick in milliseconds, the board's width and its height.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and the licence and exit\n"
    "\n"
    "Keys:\n"
    "  Up, Down       move the paddle\n"
    "  Escape         end the game\n"
    "\n"
    "Exit status:\n"
    "  0  the game ended with \"Game Over\", or the help or version was shown\n"
    "  1  the board was too small or too large for the game\n"
    "  2  the command line was wrong\n"
    "\n"
    "The manual page tells more: man 6 paddleball\n"
    "(paddleball.txt beside the program on Windows).\n";

const char kVersion[] = "paddleball " PADDLEBALL_VERSION
                        "\n"
                        "Copyright (C) 2026 the paddleball developers\n"
                        "License MIT: <https://opensource.org/license/mit>\n"
                        "This is free software: you are free to change and redistribute it.\n"
                        "There is NO WARRANTY, to the extent permitted by law.\n";

// The argument between single quotes, as a player can read it back: bytes
// outside printable ASCII, which a terminal might act on, are shown as \xHH,
// and a quote or a backslash is escaped with a backslash.
std::string quoted(const std::string& arg) {
    std::string text = "'";
    for (char c : arg) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte > 0x7e) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            text += escape;
        } else {
            text += c;
        }
    }
    return text + "'";
}

bool usageError(std::ostream& err, const std::string& problem, int& status) {
    err << "paddleball: " << problem << "; try 'paddleball --help'\n" << std::flush;
    status = 2;
    return true;
}

bool answer(std::ostream& out, const char* text, int& status) {
    out << text << std::flush;
    status = 0;
    return true;
}

// A long option's name ("help" for "--help" and "--he"), or an empty string
// when its letters begin no option.
std::string longOption(const std::string& typed) {
    for (const char* name : {"help", "version"}) {
        if (!typed.empty() && std::string(name).rfind(typed, 0) == 0) {
            return name;
        }
    }
    return "";
}

}  // namespace

bool answerCommandLine(int argc, char* argv[], std::ostream& out, std::ostream& err, int& status) {
    for (int lcv = 1; lcv < argc; lcv++) {
        const std::string arg = argv[lcv];
        if (arg == "--") {
            // The options end here, and the game takes no operand.
            if (lcv + 1 < argc) {
                return usageError(err, "extra operand " + quoted(argv[lcv + 1]), status);
            }
            return false;
        }
        if (arg.rfind("--", 0) == 0) {
            const std::size_t equals = arg.find('=');
            const std::string name = longOption(arg.substr(2, equals - 2));
            if (name.empty()) {
                return usageError(err, "unrecognized option " + quoted(arg), status);
            }
            if (equals != std::string::npos) {
                return usageError(err, "option '--" + name + "' doesn't allow an argument", status);
            }
            return answer(out, name == "help" ? kHelp : kVersion, status);
        }
        if (arg.size() > 1 && arg[0] == '-') {
            // A group of short options, such as -hV: the first answers.
            const char option = arg[1];
            if (option == 'h' || option == 'V') {
                return answer(out, option == 'h' ? kHelp : kVersion, status);
            }
            return usageError(err, "invalid option -- " + quoted(std::string(1, option)), status);
        }
        return usageError(err, "extra operand " + quoted(arg), status);
    }
    return false;
}
