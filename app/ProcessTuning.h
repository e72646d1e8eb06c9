#pragma once
// Tuning of the process itself, for the runs from a shell that read and
// write large diagrams: how the C library's heap is laid out. It lives here
// alone, apart from the document, and is kept only for what it measurably
// saves.

// Readies the heap for loading the largest file named in ARGV: grown once
// and on huge pages when the file is large.
void PrepareHeapFor(int argc, char** argv);
