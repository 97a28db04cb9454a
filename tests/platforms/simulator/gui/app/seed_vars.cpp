// Writes the system scope's files of a terminal whose configuration has
// declared the engine's variables, into the working directory, so that the
// program tests' browser powers on and waits on its start page instead of
// ending its run on absent variables.
#include "tests/browser/cvbr/engine/engine_vars.h"
#include "varlib/varlib.h"

int main() {
  if (VarlibInit(0) < 0) return 1;
  const int rc = declare_engine_vars();
  VarlibClose();
  return rc < 0 ? 1 : 0;
}
