// Intrusive AVL tree: records carry their own avl_node. The caller searches
// and links; the tree only keeps itself balanced.
#pragma once

#include <cstdint>

struct avl_node {
  avl_node* parent = nullptr;
  avl_node* right = nullptr;
  avl_node* left = nullptr;
  // Height of the right subtree minus that of the left: -1, 0 or +1.
  int32_t balance_factor = 0;

  avl_node() = default;
  // A linked node must stay where its neighbours point.
  avl_node(const avl_node&) = delete;
  avl_node& operator=(const avl_node&) = delete;
};

struct avl_root {
  avl_node* node = nullptr;
};

// Links `node` into the empty child link `link` of `parent` (nullptr and
// &root->node for an empty tree), where the caller's search ended, and
// rebalances.
void avl_insert_node(avl_node* node, avl_node* parent, avl_node** link, avl_root* root);

// Unlinks `node`; its in-order successor (or its left child when it has no
// right subtree) takes its place. The node's links and balance are cleared.
void avl_remove_node(avl_node* node, avl_root* root);
