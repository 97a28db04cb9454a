// Variants of a next-screen record chosen by the store: by condition, by key
// and by time-out.
#include <string>
#include <vector>

#include "tests/browser/tmlparse/logic_run_fixture.h"

namespace {

class VariantRun : public LogicRun {
 protected:
  void SetUp() override {
    LogicRun::SetUp();
    // The conditions and the time-out expression in the tests are worked out from this 3.
    ASSERT_EQ(0, declare_int(scope, "n", 3));
  }
  // The address a reference resolves to.
  std::string address(const valref* uri) const {
    // A missing variant and an address that fails to resolve get different texts, so a failed
    // comparison tells which of the two happened.
    if (uri == nullptr) return "<none>";
    auto text = VarlibValref(uri, scope);
    return text.ok() ? text->str() : "<error>";
  }

  // With no operand on either side the variant has no condition, and its key or time-out alone
  // decides.
  const scr_compare_src none_{SCR_OP_EQUAL, nullptr, nullptr, VALREF_STRING, nullptr};
};

TEST_F(VariantRun, KeyVariantsMatchTheirKeyOrAnyKeyButNone) {
  const tml_valref enter = str_ref("enter.tml"), any = str_ref("any.tml"), late = str_ref("late.tml");
  // The list is searched in order, and 255 stands for any key, so a variant for one key has to
  // come before it to be reached.
  const std::vector<tml_variant> list = variants({
      {none_, 0x0D, &enter, nullptr},
      {none_, 255, &any, nullptr},
      {none_, 0x1B, &late, nullptr},  // behind the any-key variant: never chosen
  });
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ("enter.tml", address(VarlibVariantByKey(list, 0x0D)));
  EXPECT_EQ("any.tml", address(VarlibVariantByKey(list, 0x1B)));
  EXPECT_EQ("any.tml", address(VarlibVariantByKey(list, 0x31)));
  // Key 0 matches nothing, not even the any-key variant.
  EXPECT_EQ("<none>", address(VarlibVariantByKey(list, 0)));
  EXPECT_EQ("<none>", address(VarlibVariantByKey(std::span<const tml_variant>(list).first(1), 0x31)));
}

TEST_F(VariantRun, TheFirstTimeoutVariantWins) {
  const tml_valref key = str_ref("key.tml"), first = str_ref("first.tml"), second = str_ref("second.tml"),
                   thirty = str_ref("30"), ten = exp_ref("n * 3 + 1");
  // The key variant has no time-out and is passed over. The next one gives 3 * 3 + 1 = 10 seconds,
  // and its address is handed out through `uri`.
  const std::vector<tml_variant> list = variants({
      {none_, 0x0D, &key, nullptr},
      {none_, 0, &first, &ten},
      {none_, 0, &second, &thirty},
  });
  const valref* uri = nullptr;
  auto seconds = VarlibVariantTimeout(list, scope, &uri);
  ASSERT_TRUE(seconds.ok()) << seconds.error();
  EXPECT_EQ(10, *seconds);
  EXPECT_EQ("first.tml", address(uri));

  // `uri` still points at first.tml here, so the null afterwards shows that the call clears it.
  // Having no time-out is a success with 0 seconds.
  auto nothing = VarlibVariantTimeout(std::span<const tml_variant>(list).first(1), scope, &uri);
  ASSERT_TRUE(nothing.ok());
  EXPECT_EQ(0, *nothing);
  EXPECT_EQ(nullptr, uri);
}

TEST_F(VariantRun, AConditionalVariantGivesItsAddressCutToTheBuffer) {
  const tml_valref n = var_ref("n"), three = str_ref("3"), four = str_ref("4"),
                   target = str_ref("target.tml"), thirty = str_ref("30");
  // Only the first variant is purely conditional and true. The second compares 3 with 4; the last
  // two are true but also carry a key or a time-out, and so give an empty address rather than an
  // error.
  const std::vector<tml_variant> list = variants({
      {{SCR_OP_EQUAL, &n, &three, VALREF_INT, nullptr}, 0, &target, nullptr},
      {{SCR_OP_EQUAL, &n, &four, VALREF_INT, nullptr}, 0, &target, nullptr},
      {{SCR_OP_EQUAL, &n, &three, VALREF_INT, nullptr}, 0x0D, &target, nullptr},
      {{SCR_OP_EQUAL, &n, &three, VALREF_INT, nullptr}, 0, &target, &thirty},
  });
  ASSERT_EQ(4u, list.size());
  const struct {
    const char* label;
    const tml_variant* variant;
    // The buffer size with the terminator counted. Room for 7 leaves 6 characters, and the
    // returned length is that of the cut text, not the full 10.
    std::size_t room;
    int length;
    std::string text;
  } cases[] = {
      {"true", &list[0], 32, 10, "target.tml"},
      {"true, cut", &list[0], 7, 6, "target"},
      {"true, room for the terminator only", &list[0], 1, 0, ""},
      {"false", &list[1], 32, 0, ""},
      {"a key variant", &list[2], 32, 0, ""},
      {"a timed variant", &list[3], 32, 0, ""},
  };
  for (const auto& c : cases) {
    // Filled with 'x', so the rows that expect an empty text pass only if a terminator is written.
    std::vector<char> out(c.room, 'x');
    EXPECT_EQ(c.length, VarlibProcessVariant(c.variant, scope, out)) << c.label;
    EXPECT_EQ(c.text, out.data()) << c.label;
  }
  char out[8];
  EXPECT_EQ(VARLIB_ERR_SCOPE, VarlibProcessVariant(&list[0], nullptr, out));
}

}  // namespace
