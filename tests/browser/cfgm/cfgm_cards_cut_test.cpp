// A power cut at every file change of applying a card document: each table
// reads whole, old or new, and the service record's id is the new one only
// when every table is.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/browser/cfgm/cfgm_cards_fixture.h"

namespace {

class CardCuts : public CardTables {
 protected:
  using Tables = std::map<std::string, Bytes>;

  // Reads through read_table, which restores a table from its backup where needed, as a reader
  // after the restart would.
  Tables tables(const std::vector<const char*>& names) const {
    Tables out;
    for (const char* name : names) out[name] = read_table(path(name).c_str());
    return out;
  }

  // The cut moves one file change later in each round until a whole apply runs without meeting it,
  // so the number of changes need not be known.
  void cut_everywhere(const autoconfig_object& object, cfgm_cfg which, const char* old_doc, const char* new_doc,
                      const std::vector<const char*>& names) {
    // An uncut run first, for the tables and the id that count as new.
    ASSERT_EQ(0, apply(object, new_doc));
    const Tables fresh = tables(names);
    const uint32_t new_id = cfg_id(id.c_str(), which);
    bool cut = true;
    for (int n = 0; cut; ++n) {
      // Puts the old state back, whatever the last round's cut left.
      ASSERT_EQ(0, apply(object, old_doc)) << n;
      const Tables old = tables(names);
      // The two documents need different ids; otherwise the id could not tell which one was
      // recorded.
      ASSERT_NE(new_id, cfg_id(id.c_str(), which));
      // Armed only now, so that `n` counts the new document's changes, and cleared again before
      // the tables are read.
      zuk::terminal::fileop_cut_clear();
      zuk::terminal::fileop_cut_after(n);
      (void)apply(object, new_doc);
      cut = zuk::terminal::fileop_cut_happened();
      zuk::terminal::fileop_cut_clear();
      const Tables found = tables(names);
      bool all_new = true;
      for (const char* name : names) {
        EXPECT_TRUE(found.at(name) == old.at(name) || found.at(name) == fresh.at(name)) << name << " at " << n;
        all_new = all_new && found.at(name) == fresh.at(name);
      }
      const bool id_new = cfg_id(id.c_str(), which) == new_id;
      // New tables under the old id are allowed, as a cut may fall between the last table and the
      // id; the reverse is not.
      EXPECT_TRUE(!id_new || all_new) << n;
      EXPECT_TRUE(cut || (all_new && id_new)) << n;
    }
  }
};

TEST_F(CardCuts, MagneticTables) {
  cut_everywhere(g_mag_autoconfig, cfgm_cfg::mag, "mag_iin_one", "mag_full", {"mib", "mtb", "mcb", "mrb"});
}

TEST_F(CardCuts, ChipTables) {
  cut_everywhere(g_icc_autoconfig, cfgm_cfg::icc, "icc_provider_attrs_unchecked", "icc_full", {"icb", "iab", "ikb"});
}

TEST_F(CardCuts, HotCardList) {
  cut_everywhere(g_hcl_autoconfig, cfgm_cfg::hcl, "hcl_clear_empty", "hcl_delete_p_insert_q", {"hcb"});
}

}  // namespace
