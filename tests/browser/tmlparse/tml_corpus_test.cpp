// The corpus of real pages: each compiles, and every screen image it gives
// reads back record by record.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "browser/services/service_interfaces.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "tests/browser/tmlparse/scr_body_walk.h"
#include "tests/browser/tmlparse/scr_reader_check.h"
#include "tests/browser/tmlparse/tml_compile_fixture.h"
#include "tml_corpus.h"
#include "utils/logger/logger.h"
#include "utils/logger/ulog.h"

namespace {

// The fixture adds nothing: compile() and the list of screens that a compile fills come from its
// base.
class TmlCorpusTest : public TmlCompileTest {};

TEST_F(TmlCorpusTest, EveryPageCompilesAndItsImagesReadBack) {
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.ulog_cntr", 0, 24, 512));
  ASSERT_EQ(0, log_init());
  // Interfaces are declared to a service manager that takes them all.
  const ServiceInterfaceEntries entries = service_interface_entries();
  entries.add.install([](const char*, const valref*) { return 0; });
  entries.add_param.install([](const char*, const char*, const char*, int) { return 0; });
  entries.save.install([] { return 0; });
  // A floor for the corpus, so that the loop below cannot pass by having no pages to go through.
  ASSERT_GE(std::size(tml_corpus_pages), 8u);
  for (const tml_corpus_page& page : tml_corpus_pages) {
    // Emptied for each page: images left from the page before would satisfy the check that this
    // one gives screens.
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

// The element and attribute codes a page uses, read token by token.
void collect_codes(const tml_corpus_page& page, std::set<int>* elements, std::set<int>* attributes) {
  // Walks from the first byte after the header. The page must be well formed, as the inner steps
  // rely on its terminators and lengths and only the outer loop compares with the end.
  const unsigned char* p = page.bytes + sizeof bxml_header;
  const unsigned char* const end = page.bytes + page.size;
  int code_page = 0;
  // Moves p past one value: an inline string with its closing zero, an opaque with its length and
  // bytes, or a single byte for any other token.
  auto skip_value = [&] {
    if (*p == BXML_STR_I) {
      p = static_cast<const unsigned char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p))) + 1;
    } else if (*p == BXML_OPAQUE) {
      ++p;
      // The length comes seven bits to a byte, the high bit saying that more follow: 0x81 0x00
      // gives 1, then 1 << 7 | 0 = 128.
      std::size_t n = 0;
      while (*p & 0x80) n = n << 7 | (*p++ & 0x7F);
      n = n << 7 | *p++;
      p += n;
    } else {
      ++p;
    }
  };
  while (p < end) {
    const unsigned char b = *p;
    if (b == BXML_SWITCH_PAGE) {
      code_page = p[1];
      p += 2;
    } else if (b == BXML_END) {
      // Nesting is of no interest here, so an END in the content is just stepped over.
      ++p;
    } else if (b == BXML_STR_I || b == BXML_OPAQUE) {
      skip_value();
    } else {
      // The page goes above the tag's own code, so that equal tags of two pages stay apart: 0x86
      // on page 1 is kept as 0x106.
      elements->insert(code_page << 8 | (b & BXML_TAG_CODE));
      ++p;
      if ((b & BXML_TAG_ATTRS) == 0) continue;
      while (*p != BXML_END) {
        attributes->insert(*p++);
        skip_value();
      }
      ++p;
    }
  }
}

// Together the pages use every element and attribute that a page may hold
// (posts and log records have their own).
TEST_F(TmlCorpusTest, PagesUseTheWholeVocabulary) {
  std::set<int> elements, attributes;
  for (const tml_corpus_page& page : tml_corpus_pages) collect_codes(page, &elements, &attributes);
  for (int code = element_a; code <= element_strtemplate; ++code) {
    if (code == element_postvar || code == element_tmlpost) continue;
    EXPECT_TRUE(elements.count(code)) << get_element_name(static_cast<uint16_t>(code)) << " " << code;
  }
  // These elements carry their page in the code, as collect_codes stores them.
  for (int code = element_trans_new; code <= element_arg; ++code) EXPECT_TRUE(elements.count(code)) << code;
  const std::set<int> post_only = {attr_unknown_21, attr_unknown_57, attr_date, attr_itid, attr_post_id, attr_delay};
  for (int code = attr_align; code <= attr_beep; ++code) {
    if (post_only.count(code) != 0) continue;
    EXPECT_TRUE(attributes.count(code)) << get_attribute_name(static_cast<uint16_t>(code));
  }
}

}  // namespace
