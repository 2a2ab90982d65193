// The reader's command line, read before the platform starts: --help, --version, --this-week or a reference.
#pragma once
#include <string>

constexpr int kContinueStart = -1;
// What *reference holds for --this-week (the start's command line, as AppMain reads it).
constexpr const char16_t* kThisWeekArgument = u"--this-week";

// Reads the arguments after the program's name. Returns kContinueStart with the reference (empty when
// none was given, kThisWeekArgument for --this-week) in *reference when the program is to start;
// otherwise it has printed what was asked for, or what was wrong, and returns the exit code: 0 after
// --help and --version, 2 for an unknown option, a reference beside --this-week, or a reference that
// names no place in the book. The book's resources must be registered.
int ParseCommandLine(int argc, char** argv, std::u16string* reference);
