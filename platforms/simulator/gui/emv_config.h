// The simulated chip cards' file "emv.xml" of the configuration directory:
// read at start-up into the cards the reader and the insertion dialog use.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

#include "platforms/simulator/gui/xml_event_reader.h"

struct icc_card;
struct icc_app;
struct tlv;

// Reads "common/emv.xml": 0, or -1 when the file cannot be used (the
// start-up then stops).
int init_icc_reader();

// Reads the card file at path into the simulator's cards: 0, also when
// there is no file (no cards); -1, with no cards and an error box, when it is
// refused.
int emv_parse_conf(const char* path);

// Hex text to bytes: mode 0, two hex digits a byte; mode 2 (compressed
// numeric), decimal digits left-aligned, an odd count padded with F. false
// on a character the mode does not take; `out` has room for every byte.
bool get_binary(std::string_view text, std::uint8_t* out, int mode);

class EmvConfigurationXmlHandler : public zuk::sim::XmlEventHandler {
 public:
  EmvConfigurationXmlHandler() = default;
  ~EmvConfigurationXmlHandler() override;

  bool startElement(const QString& qName, const QXmlStreamAttributes& atts) override;
  bool endElement(const QString& qName) override;
  bool fatalError(qint64 line, qint64 column, const QString& message) override;

  // The cards read, last one first; the handler keeps none.
  icc_card* take_cards();

 private:
  enum class parser_state { begin, inside_emv, inside_card, inside_app, inside_tlv, end };

  bool start_card(const QXmlStreamAttributes& atts);
  bool start_app(const QXmlStreamAttributes& atts);
  bool start_tlv(const QXmlStreamAttributes& atts);
  bool put_tlv(std::uint16_t tag, const QString& value);
  bool append_item(std::uint16_t tag, std::span<const std::uint8_t> value, tlv* icc_app::*pointer);
  bool fill_missing();
  const char* card_name() const;
  // Traces why the file is refused, with the handler's name before it, and
  // keeps it for the error box; false.
  bool fault(const char* format, ...) __attribute__((format(printf, 2, 3)));

  parser_state state = parser_state::begin;
  icc_card* cards = nullptr;
  icc_card* new_card = nullptr;
  icc_app* new_app = nullptr;
  std::uint32_t filled = 0;  // flags of the tags the application gave
};
