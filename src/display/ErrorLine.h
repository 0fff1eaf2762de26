#pragma once

// The program's one line on a failure, "Error in <name> : <SDL's error
// text>", and the name of the facade method in progress, for failures that
// the window system reports between two of the facade's own checks.

// The facade method that was entered last (CSDL::Init before any).
void EnterCall(const char* name);
const char* CallInProgress();

// Prints the line on standard output.  A reader of standard output that has
// gone loses the line; the caller still ends the process with status 1.
void PrintErrorLine(const char* name);
