// The barcode list "common/imager.xml": the barcodes the barcode dialog
// offers, by name, in the file's order.
#pragma once

#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

#include "platforms/simulator/gui/xml_event_reader.h"

struct Barcode {
  QString hhp_id;  // code identifier, sent first
  QString aim_id;  // AIM symbology identifier, sent second
  QString value;   // the data
};

struct NamedBarcode {
  QString name;
  Barcode barcode;
};

// The barcodes in file order; names are unique.
class BarcodeList {
 public:
  const QList<NamedBarcode>& entries() const { return entries_; }
  QList<QString> names() const;
  const Barcode* find(const QString& name) const;
  // False when a field is empty or the name is taken (the first keeps it).
  bool add(const QString& name, const Barcode& barcode);
  void clear() { entries_.clear(); }

 private:
  QList<NamedBarcode> entries_;
};

// Reads path into barcodes (emptied first): true when the file was read or
// is missing (traced, the list stays empty); false, with a trace and an
// error box, when it cannot be parsed, keeping the barcodes read before.
bool load_imager_config(const QString& path, BarcodeList& barcodes);

class ImagerConfigurationXmlHandler : public zuk::sim::XmlEventHandler {
 public:
  explicit ImagerConfigurationXmlHandler(BarcodeList& barcodes);

  bool startElement(const QString& qName, const QXmlStreamAttributes& atts) override;
  bool endElement(const QString& qName) override;

 private:
  enum class State { FileBegin, InsideImager, InsideBarcode, FileEnd };
  bool fail(const QString& message);
  bool parseBarcode(const QXmlStreamAttributes& atts);

  State state = State::FileBegin;
  BarcodeList& theBarcodes;
};
