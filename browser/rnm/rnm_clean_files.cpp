#include "browser/rnm/rnm.h"

// The renderer keeps nothing on disk between runs.
int RnmCleanFiles() {
  return 0;
}
