// Fuzz entry point of the chip-card file's reader: the input is the file,
// walked by the reader's handler; what it reads becomes the simulator's
// cards, as at start-up.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platforms/simulator/gui/emv_config.h"
#include "platforms/simulator/gui/xml_event_reader.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  EmvConfigurationXmlHandler handler;
  const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (zuk::sim::xml_walk(file, handler) != zuk::sim::XmlWalk::done) return 0;
  zuk::sim::icc_set_cards(handler.take_cards());
  // Every item holds its bytes and a zero after them, which text items are read by.
  for (const icc_card* card = icc_list; card != nullptr; card = card->next)
    for (const icc_app* app = card->apps; app != nullptr; app = app->next)
      for (std::size_t i = 0; i < app->tags_num; ++i)
        if (app->tags[i].value[app->tags[i].length] != 0) std::abort();
  zuk::sim::icc_set_cards(nullptr);
  return 0;
}
