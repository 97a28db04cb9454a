/*
 * Feeds the cards of an XML file to the magnetic reader's list. init_mag_reader() builds the path
 * and mag_parse_conf() walks the file with the handler. Faults come in two grades: a wrong element
 * makes the callback return false, while a bad card brings a warning and is skipped, so that it
 * does not fail the file. Cards added before a fault are not taken back here.
 */
#include "platforms/simulator/gui/mag_config.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QXmlStreamAttributes>
#include <array>
#include <cstdio>
#include <optional>

#include "platforms/simulator/gui/config_paths.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/gui/xml_event_reader.h"
#include "platforms/simulator/simulation/mag_reader.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr char kParseFailed[] = "Failed to parse MAG config";

QString in_file(const QString& what) { return QStringLiteral("Error during parsing common/mag_cards.xml:\n") + what; }

// For "x:card" the colon is at 1 and mid(2) gives "card"; without a colon indexOf() gives -1, and
// mid(0) keeps the whole name.
QString local_name(const QString& qualified) { return qualified.mid(qualified.indexOf(u':') + 1); }

// An absent value becomes an empty array, whose constData() is still a valid, empty C string.
QByteArray utf8(const std::optional<QString>& value) { return value ? value->toUtf8() : QByteArray(); }

class MagConfigurationXmlHandler : public zuk::sim::XmlEventHandler {
 public:
  bool startElement(const QString& qName, const QXmlStreamAttributes& atts) override {
    const QString name = local_name(qName);
    if (name == u"mag") {
      // pass_mag is never cleared, so a second mag element is refused whether it is nested in the
      // first or follows it.
      if (!pass_mag) {
        pass_mag = inside_mag = true;
        return true;
      }
      TRACE(SIMUL, "MagConfigurationXmlHandler: Two <mag> elements appear in the configuration file\n");
      return file_fault(QStringLiteral("Two <mag> elements."));
    }
    // A card outside the mag element falls through to the unexpected-element fault.
    if (name == u"card" && inside_mag) {
      read_card(atts);
      return true;
    }
    TRACE(SIMUL, "MagConfigurationXmlHandler: Unexpected element: %s\n", name.toUtf8().constData());
    return file_fault(QStringLiteral("Unexpected element <%1>.").arg(name));
  }

  bool endElement(const QString& qName) override {
    // Other end tags, such as a card's, change no state.
    if (local_name(qName) == u"mag") inside_mag = false;
    return true;
  }

 private:
  // A fault of the whole file: its own box, and the reason kept for the
  // final one; false.
  bool file_fault(const QString& what) {
    showError(in_file(what));
    return refuse(what);
  }

  // The card's name and tracks in document order; the first offending
  // attribute skips the card.
  void read_card(const QXmlStreamAttributes& atts) {
    std::optional<QString> card_name;
    std::array<std::optional<QString>, 3> tracks;
    for (const QXmlStreamAttribute& att : atts) {
      const QString attribute = att.name().toString();
      // Maps track1 to track3 to the indexes 0 to 2; -1 marks an attribute that is no track.
      const int track = attribute == u"track1" ? 0 : attribute == u"track2" ? 1 : attribute == u"track3" ? 2 : -1;
      if (attribute == u"name") {
        card_name = att.value().toString();
        if (card_name->isEmpty()) {
          TRACE(SIMUL, "MagConfigurationXmlHandler: Card name is empty\n");
          showWarning(in_file(QStringLiteral("Card name is empty. Card skipped.")));
          return;
        }
      } else if (track >= 0) {
        auto& value = tracks[static_cast<std::size_t>(track)];
        // att.name() leaves out a namespace prefix, so track1 and x:track1 in one element meet
        // here.
        if (value) {
          // The traced name is empty when the name attribute comes after the tracks.
          TRACE(SIMUL, "MagConfigurationXmlHandler: Track value is defined twice for card %s\n",
                utf8(card_name).constData());
          showWarning(in_file(QStringLiteral("track%1 attribute defined twice for <mag> element.\nCard skipped.")
                                  .arg(track + 1)));
          return;
        }
        value = att.value().toString();
      } else {
        TRACE(SIMUL, "MagConfigurationXmlHandler: Unexpected attribute: %s\n", attribute.toUtf8().constData());
        showWarning(in_file(QStringLiteral("Unexpected attribute of <card> element: %1.\nCard skipped.").arg(attribute)));
        return;
      }
    }
    // The loop catches an empty name but not a missing one, which goes to mag_card_add() as an
    // empty string.
    const QByteArray name = utf8(card_name);
    const std::array<QByteArray, 3> text{utf8(tracks[0]), utf8(tracks[1]), utf8(tracks[2])};
    // The final 0 adds the card without saving, since it was just read from the file; the "Add
    // card" dialog passes 1.
    if (mag_card_add(name.constData(), text[0].constData(), text[1].constData(), text[2].constData(), 0) == 0) return;
    TRACE(SIMUL, "MagConfigurationXmlHandler: Failed to add the card into the internal list\n");
    // One arg() call with four values replaces them in a single pass, so a "%2" inside a card's
    // name is not taken for a placeholder.
    showWarning(in_file(QStringLiteral("Card is incorrect:\nname:      \"%1\"\ntrack1:    \"%2\"\ntrack2:    \"%3\"\n"
                                       "track3:    \"%4\"\n\nCheck for card name dublicates and incorrect tracks.\n"
                                       "Card skipped.")
                            .arg(card_name.value_or(QString()), tracks[0].value_or(QString()),
                                 tracks[1].value_or(QString()), tracks[2].value_or(QString()))));
  }

  bool inside_mag = false;
  bool pass_mag = false;
};

}  // namespace

int init_mag_reader() {
  char path[128];
  std::snprintf(path, sizeof path, "%s/%s", zuk::sim::kConfDir, "mag_cards.xml");
  // Set before parsing, and so also when the file is missing, which mag_parse_conf() counts as
  // success.
  mag_set_conf_name(path);
  return mag_parse_conf(path);
}

int mag_parse_conf(const char* filename) {
  const QString file = QString::fromLocal8Bit(filename != nullptr ? filename : "");
  // A null filename is treated like a missing file.
  if (filename == nullptr || !QFileInfo::exists(file)) {
    TRACE(SIMUL, "No MAG config file");
    return 0;
  }
  MagConfigurationXmlHandler handler;
  QString problem;
  if (zuk::sim::xml_walk_file(file, handler, &problem) == zuk::sim::XmlWalk::done) return 0;
  TRACE(SIMUL, "%s", kParseFailed);
  showFileError(QString::fromLatin1(kParseFailed), file, problem);
  return -1;
}
