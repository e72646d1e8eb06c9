#pragma once
// quillmap --export OUT.png|.svg|.pdf IN [--zoom N] [--extent canvas|origin|netto]
// [--page-size NAME]: writes a diagram as a picture with no window and no display.

// True when the arguments ask for a picture export (rather than a .dgr copy).
bool IsPictureExportRun(int argc, char** argv);

// Runs the export; 0 on success, 1 with a message on standard error when it
// failed, 2 when the arguments are wrong. The application it makes is left
// standing for the process's end, so ARGC must outlive it.
int RunPictureExport(int& argc, char** argv);
