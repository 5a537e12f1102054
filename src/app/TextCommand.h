#pragma once

#include "app/CommandLine.h"

class SingleInstance;

// `glimmerly --text`: the text in a picture of the screen (taken as --screenshot takes it: through
// the running agent when there is one, by this launch otherwise) or in a picture file, printed on
// standard output. The recognition runs in this launch, so the agent stays free meanwhile.
namespace TextCommand {

// The process's exit status: 0 with the text printed; 1 with one line on standard error when the
// picture could not be had or no text was found in it.
int run(char* program, SingleInstance& instance, const CommandLine& line);

}  // namespace TextCommand
