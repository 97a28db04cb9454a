// Where the simulator keeps its configuration, relative to its program
// directory.
#pragma once

namespace zuk::sim {

inline constexpr char kConfDir[] = "common";
inline constexpr char kSkinDir[] = "skins";

}  // namespace zuk::sim
