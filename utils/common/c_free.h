// The deleter of std::unique_ptr over memory from malloc, which the C-style
// interfaces hand over to their callers.
#pragma once

#include <cstdlib>

namespace zuk {

struct CFree {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace zuk
