// Fuzz entry point of the barcode list reader: the input is the file
// "imager.xml". Whatever it holds, the list keeps only complete barcodes of
// distinct names.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platforms/simulator/gui/imager_config.h"
#include "platforms/simulator/gui/xml_event_reader.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  BarcodeList barcodes;
  ImagerConfigurationXmlHandler handler(barcodes);
  zuk::sim::xml_walk(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), handler);
  for (const NamedBarcode& entry : barcodes.entries()) {
    if (entry.name.isEmpty() || entry.barcode.value.isEmpty()) std::abort();
    if (barcodes.find(entry.name) != &entry.barcode) std::abort();
  }
  return 0;
}
