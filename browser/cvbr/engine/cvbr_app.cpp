// The application entry: power-on, the optional inbound message, one run,
// the reply file.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr int kReplySize = 8192;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The whole of "iomsg_inp.bin", or nothing when it is missing or its read
// comes up short.
std::unique_ptr<char[]> read_input(long& size) {
  size = 0;
  File f(std::fopen("iomsg_inp.bin", "rb"));
  if (!f) return nullptr;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return nullptr;
  const long n = std::ftell(f.get());
  if (n <= 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return nullptr;
  std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<std::size_t>(n)]);
  if (!buf) return nullptr;
  if (std::fread(buf.get(), 1, static_cast<std::size_t>(n), f.get()) != static_cast<std::size_t>(n))
    return nullptr;
  size = n;
  return buf;
}

}  // namespace

void ApplicationMain() {
  if (CvbrPowerOn() != 0) return;
  const char* start = CvbrRunOnStartup() == 1 ? CVBR_STARTUP_URI : CVBR_EMBEDDED_URI;

  long in_size = 0;
  std::unique_ptr<char[]> input = read_input(in_size);
  std::unique_ptr<char[]> reply;
  if (input) {
    reply.reset(new (std::nothrow) char[kReplySize]);
    if (!reply) {
      input.reset();
      in_size = 0;
    }
  }
  const int rc = CvbrRun(start, input.get(), static_cast<int>(in_size), reply.get(), reply ? kReplySize : 0);
  if (rc < 0) cvbr_first_run_failed();
  if (rc > 0 && reply) {
    File out(std::fopen("iomsg_out.bin", "wb"));
    const auto size = static_cast<std::size_t>(std::min(rc, kReplySize));
    // The caller finds a short reply short; nobody is left to tell but the
    // trace.
    if (!out || std::fwrite(reply.get(), 1, size, out.get()) != size)
      TRACE(MAIN_APP, "iomsg_out.bin: the reply of %zu bytes is not written", size);
  }
}
