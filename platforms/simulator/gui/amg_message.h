// The answers of the simulated message service, as "amg.xml" writes them.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>

#include "utils/cvmsg/varlist.h"

namespace zuk::sim {

struct Variable {
  QString name;
  io_variable_type type = IO_VAR_INT;
  QString data;  // the value text exactly as written
};

struct AmgMessage {
  std::int32_t timeout = 0;  // -1: AMG_INFINITE
  QList<Variable> variables;
};

// Screen name to its answers, in file order.
using AmgScreens = QMap<QString, QList<AmgMessage>>;

}  // namespace zuk::sim
