// Identity of a renderer class. Every class names itself with one constant
// record; its constructors record it as the last object, so that an error
// report names the class under construction.
#pragma once

#include <memory>
#include <new>

namespace zuk::rnm {

struct Class {
  const char* class_id;
};

// Records `clss` as the renderer's last object.
void record_last_object(const Class& clss);

// Records -32901.
void rnm_alloc_failed();

// Allocates an instance for a factory; out of memory records -32901 and
// gives null.
template <typename T>
std::unique_ptr<T> rnm_alloc() {
  std::unique_ptr<T> self{new (std::nothrow) T{}};
  if (!self) rnm_alloc_failed();
  return self;
}

}  // namespace zuk::rnm
