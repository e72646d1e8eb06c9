#pragma once
// The program's window-less mode: checking and converting diagram files from
// a shell, with no display needed.

// Reads the options before anything needs a display. When one is unknown,
// lacks its value, is given twice where once is meant or does not go with
// the others, says so on standard error and answers false; the program
// then ends with exit status 2.
bool CheckOptions(int argc, char** argv);

// True when the arguments ask for the command line (--check, --export, --help)
// rather than the editor window.
bool IsCommandLineRun(int argc, char** argv);

// Runs the command line; returns the exit status (non-zero when any file
// failed). The application it makes is left standing for the process's end,
// so ARGC must outlive it.
int RunCommandLine(int& argc, char** argv);
