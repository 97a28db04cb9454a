// The corpus of real pages: each compiles, and every screen image it gives
// reads back record by record.
#include <gtest/gtest.h>

#include <string>

#include "browser/services/service_interfaces.h"
#include "tests/browser/tmlparse/scr_body_walk.h"
#include "tests/browser/tmlparse/scr_reader_check.h"
#include "tests/browser/tmlparse/tml_compile_fixture.h"
#include "tml_corpus.h"
#include "utils/logger/logger.h"
#include "utils/logger/ulog.h"

namespace {

class TmlCorpusTest : public TmlCompileTest {};

TEST_F(TmlCorpusTest, EveryPageCompilesAndItsImagesReadBack) {
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.ulog_cntr", 0, 24, 512));
  ASSERT_EQ(0, log_init());
  // Interfaces are declared to a service manager that takes them all.
  const ServiceInterfaceEntries entries = service_interface_entries();
  entries.add.install([](const char*, const valref*) { return 0; });
  entries.add_param.install([](const char*, const char*, const char*, int) { return 0; });
  entries.save.install([] { return 0; });
  ASSERT_GE(std::size(tml_corpus_pages), 8u);
  for (const tml_corpus_page& page : tml_corpus_pages) {
    screens.clear();
    EXPECT_EQ(1, compile(std::vector<uint8_t>(page.bytes, page.bytes + page.size))) << page.name;
    EXPECT_FALSE(screens.empty()) << page.name;
    for (const auto& [name, image] : screens) {
      ScrReaderCheck check(image);
      check.sections();
      EXPECT_EQ("", check.fault()) << page.name << " " << name;
      const ScrBodyWalk walk = ScrBodyWalk::screen(image);
      EXPECT_EQ("", walk.fault) << page.name << " " << name;
    }
  }
  log_close();
}

// The largest page stands for the benchmark's goal: close to 32 KiB.
TEST_F(TmlCorpusTest, CatalogueIsNearlyThirtyTwoKilobytes) {
  std::size_t largest = 0;
  for (const tml_corpus_page& page : tml_corpus_pages) largest = std::max(largest, page.size);
  EXPECT_GT(largest, 30000u);
  EXPECT_LE(largest, 32768u);
}

}  // namespace
