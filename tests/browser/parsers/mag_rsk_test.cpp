// The offline totals file: "init" from the card schemes, "reset", and power
// cuts at every write leaving the old totals or the new ones.
#include <gtest/gtest.h>

#include "browser/parsers/mag/mag_rsk.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "utils/files/rfile.h"
#include "tests/browser/parsers/mag_fixture.h"

namespace {

using zuk::terminal::fileop_cut_after;
using zuk::terminal::fileop_cut_clear;
using zuk::terminal::fileop_cut_happened;

// Two schemes are set up, so that a change to one can be seen to affect or spare the other. The
// helpers go through rsk_read and rsk_write to seed and inspect the totals, and the parser's
// "init", "reset" and "risk_mgmt" do the work in between. cut_everywhere repeats such a step with
// the power cut one file change later each round, and expects a later read to give one complete
// set of totals, never a mixture.
class RskTest : public MagTest {
 protected:
  void SetUp() override {
    MagTest::SetUp();
    schemes.push_back({2, 1, 70, "MC"});
    write_tables();
    ASSERT_EQ(0, do_single_parser("mag", "init", 0));
  }

  static std::vector<rsk_record> totals() {
    auto r = rsk_read();
    EXPECT_TRUE(r.ok()) << r.error();
    return r ? *r : std::vector<rsk_record>{};
  }
  // Changes only the amounts and keeps keys and limits, so two records must already be stored, as
  // "init" in SetUp provides.
  static void set_totals(uint32_t a, uint32_t b) {
    auto t = totals();
    t[0].amount = a;
    t[1].amount = b;
    ASSERT_EQ(0, rsk_write(t));
  }
  static std::vector<uint32_t> amounts() {
    std::vector<uint32_t> out;
    for (const rsk_record& r : totals()) out.push_back(r.amount);
    return out;
  }
};

TEST_F(RskTest, InitKeepsTotalsOfUnchangedSchemes) {
  EXPECT_EQ(2u, totals().size());
  set_totals(100, 200);
  EXPECT_EQ(0, do_single_parser("mag", "init", 0));
  EXPECT_EQ((std::vector<uint32_t>{100, 200}), amounts());
  // Changing one scheme's limit rebuilds the whole file, so the total of the untouched first
  // scheme is lost as well.
  schemes[1].floor_limit = 80;
  write_tables();
  EXPECT_EQ(0, do_single_parser("mag", "init", 0));
  EXPECT_EQ((std::vector<uint32_t>{0, 0}), amounts());
  EXPECT_EQ(80u, totals()[1].floor_limit);
}

TEST_F(RskTest, ResetZeroesTotalsOnly) {
  set_totals(100, 200);
  EXPECT_EQ(0, do_single_parser("mag", "reset", 0));
  const auto t = totals();
  ASSERT_EQ(2u, t.size());
  EXPECT_EQ(2, t[1].key);
  EXPECT_EQ(70u, t[1].floor_limit);
  EXPECT_EQ((std::vector<uint32_t>{0, 0}), amounts());
  // With no totals file there is nothing to reset: the step succeeds and does not leave a new file
  // behind.
  ASSERT_EQ(0, rfile_remove("c:/parser/mag_rsk"));
  EXPECT_EQ(0, do_single_parser("mag", "reset", 0));
  EXPECT_EQ(0, FileOpFileExist("c:/parser/mag_rsknew"));
}

TEST_F(RskTest, InitWithoutSchemesFails) {
  remove_table("mcb");
  EXPECT_EQ(-32738, do_single_parser("mag", "init", 0));
  tml_scope* scope = *VarlibGetScope(nullptr);
  EXPECT_EQ(0, read_int(scope, "cfgm.mag_id"));
  EXPECT_EQ(0, read_int(scope, "cfgm.mag_ver"));
}

TEST_F(RskTest, DamagedTotalsAreReported) {
  ASSERT_EQ(0, rfile_remove("c:/parser/mag_rsk"));
  // Five bytes cannot hold a 12-byte record. The parser answers with its general init or reset
  // failure, while rsk_read gives the specific reason.
  ASSERT_EQ(0, file_write("c:/parser/mag_rsk", "12345", 5));
  EXPECT_EQ(-32738, do_single_parser("mag", "reset", 0));
  EXPECT_EQ(-32754, rsk_read().error());
}

// Runs `work` with a power cut after 0, 1, 2 ... file changes until it runs
// whole; after each cut the totals read as `before` or `after`.
template <typename Work>
void cut_everywhere(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, Work work,
                    void (*prepare)()) {
  for (int n = 0;; ++n) {
    SCOPED_TRACE(n);
    // Runs before the cut is armed, so that its own file changes are not counted and each round
    // starts from the same totals.
    prepare();
    fileop_cut_after(n);
    work();
    // The flag is read before the cut is cleared, and the cut is cleared before rsk_read so that
    // the read runs with power back.
    const bool cut = fileop_cut_happened();
    fileop_cut_clear();
    auto r = rsk_read();
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<uint32_t> got;
    for (const rsk_record& rec : *r) got.push_back(rec.amount);
    // A round without a cut means that n has passed the last file change; the work then ran whole
    // and must give the new totals.
    if (!cut) {
      EXPECT_EQ(after, got);
      return;
    }
    EXPECT_TRUE(got == before || got == after) << got[0];
    // Stops the loop if the work never gets through without a cut.
    ASSERT_LT(n, 50);
  }
}

TEST_F(RskTest, CutsInResetLeaveOldOrNew) {
  cut_everywhere({100, 200}, {0, 0}, [] { (void)do_single_parser("mag", "reset", 0); },
                 [] { set_totals(100, 200); });
}

TEST_F(RskTest, CutsInInitLeaveOldOrNew) {
  // The new limit of 60 makes "init" rebuild the totals; with equal limits it would keep 100 and
  // 200.
  schemes[0].floor_limit = 60;
  write_tables();
  cut_everywhere({100, 200}, {0, 0}, [] { (void)do_single_parser("mag", "init", 0); }, [] {
    // Writes the records out with the old limit of 50. set_totals would keep the 60 left by a
    // finished round, and "init" would then find nothing to change.
    std::vector<rsk_record> t{{1, 100, 50}, {2, 200, 70}};
    ASSERT_EQ(0, rsk_write(t));
  });
}

TEST_F(RskTest, CutsInTheFloorUpdateLeaveOldOrNew) {
  // 100 + 3000 = 3100 is within the first scheme's 50 x 100 = 5000, so the payment is counted; the
  // second scheme's 200 must not move.
  cut_everywhere({100, 200}, {3100, 200},
                 [] {
                   ASSERT_EQ(0, swipe("", kTrack2));
                   set_text("card.parser.proposed_verdict", "offline");
                   set_number("cvbr.econn", 0);
                   set_number("payment.amount", 3000);
                   set_number("payment.amount_other", 0);
                   (void)do_single_parser("mag", "risk_mgmt", 0);
                 },
                 [] { set_totals(100, 200); });
}

}  // namespace
