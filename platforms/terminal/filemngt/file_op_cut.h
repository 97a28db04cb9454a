// Test seam of the file wrappers: a power cut, or one failing call, in the
// middle of file work.
//
// Changing calls are file creation, opening with "w" or "a", writing, size
// changes, renaming, removal and directory creation and removal. After
// fileop_cut_after(n), n changing calls work; the next one is cut (a write
// puts only its first `kept` bytes on disk, half of them unless given, any
// other call does nothing) and fails with -34500, and so does every changing
// call after it, without touching the disk, until fileop_cut_clear(). Reads
// keep working. After fileop_fail_after(n, k) only the k calls from that
// one on fail, doing nothing; fileop_fail_once_after(n) is k = 1.
#pragma once

#include <cstdint>

namespace zuk::terminal {

// A cut write puts half its bytes on disk.
inline constexpr int kTearHalf = -1;

void fileop_cut_after(int count, int kept = kTearHalf);
void fileop_fail_after(int count, int calls);
void fileop_fail_once_after(int count);
// Power back: every call works again; the count of changing calls restarts.
void fileop_cut_clear();
// Changing calls made (or refused) since the last clear.
int fileop_changes();
// True once the cut point (or the failing call) was reached.
bool fileop_cut_happened();
// The length of the write that the cut tore; 0 when the cut call was no
// write, or none was cut.
uint32_t fileop_cut_length();

enum class CutVerdict { pass, tear, refuse };

// While one lives, changing calls are neither counted nor cut: the wrappers
// hold one around their own traces, whose file writes are not the work under
// test.
class CutPause {
 public:
  CutPause();
  ~CutPause();
  CutPause(const CutPause&) = delete;
  CutPause& operator=(const CutPause&) = delete;
};

// Called by each changing wrapper before it acts.
CutVerdict fileop_cut_check();
// How many of the `length` bytes of a write that was torn reach the disk.
uint32_t fileop_torn_length(uint32_t length);

}  // namespace zuk::terminal
