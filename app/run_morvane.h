// The whole program: a library run when the command line asks for one,
// otherwise a run over one file. It stands above library/ and run/, the
// two it chooses between.
#pragma once

#include "output/console.h"

namespace morvane {

// `Morvane [options] <inputfile> [<outputfile>|-]`, or a library run.
int RunMorvane(int argc, const char* const* argv, CConsole& console);

}  // namespace morvane
