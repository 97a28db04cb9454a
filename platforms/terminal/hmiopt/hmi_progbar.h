// The progress bar's drawing on the display (utils/common/progress_bar.h).
#pragma once

// Installs the display side of the progress bar; done when the display opens.
void hmi_progbar_install();
