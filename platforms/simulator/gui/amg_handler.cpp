/*
 * Plays the other side of the message service: sent messages are decoded to text and emitted, and
 * receives are answered from lists loaded out of the configuration file. checkCurrentScreen copies
 * the current screen's list into a working queue that receive uses up, so the loaded lists stay
 * whole and a screen seen again after another starts from its first answer. Sends, receives and
 * queue checks refresh that queue first, because the screen may have changed since the last call.
 * Values remain text until fill_message converts and encodes them.
 */
#include "platforms/simulator/gui/amg_handler.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platforms/simulator/gui/amg_config_reader.h"
#include "platforms/simulator/gui/amg_text.h"
#include "platforms/simulator/gui/config_paths.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/gui/xml_event_reader.h"
#include "platforms/simulator/simulation/api/amg.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

using zuk::sim::AmgMessage;
using zuk::sim::Variable;

AmgHandler* amgHandler = nullptr;

namespace {

constexpr char kCurrentScreen[] = "cvbr.current_uri";
constexpr std::uint32_t kNoMessage = 2;

struct TypeWord {
  const char* word;
  io_variable_type type;
};

// Searched both ways, word to type and type to word, so one row serves both lookups. A new type
// also needs its case in checkVarData, which otherwise refuses its values.
constexpr std::array<TypeWord, 4> kTypeWords{{
    {"integer", IO_VAR_INT},
    {"string", IO_VAR_STRING},
    {"date", IO_VAR_DATE},
    {"opaque", IO_VAR_OPAQUE},
}};

// Checks the shape and not the ranges: "2024-99-01 7:05:3" matches, and an impossible date shows
// up only when it is converted.
const QRegularExpression& date_pattern() {
  // The groups let a one-digit time be written out for the store's reading.
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
  return pattern;
}

// Covers the alphabet and at most two closing = signs; checkVarData tests separately that the
// length is a multiple of 4.
const QRegularExpression& base64_pattern() {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
  return pattern;
}

// from_chars takes a leading minus but no plus, so one plus is removed by hand. "+5" and "-5"
// pass; "+-5", "++5", "12a" and "2147483648" do not.
bool is_decimal_int32(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  std::string_view digits(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return false;
  }
  if (digits.empty() || digits.front() == '+') return false;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  return ec == std::errc() && end == digits.data() + digits.size();
}

// The screen the browser shows: empty when the store has none to tell.
QString current_screen() {
  if (system_scope == nullptr || VarlibExists(system_scope, kCurrentScreen, 1) != 1) return {};
  // The value is read below as zero-ended characters, which holds only for a string variable.
  if (VarlibGetType(system_scope, kCurrentScreen) != TML_VAR_STRING) return {};
  const zuk::Result<const void*> value = VarlibRead(system_scope, kCurrentScreen);
  if (!value || *value == nullptr) return {};
  return QString::fromUtf8(static_cast<const char*>(*value));
}

// A value's text as the store converts it: the date format wants two digits
// for each part of the time, which amg.xml may write with one.
QByteArray store_text(const Variable& variable) {
  if (variable.type != IO_VAR_DATE) return variable.data.toUtf8();
  const QRegularExpressionMatch date = date_pattern().match(variable.data);
  if (!date.hasMatch()) return variable.data.toUtf8();
  // Pads to two digits, so "2024-05-01 7:5:30" becomes "2024-05-01 07:05:30".
  const auto two = [&date](int group) { return date.captured(group).rightJustified(2, QLatin1Char('0')); };
  return QStringLiteral("%1 %2:%3:%4").arg(date.captured(1), two(2), two(3), two(4)).toUtf8();
}

// The answer's variables encoded into the 512 bytes of msg; the length, or
// nothing when a value does not convert or the whole does not fit.
std::optional<std::uint32_t> fill_message(std::uint8_t* msg, const AmgMessage& message) {
  // The whole buffer is cleared, however short the answer, so the caller must provide AMG_MSG_SIZE
  // bytes.
  std::memset(msg, 0, AMG_MSG_SIZE);
  int end = 0;
  for (const Variable& variable : message.variables) {
    const QByteArray data = store_text(variable);
    const QByteArray name = variable.name.toUtf8();
    const auto type = static_cast<tml_variable_type>(variable.type);
    const char* formatter = variable.type == IO_VAR_DATE ? zuk::sim::kDateFormatter : nullptr;
    const int size = VarlibGetCastSize(data.constData(), TML_VAR_STRING, type, formatter);
    if (size < 1) return std::nullopt;
    void* raw = std::calloc(1, static_cast<std::size_t>(size));
    const ValueBuffer value(raw);
    if (value == nullptr) return std::nullopt;
    if (VarlibCastValue(value.get(), size, type, data.constData(), TML_VAR_STRING, formatter) <= 0)
      return std::nullopt;
    // iomsg_put is given the address of a character pointer for a string and the converted bytes
    // themselves for other types, so the pointer needs a variable of its own.
    const char* text = static_cast<const char*>(value.get());
    const void* handed = variable.type == IO_VAR_STRING ? static_cast<const void*>(&text) : value.get();
    // The result serves as the offset for the next variable and, after the last one, as the
    // message length. An answer without variables leaves it at 0, which is a valid length.
    end = iomsg_put(msg, AMG_MSG_SIZE, static_cast<unsigned>(end), name.constData(), variable.type, handed);
    if (end < 0) return std::nullopt;
  }
  return static_cast<std::uint32_t>(end);
}

}  // namespace

AmgHandler::AmgHandler() = default;

bool AmgHandler::loadConfig(const QString& filename) {
  if (!QFileInfo::exists(filename)) {
    TRACE(SIMUL, "No AMG config file");
    return true;
  }
  // Constructing the handler empties the lists. As a missing file has already returned above, it
  // leaves answers loaded earlier untouched.
  zuk::sim::AmgConfigurationXmlHandler handler(theMessageListForScreens);
  QString problem;
  if (zuk::sim::xml_walk_file(filename, handler, &problem) != zuk::sim::XmlWalk::done) {
    TRACE(SIMUL, "Failed to parse AMG config");
    showFileError(QStringLiteral("Failed to parse AMG config"), filename, problem);
    return false;
  }
  TRACE(SIMUL, "Amg config loaded");
  return true;
}

void AmgHandler::checkCurrentScreen() {
  QString screen = current_screen();
  // On the same screen the queue stays as the receives have left it; refilling it here would hand
  // out the first answer again and again.
  if (screenSeen && screen == theCurrentScreenName) return;
  screenSeen = true;
  theCurrentScreenName = std::move(screen);
  theReceivedMessageList = theMessageListForScreens.value(theCurrentScreenName);
}

std::int16_t AmgHandler::send(const char* name, const std::uint8_t* msg, std::uint32_t length) {
  return sendText(QStringLiteral("amgSend to %1:\n").arg(QString::fromUtf8(name)), msg, length);
}

std::int16_t AmgHandler::send_id(std::int32_t task_id, const std::uint8_t* msg, std::uint32_t length) {
  return sendText(QStringLiteral("amgSendId to %1:\n").arg(task_id), msg, length);
}

std::int16_t AmgHandler::sendText(QString head, const std::uint8_t* msg, std::uint32_t length) {
  // Must precede the signal: a connected slot may call showReceivedMessage, which reads the queue
  // without refreshing it.
  checkCurrentScreen();
  bool decoded = false;
  const QString text = zuk::sim::amg_sent_text(head, msg, length, &decoded);
  emit showSendData(text);
  return decoded ? 0 : AMG_ERR_SYSTEM;
}

std::int16_t AmgHandler::receive(std::int32_t timeout, std::uint8_t* msg, std::uint32_t* type,
                                 std::uint32_t* length) {
  checkCurrentScreen();
  if ((timeout < 0 && timeout != AMG_INFINITE) || msg == nullptr || type == nullptr || length == nullptr)
    return AMG_ERR_SYSTEM;
  // Nothing can join the queue during the call, so it does not wait: an endless wait becomes a
  // system error, a wait of 0 reports no message, and a positive one reports a timeout at once.
  if (check_queue() != 0) {
    if (timeout == AMG_INFINITE) return AMG_ERR_SYSTEM;
    return timeout == 0 ? AMG_ERR_REC_NOMSG : AMG_ERR_REC_TIMEOUT;
  }
  // Removed before the timing test below. With a wait of 100, an answer set to 500 times out and
  // the next receive gets the one after it, while answers set to 100 or -1 are delivered. Waits of
  // 0 and AMG_INFINITE skip that test.
  const AmgMessage message = theReceivedMessageList.takeFirst();
  // The answer would come later than the caller waits: it is lost.
  if (timeout > 0 && message.timeout > timeout) return AMG_ERR_REC_TIMEOUT;
  *type = 0;
  // A failed conversion also uses up the answer. The length is then 0, though msg may hold the
  // variables encoded before the failing one.
  const std::optional<std::uint32_t> filled = fill_message(msg, message);
  *length = filled.value_or(0);
  return filled ? 0 : AMG_ERR_SYSTEM;
}

std::int16_t AmgHandler::check_queue() {
  checkCurrentScreen();
  return theReceivedMessageList.isEmpty() ? kNoMessage : 0;
}

bool AmgHandler::isVarType(const QString& name) { return varTypeForName(name) >= 0; }

int AmgHandler::varTypeForName(const QString& name) {
  const QString word = name.toLower();
  for (const TypeWord& row : kTypeWords)
    if (word == QLatin1String(row.word)) return row.type;
  return -1;
}

QString AmgHandler::nameForVarType(int type) {
  for (const TypeWord& row : kTypeWords)
    if (row.type == type) return QLatin1String(row.word);
  return {};
}

bool AmgHandler::checkVarData(const Variable& variable) {
  switch (variable.type) {
    case IO_VAR_STRING:
      return true;
    case IO_VAR_INT:
      return is_decimal_int32(variable.data);
    case IO_VAR_OPAQUE: {
      QString base64 = variable.data;
      // Works on a copy, so base64 wrapped over several lines passes and the variable keeps its
      // text. "QUJD" has 4 characters and passes; "QUJ" has 3 and fails.
      base64.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QLatin1Char(' '));
      return base64.size() % 4 == 0 && base64_pattern().match(base64).hasMatch();
    }
    case IO_VAR_DATE:
      return date_pattern().match(variable.data).hasMatch();
  }
  return false;
}

QString AmgHandler::showReceivedMessage() const {
  if (theReceivedMessageList.isEmpty()) return QStringLiteral("no messages for amgReceive\n");
  const AmgMessage& message = theReceivedMessageList.front();
  QString text = QStringLiteral("amgReceive ");
  text += message.timeout == AMG_INFINITE ? QStringLiteral("timeout = AMG_INFINITE\n")
                                          : QStringLiteral("timeout = %1\n").arg(message.timeout);
  if (message.variables.isEmpty()) return text + QStringLiteral("    no variables\n");
  for (const Variable& variable : message.variables) {
    text += QStringLiteral("    \"%1\":%2 = ").arg(variable.name, nameForVarType(variable.type));
    QString value = variable.data;
    if (variable.type == IO_VAR_OPAQUE) {
      void* raw = nullptr;
      const QByteArray base64 = variable.data.toUtf8();
      // The configured base64 has to become an opaque value first, because amg_value_text converts
      // from the stored form and not from text.
      const int written = VarlibConvert(base64.constData(), TML_VAR_STRING, TML_VAR_OPAQUE, "base64", &raw);
      const ValueBuffer bytes(raw);
      // No bytes have no hexadecimal text either: shown as a failed conversion.
      std::optional<QString> hex;
      if (written > static_cast<int>(TML_OPAQUE_HEAD) && bytes != nullptr)
        hex = zuk::sim::amg_value_text(bytes.get(), TML_VAR_OPAQUE, "hex");
      // Ends the preview at this variable; the lines already built for earlier ones are kept.
      if (!hex) return text + QStringLiteral("\nerror while processing\n");
      value = *hex;
    }
    text += zuk::sim::amg_beautify(value, variable.type) + QLatin1Char('\n');
  }
  return text;
}

int init_amg_config() {
  if (amgHandler == nullptr) amgHandler = new AmgHandler;
  if (!amgHandler->loadConfig(QStringLiteral("%1/%2").arg(QLatin1String(zuk::sim::kConfDir), QStringLiteral("amg.xml"))))
    return -1;
  // Reached only after a successful load. When loading fails, amgHandler is already set, but this
  // call does not install it.
  sim_set_message_service(amgHandler);
  return 0;
}
