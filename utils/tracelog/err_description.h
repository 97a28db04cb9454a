// err.description from the trace: every error line posted through
// tracelog_cv_post becomes its text. The variable store installs the writer
// when it starts; until then nothing is written.
#pragma once

// Writes `text` into the string variable err.description of the system
// scope; its result is of no interest to the trace.
using err_description_writer_fn = void (*)(const char* text);

// Installs `fn` (nullptr removes it) and returns the previous one.
err_description_writer_fn tracelog_set_err_description_writer(err_description_writer_fn fn);
