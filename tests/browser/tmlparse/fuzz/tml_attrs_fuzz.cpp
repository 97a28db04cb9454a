// Fuzz entry point of the TML compiler over valid pages whose values are
// changed: the first byte picks a page of the corpus, the next two (little
// endian) one of its inline strings (attribute values and texts, in order),
// and the rest of the input replaces that string's text. The compiler then
// meets well-formed documents with hostile values where the page had sound
// ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "browser/tmlparse/bxml_reader.h"
#include "tests/browser/tmlparse/fuzz/tml_fuzz_start.h"

namespace {

// The page with its `pick`-th inline string (counted over every STR_I byte
// followed by a terminated string) replaced by `value`.
std::vector<uint8_t> mutate(const tml_corpus_page& page, std::size_t pick, const uint8_t* value,
                            std::size_t size) {
  std::vector<uint8_t> doc(page.bytes, page.bytes + page.size);
  std::vector<std::size_t> strings;
  for (std::size_t i = sizeof bxml_header; i < doc.size(); ++i) {
    if (doc[i] != BXML_STR_I) continue;
    const auto end = std::find(doc.begin() + static_cast<std::ptrdiff_t>(i) + 1, doc.end(), 0);
    if (end == doc.end()) break;
    strings.push_back(i + 1);
    i = static_cast<std::size_t>(end - doc.begin());
  }
  if (strings.empty()) return doc;
  const std::size_t at = strings[pick % strings.size()];
  const auto end = std::find(doc.begin() + static_cast<std::ptrdiff_t>(at), doc.end(), 0);
  std::vector<uint8_t> text;
  for (std::size_t i = 0; i < size; ++i) {
    if (value[i] != 0) text.push_back(value[i]);
  }
  doc.erase(doc.begin() + static_cast<std::ptrdiff_t>(at), end);
  doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at), text.begin(), text.end());
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = tml_fuzz::start("tmlattrs");
  if (!ready) std::abort();
  if (size < 3) return 0;
  const tml_corpus_page& page = tml_corpus_pages[data[0] % std::size(tml_corpus_pages)];
  const std::size_t pick = data[1] | static_cast<std::size_t>(data[2]) << 8;
  std::vector<uint8_t> doc = mutate(page, pick, data + 3, size - 3);
  if (tml_fuzz::compile(doc) > 1) std::abort();
  return 0;
}
