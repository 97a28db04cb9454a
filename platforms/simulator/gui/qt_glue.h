// The toolkit's side of the glue: its event pump and the windows.
#pragma once

// Makes the glue drive the toolkit's events and reach the windows; the
// simulator's start-up calls it once the application object exists.
void sim_glue_install_windows();

// Back to the headless glue, before the application object goes.
void sim_glue_remove_windows();
