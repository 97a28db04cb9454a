/*
 * Exercises the intrusive AVL tree with nodes embedded in Items. The caller finds the empty link
 * by key, and the tree then links, balances and later unlinks the node. A recursive walk verifies
 * the shape and returns the keys in order, which the tests compare with what they expect. A linked
 * Item must stay at its address, because its neighbours and the root point into it.
 */
#include "utils/common/avl_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <vector>

#include "utils/common/container_of.h"

namespace {

struct Item {
  int key = 0;
  avl_node node;
};

Item* item_of(avl_node* n) { return ZUK_CONTAINER_OF(n, Item, node); }

// The caller's part: search for the empty link, then let the tree balance.
void insert(avl_root* root, Item* item) {
  // For an empty tree, parent stays null and link is the address of the root pointer itself.
  // Otherwise link ends as the address of the null child pointer that will take the new node.
  avl_node* parent = nullptr;
  avl_node** link = &root->node;
  while (*link != nullptr) {
    parent = *link;
    // Equal keys go right, but check demands strictly ordered keys, so a test must not link the
    // same key twice.
    link = item->key < item_of(parent)->key ? &parent->left : &parent->right;
  }
  avl_insert_node(&item->node, parent, link, root);
}

// Height of the subtree; checks parent links, order bounds and balances.
int check(avl_node* n, avl_node* parent, const int* low, const int* high,
          std::vector<int>* keys) {
  if (n == nullptr) return 0;
  EXPECT_EQ(parent, n->parent);
  const int key = item_of(n)->key;
  if (low != nullptr) {
    EXPECT_LT(*low, key);
  }
  if (high != nullptr) {
    EXPECT_GT(*high, key);
  }
  // This node's key becomes the upper bound of the left subtree and the lower bound of the right
  // one, so a key misplaced several levels down is still caught. Pushing the key between the two
  // calls yields ascending order.
  const int left = check(n->left, n, low, &key, keys);
  keys->push_back(key);
  const int right = check(n->right, n, &key, high, keys);
  EXPECT_EQ(right - left, n->balance_factor) << "at " << key;
  EXPECT_LE(std::abs(right - left), 1) << "at " << key;
  return std::max(left, right) + 1;
}

std::vector<int> checked_keys(const avl_root& root) {
  std::vector<int> keys;
  check(root.node, nullptr, nullptr, nullptr, &keys);
  return keys;
}

TEST(AvlTree, AscendingOneToSevenIsPerfect) {
  avl_root root;
  // A deque does not move its elements when it grows at the end; a growing vector would leave the
  // links dangling.
  std::deque<Item> items;
  for (int k = 1; k <= 7; ++k) {
    items.emplace_back().key = k;
    insert(&root, &items.back());
  }
  ASSERT_NE(nullptr, root.node);
  EXPECT_EQ(4, item_of(root.node)->key);
  EXPECT_EQ(2, item_of(root.node->left)->key);
  EXPECT_EQ(6, item_of(root.node->right)->key);
  for (const Item& item : items) EXPECT_EQ(0, item.node.balance_factor) << item.key;
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7}), checked_keys(root));
}

TEST(AvlTree, RemovingTheRootOfThreePromotesItsRightChild) {
  avl_root root;
  Item a, b, c;
  a.key = 1;
  b.key = 2;
  c.key = 3;
  insert(&root, &b);
  insert(&root, &a);
  insert(&root, &c);
  avl_remove_node(&b.node, &root);
  EXPECT_EQ(&c.node, root.node);
  EXPECT_EQ(&a.node, c.node.left);
  EXPECT_EQ(nullptr, c.node.right);
  // Node 3 now has only node 1 on its left, so right height 0 minus left height 1 gives -1.
  EXPECT_EQ(-1, c.node.balance_factor);
  EXPECT_EQ(nullptr, b.node.parent);
  EXPECT_EQ(nullptr, b.node.left);
  EXPECT_EQ(nullptr, b.node.right);
  EXPECT_EQ((std::vector<int>{1, 3}), checked_keys(root));
}

TEST(AvlTree, RemovingTheLastNodeEmptiesTheTree) {
  avl_root root;
  Item a;
  insert(&root, &a);
  avl_remove_node(&a.node, &root);
  EXPECT_EQ(nullptr, root.node);
}

TEST(AvlTree, RandomSequencesMatchAnOrderedSet) {
  constexpr int kKeys = 200;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    std::vector<Item> items(kKeys);
    for (int k = 0; k < kKeys; ++k) items[k].key = k;
    std::vector<bool> linked(kKeys, false);
    std::set<int> expected;
    avl_root root;
    for (int step = 0; step < 1500; ++step) {
      const int k = std::uniform_int_distribution<int>(0, kKeys - 1)(rng);
      if (linked[k]) {
        avl_remove_node(&items[k].node, &root);
        expected.erase(k);
      } else {
        insert(&root, &items[k]);
        expected.insert(k);
      }
      // Each step toggles one key, so insertions and removals mix and no key is linked twice.
      linked[k] = !linked[k];
      const std::vector<int> keys = checked_keys(root);
      ASSERT_EQ(std::vector<int>(expected.begin(), expected.end()), keys)
          << "seed " << seed << " step " << step;
      // The expectations inside check do not stop the test, so leave at the first broken tree
      // instead of reporting it again on later steps.
      if (testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
