// The record that holds an intrusive node, found from the node.
#pragma once

#include <cstddef>

namespace zuk {

template <typename Record, typename Node>
Record* container_of_at(Node* node, std::size_t offset) {
  return reinterpret_cast<Record*>(reinterpret_cast<char*>(node) - offset);
}

template <typename Record, typename Node>
const Record* container_of_at(const Node* node, std::size_t offset) {
  return reinterpret_cast<const Record*>(reinterpret_cast<const char*>(node) - offset);
}

}  // namespace zuk

// ZUK_CONTAINER_OF(node_ptr, Record, member): the Record whose `member` is
// *node_ptr. Record must be standard-layout (offsetof).
#define ZUK_CONTAINER_OF(ptr, Record, member) \
  (::zuk::container_of_at<Record>((ptr), offsetof(Record, member)))
