#include "utils/common/avl_tree.h"

namespace {

// Points the link that held `old_child` (its parent's, or the root's) at
// `new_child`.
void replace_child(avl_node* parent, avl_node* old_child, avl_node* new_child, avl_root* root) {
  if (parent == nullptr) {
    root->node = new_child;
  } else if (parent->left == old_child) {
    parent->left = new_child;
  } else {
    parent->right = new_child;
  }
  if (new_child != nullptr) new_child->parent = parent;
}

// Repairs p leaning left by 2. Returns the new subtree root; *height_kept
// tells whether the subtree is as high as before the change that unbalanced
// it (possible only after a removal).
avl_node* right_rotation(avl_node* p, avl_root* root, bool* height_kept) {
  avl_node* parent = p->parent;
  avl_node* c = p->left;
  if (c->balance_factor > 0) {
    avl_node* g = c->right;
    c->right = g->left;
    if (g->left != nullptr) g->left->parent = c;
    p->left = g->right;
    if (g->right != nullptr) g->right->parent = p;
    g->left = c;
    c->parent = g;
    g->right = p;
    p->parent = g;
    c->balance_factor = g->balance_factor > 0 ? -1 : 0;
    p->balance_factor = g->balance_factor < 0 ? 1 : 0;
    g->balance_factor = 0;
    replace_child(parent, p, g, root);
    *height_kept = false;
    return g;
  }
  p->left = c->right;
  if (c->right != nullptr) c->right->parent = p;
  c->right = p;
  p->parent = c;
  if (c->balance_factor != 0) {
    c->balance_factor = 0;
    p->balance_factor = 0;
    *height_kept = false;
  } else {
    p->balance_factor = -1;
    c->balance_factor = 1;
    *height_kept = true;
  }
  replace_child(parent, p, c, root);
  return c;
}

// Mirror image of right_rotation: p leans right by 2.
avl_node* left_rotation(avl_node* p, avl_root* root, bool* height_kept) {
  avl_node* parent = p->parent;
  avl_node* c = p->right;
  if (c->balance_factor < 0) {
    avl_node* g = c->left;
    c->left = g->right;
    if (g->right != nullptr) g->right->parent = c;
    p->right = g->left;
    if (g->left != nullptr) g->left->parent = p;
    g->right = c;
    c->parent = g;
    g->left = p;
    p->parent = g;
    c->balance_factor = g->balance_factor < 0 ? 1 : 0;
    p->balance_factor = g->balance_factor > 0 ? -1 : 0;
    g->balance_factor = 0;
    replace_child(parent, p, g, root);
    *height_kept = false;
    return g;
  }
  p->right = c->left;
  if (c->left != nullptr) c->left->parent = p;
  c->left = p;
  p->parent = c;
  if (c->balance_factor != 0) {
    c->balance_factor = 0;
    p->balance_factor = 0;
    *height_kept = false;
  } else {
    p->balance_factor = 1;
    c->balance_factor = -1;
    *height_kept = true;
  }
  replace_child(parent, p, c, root);
  return c;
}

// Walks up from `p`, whose right (from_right) or left subtree grew (delta +1)
// or shrank (delta -1) by one level, until the heights settle.
void rebalance_tree(avl_node* p, bool from_right, int delta, avl_root* root) {
  while (p != nullptr) {
    const int32_t before = p->balance_factor;
    p->balance_factor += from_right ? delta : -delta;
    if (delta > 0 && p->balance_factor == 0) return;  // grown side was the short one
    if (delta < 0 && before == 0) return;             // the other side keeps the height
    avl_node* top = p;
    if (p->balance_factor == 2 || p->balance_factor == -2) {
      bool height_kept = false;
      top = p->balance_factor < 0 ? right_rotation(p, root, &height_kept)
                                  : left_rotation(p, root, &height_kept);
      // After an insertion a rotation always restores the former height.
      if (delta > 0 || height_kept) return;
    }
    avl_node* up = top->parent;
    if (up != nullptr) from_right = up->right == top;
    p = up;
  }
}

}  // namespace

void avl_insert_node(avl_node* node, avl_node* parent, avl_node** link, avl_root* root) {
  node->parent = parent;
  node->left = nullptr;
  node->right = nullptr;
  node->balance_factor = 0;
  *link = node;
  if (parent != nullptr) rebalance_tree(parent, parent->right == node, 1, root);
}

void avl_remove_node(avl_node* node, avl_root* root) {
  avl_node* parent = node->parent;
  avl_node* shrunk = nullptr;  // the node whose subtree lost a level
  bool from_right = false;

  if (node->right == nullptr) {
    shrunk = parent;
    from_right = parent != nullptr && parent->right == node;
    replace_child(parent, node, node->left, root);
  } else {
    avl_node* repl = node->right;
    while (repl->left != nullptr) repl = repl->left;
    if (repl == node->right) {
      shrunk = repl;
      from_right = true;
    } else {
      avl_node* repl_parent = repl->parent;
      repl_parent->left = repl->right;
      if (repl->right != nullptr) repl->right->parent = repl_parent;
      repl->right = node->right;
      node->right->parent = repl;
      shrunk = repl_parent;
      from_right = false;
    }
    repl->left = node->left;
    if (node->left != nullptr) node->left->parent = repl;
    repl->balance_factor = node->balance_factor;
    replace_child(parent, node, repl, root);
  }

  node->parent = nullptr;
  node->left = nullptr;
  node->right = nullptr;
  node->balance_factor = 0;
  rebalance_tree(shrunk, from_right, -1, root);
}
