#pragma once
// The program's window-less mode: checking and converting diagram files from
// a shell, with no display needed.

// True when the arguments ask for the command line (--check, --export, --help)
// rather than the editor window.
bool IsCommandLineRun(int argc, char** argv);

// Runs the command line; returns the exit status (non-zero when any file failed).
int RunCommandLine(int argc, char** argv);

// Starts the program once more with the C library's heap on huge pages,
// unless it already runs so; returns only when it did not restart.
void RestartWithHugePages(char** argv);
