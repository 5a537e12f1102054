// glimmerly-figuras: re-runs shape recognition over strokes written as JSON Lines, such as the
// editor's strokes log, and writes one JSON line with the answer for each.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "StrokeLine.h"

namespace {

constexpr const char* usage =
    "usage: glimmerly-figuras [--y-down] [FILE...]\n"
    "Reads strokes as JSON Lines from the files, or from standard input when none is named\n"
    "(\"-\" also names standard input). Each line is an object with \"puntos\" (x1, y1, x2,\n"
    "y2, ...), an optional \"yUp\" and an optional \"id\". Writes one JSON line per stroke:\n"
    "{\"id\", \"figura\", \"puntos\"} or {\"id\", \"error\"}.\n"
    "  --y-down  strokes without \"yUp\" have y growing downwards (default: upwards)\n"
    "Exit status: 0 every line answered, 1 some line was an error, 2 a file could not be read.\n";

// Answers every line of one input; true when some line was an error. Blank lines carry no
// stroke and are passed over, but they count for the line numbers used as ids.
bool answerAll(std::istream& in, bool defaultYUp) {
    bool anyError = false;
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const LineAnswer answer = answerLine(line, number, defaultYUp);
        anyError = anyError || answer.error;
        std::cout << answer.json << '\n';
    }
    std::cout.flush();
    return anyError;
}

}  // namespace

int main(int argc, char** argv) {
    bool defaultYUp = true;
    std::vector<std::string> files;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--y-down") {
            defaultYUp = false;
        } else if (!optionsDone && (arg == "--help" || arg == "-h")) {
            std::cout << usage;
            return 0;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            std::cerr << "glimmerly-figuras: unknown option " << arg << "\n" << usage;
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) files.emplace_back("-");

    bool anyError = false, unreadable = false;
    for (const std::string& file : files) {
        if (file == "-") {
            anyError = answerAll(std::cin, defaultYUp) || anyError;
            continue;
        }
        std::error_code ec;
        std::ifstream in;
        if (!std::filesystem::is_directory(file, ec)) in.open(file, std::ios::binary);
        if (!in.is_open()) {
            std::cerr << "glimmerly-figuras: cannot read " << file << ": "
                      << (std::filesystem::is_directory(file, ec) ? "is a directory" : std::strerror(errno)) << "\n";
            unreadable = true;
            continue;
        }
        anyError = answerAll(in, defaultYUp) || anyError;
        if (in.bad()) {
            std::cerr << "glimmerly-figuras: error while reading " << file << "\n";
            unreadable = true;
        }
    }
    return unreadable ? 2 : anyError ? 1 : 0;
}
