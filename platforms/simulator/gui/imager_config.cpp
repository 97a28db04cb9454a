/*
 * Turns the barcode file into a BarcodeList. load_imager_config() has xml_walk_file() drive the
 * handler, whose start and end callbacks step through FileBegin, InsideImager, InsideBarcode and
 * back, then FileEnd. Each barcode's start tag goes through parseBarcode() straight into the
 * caller's list, which the handler holds by reference.
 */
#include "platforms/simulator/gui/imager_config.h"

#include <QFileInfo>
#include <array>

#include "platforms/simulator/gui/window_helpers.h"
#include "utils/tracelog/tracelog.h"

namespace {

// The order matters: value 0 becomes the name, and values 1 to 3 fill Barcode's fields in their
// order of declaration.
constexpr std::array<const char*, 4> kBarcodeAttributes{"name", "hhp_id", "aim_id", "value"};

// The text goes in as an argument, so a percent sign in it is not read as a format.
void trace_text(const QString& text) { TRACE(SIMUL, "%s", text.toLocal8Bit().constData()); }

}  // namespace

QList<QString> BarcodeList::names() const {
  QList<QString> out;
  for (const NamedBarcode& entry : entries_) out.append(entry.name);
  return out;
}

// The result points into entries_, so it must not be used after add() or clear().
const Barcode* BarcodeList::find(const QString& name) const {
  for (const NamedBarcode& entry : entries_)
    if (entry.name == name) return &entry.barcode;
  return nullptr;
}

bool BarcodeList::add(const QString& name, const Barcode& barcode) {
  if (name.isEmpty() || barcode.hhp_id.isEmpty() || barcode.aim_id.isEmpty() || barcode.value.isEmpty()) return false;
  if (find(name) != nullptr) return false;
  entries_.append({name, barcode});
  return true;
}

ImagerConfigurationXmlHandler::ImagerConfigurationXmlHandler(BarcodeList& barcodes) : theBarcodes(barcodes) {
  theBarcodes.clear();
}

bool ImagerConfigurationXmlHandler::fail(const QString& message) {
  trace_text(message);
  return refuse(message);
}

bool ImagerConfigurationXmlHandler::parseBarcode(const QXmlStreamAttributes& atts) {
  std::array<QString, kBarcodeAttributes.size()> values;
  for (std::size_t i = 0; i < kBarcodeAttributes.size(); ++i) {
    const QLatin1String attribute(kBarcodeAttributes[i]);
    if (!atts.hasAttribute(attribute))
      return fail(QStringLiteral("Imager config file error: Expected attribute in <%2>: %1").arg(attribute, "barcode"));
    values[i] = atts.value(attribute).toString();
  }
  // Tested before add(), which returns false both for a taken name and for an empty field; past
  // this point its false can only mean an empty one.
  if (theBarcodes.find(values[0]) != nullptr)
    return refuse(QStringLiteral("Barcode \"%1\" is given twice").arg(values[0]));
  if (!theBarcodes.add(values[0], {values[1], values[2], values[3]}))
    return refuse(QStringLiteral("Barcode \"%1\" has an empty attribute").arg(values[0]));
  return true;
}

bool ImagerConfigurationXmlHandler::startElement(const QString& qName, const QXmlStreamAttributes& atts) {
  switch (state) {
    case State::FileBegin:
      if (qName != QLatin1String("imager"))
        return fail(QStringLiteral("Imager config file error: Unexpected element: %1").arg(qName));
      state = State::InsideImager;
      return true;
    case State::InsideImager:
      if (qName != QLatin1String("barcode"))
        return fail(QStringLiteral("Imager config file error: Unexpected element in <%2>: %1").arg(qName, "imager"));
      // Set before the attributes are read, so that the matching end tag is the one expected next.
      state = State::InsideBarcode;
      return parseBarcode(atts);
    // Reached from InsideBarcode and FileEnd: an element nested in a barcode, or one after the
    // closing imager tag.
    default:
      return fail(QStringLiteral("Imager config file error: Undefined state"));
  }
}

bool ImagerConfigurationXmlHandler::endElement(const QString& qName) {
  switch (state) {
    case State::InsideImager:
      if (qName != QLatin1String("imager"))
        return fail(
            QStringLiteral("Imager config file error: Unexpected end element in <%2>: %1").arg(qName, "imager"));
      state = State::FileEnd;
      return true;
    case State::InsideBarcode:
      if (qName != QLatin1String("barcode"))
        return fail(
            QStringLiteral("Imager config file error: Unexpected end element in <%2>: %1").arg(qName, "barcode"));
      state = State::InsideImager;
      return true;
    // An end tag is valid only inside the imager or barcode element.
    default:
      return fail(QStringLiteral("Imager config file error: Undefined state"));
  }
}

bool load_imager_config(const QString& path, BarcodeList& barcodes) {
  // No handler is built for a missing file, so the list must be emptied here.
  if (!QFileInfo::exists(path)) {
    barcodes.clear();
    TRACE(SIMUL, "No Imager config file");
    return true;
  }
  ImagerConfigurationXmlHandler handler(barcodes);
  QString problem;
  if (zuk::sim::xml_walk_file(path, handler, &problem) != zuk::sim::XmlWalk::done) {
    const QString failed = QStringLiteral("Failed to parse Imager config");
    trace_text(failed);
    showFileError(failed, path, problem);
    return false;
  }
  TRACE(SIMUL, "Imager config loaded");
  return true;
}
