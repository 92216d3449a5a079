#pragma once
#include <string>
#include <string_view>

// What the program asks of the names it opens and makes.
namespace kolven {

// Throws the refusal of a name holding a control character: the host would
// cut the name at a NUL byte, and such a name cannot be shown.
void refuseControlCharacters(std::string_view name);

// True when the base name gives the output files a name of their own: its last
// part (after drive and directories) is neither empty nor only dots, so that
// "SUB\" or "." never make hidden files such as SUB/.XYA or ..XYA, and it
// holds no wildcard.
bool namesOutputFiles(std::string_view baseName);

// True when a name made below a directory stays below it: no drive letter,
// no separator in front, no ".." part.
bool staysBelowDirectory(std::string_view name);

// The base name a parameter file gives the files of a run that names none:
// its directory part, then its own name up to that name's first "."
// ("SUB\RUN1.CFG" and "./SUB/RUN1.CFG" give "SUB\RUN1" and "./SUB/RUN1");
// "" for a name with nothing before that dot.
std::string baseNameOf(std::string_view parameterFileName);

// A typed output name as the menu stores it: its own name (the last part)
// upper-cased, the drive and directory part as typed, so that an existing
// directory is found as the user spelt it.
std::string upperCasedOwnName(std::string_view name);

// True when the name holds "*" or "?", which match other names.
bool holdsWildcard(std::string_view name);

}  // namespace kolven
