// Writes the simulated magnetic cards back to their file. The file is
// written beside the old one and renamed over it, so that a cut leaves the
// old file or the new one, never a torn one that stops the next start-up.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platforms/simulator/simulation/mag_reader.h"
#include "platforms/simulator/simulation/mag_state.h"
#include "utils/tracelog/tracelog.h"

namespace {

using zuk::sim::mag_state;

constexpr std::array<std::string_view, 3> kTrackAttributes{"track1", "track2", "track3"};

// An attribute value that the card file's reader turns back into `text`:
// a reader would make spaces of raw tab, line feed and carriage return.
void append_value(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

void append_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_value(out, value);
  out += '"';
}

std::string file_text() {
  std::string out = "<?xml version=\"1.0\"?>\n<mag>\n";
  const auto& cards = mag_state().cards;
  for (auto card = cards.rbegin(); card != cards.rend(); ++card) {
    out += "    <card";
    append_attribute(out, "name", card->name);
    for (std::size_t i = 0; i < card->tracks.size(); ++i)
      if (card->tracks[i]) append_attribute(out, kTrackAttributes[i], *card->tracks[i]);
    out += "/>\n";
  }
  out += "</mag>\n";
  return out;
}

// The test seam's room on the disk: a write past it puts only what fits,
// and nothing after it reaches the disk.
bool cut() { return mag_state().write_room.has_value() && *mag_state().write_room == 0; }

bool write_card_bytes(int fd, std::string_view bytes) {
  auto& room = mag_state().write_room;
  while (!bytes.empty()) {
    std::size_t chunk = bytes.size();
    if (room) chunk = std::min(chunk, *room);
    if (chunk == 0) return false;
    const ssize_t n = ::write(fd, bytes.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (room) *room -= static_cast<std::size_t>(n);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool sync_directory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

bool replace_file(const std::string& path, std::string_view text) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = write_card_bytes(fd, text) && !cut() && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || cut() || ::rename(temp.c_str(), path.c_str()) != 0) {
    if (!cut()) static_cast<void>(::unlink(temp.c_str()));
    return false;
  }
  return sync_directory(directory_of(path));
}

}  // namespace

namespace zuk::sim {

bool save_file() {
  if (replace_file(mag_state().confname, file_text())) return true;
  TRACE(SIMUL, "Mag cards: Failed to save magnetic stripe cards configuration\n");
  return false;
}

}  // namespace zuk::sim
