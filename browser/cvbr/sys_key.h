// The engine's handling of a system key (menu, cancel, keys a page declares).
#pragma once

// 0; the engine does nothing with the key yet.
int CvbrSysKeyProcess(int key);
