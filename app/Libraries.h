#pragma once
// The composition root of the shape libraries: the one list of libraries the
// program starts, in the order of their categories.

// Registers every shape library in the order the program starts them. Safe to
// call more than once.
void RegisterDiagramLibraries();
