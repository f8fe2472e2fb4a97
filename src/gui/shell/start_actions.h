// The command line's start actions other than a new document or an opened file: waiting for
// the shell ("-dde"), removing the desktop registration ("-Unregister") and printing ("-p",
// "-pt").
#pragma once

namespace vektrum {
class CMainFrame;
}

namespace vektrum::shell {

struct CommandLine;

struct StartActionResult {
    bool goOn = false;  // start-up goes on (only for "-dde")
    int exitCode = 1;   // how the ending start went
};

// Carries out the start action of `line` in `frame`, reporting through its prompts.
StartActionResult RunStartAction(const CommandLine& line, CMainFrame& frame);

}  // namespace vektrum::shell
