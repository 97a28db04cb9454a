// Entries offered to a terminal manager; each returns 0 at once while the
// browser must not restart.
#pragma once

#include <cstddef>

inline constexpr int CVBR_SERVICES_MAX = 64;

struct cvbr_service_entry {
  char name[33];
  char uri[129];
  int idle;
};

int CvbrIdleHotkey();
// Fills `list` (room for CVBR_SERVICES_MAX entries); the number filled, or
// -32620 when the service list cannot be read.
int CvbrServices(cvbr_service_entry* list);
int CvbrNoEmbedded(int flag);
int CvbrRemove();
int CvbrDoEMVStep(int step);
int CvbrGetAIDList(void* table, int count);
int CvbrDisplayMessage(const char* message);
