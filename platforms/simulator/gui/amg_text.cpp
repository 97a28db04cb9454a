/*
 * Renders encoded messages and single values as text for display. amg_sent_text has iomsg_parse
 * walk the bytes and call describe_variable, which appends to the text handed through user_data.
 * Values other than strings pass through amg_value_text for conversion and then amg_beautify for
 * quoting or wrapping.
 */
#include "platforms/simulator/gui/amg_text.h"

#include "platforms/simulator/gui/amg_handler.h"
#include "varlib/cast.h"

namespace zuk::sim {

namespace {

constexpr int kHexLine = 96;

// The decoding callback: one line per variable.
void describe_variable(const char* name, io_variable_type type, const void* value, unsigned /*size*/,
                       void* user_data) {
  auto* text = static_cast<QString*>(user_data);
  if (name == nullptr || value == nullptr || text == nullptr) return;
  *text += QStringLiteral("    \"%1\":%2 = ").arg(QString::fromUtf8(name), AmgHandler::nameForVarType(type));
  // Here value points at the characters themselves, unlike the pointer's address that iomsg_put
  // takes, so they are quoted without conversion.
  if (type == IO_VAR_STRING) {
    *text += QStringLiteral("\"%1\"\n").arg(QString::fromUtf8(static_cast<const char*>(value)));
    return;
  }
  const char* formatter = type == IO_VAR_OPAQUE ? kOpaqFormatter : type == IO_VAR_DATE ? kDateFormatter : nullptr;
  const std::optional<QString> shown = amg_value_text(value, type, formatter);
  // A value that does not convert (a date out of range) says so on its line.
  if (!shown) {
    *text += QStringLiteral("error while processing\n");
    return;
  }
  *text += amg_beautify(*shown, type) + QLatin1Char('\n');
}

}  // namespace

QString amg_sent_text(const QString& head, const std::uint8_t* msg, std::uint32_t length, bool* decoded) {
  QString text = head;
  // Past 512 bytes the length names bytes that are not in the message.
  *decoded = msg != nullptr && length <= IOMSG_MAX_SIZE && iomsg_parse(msg, length, describe_variable, &text) >= 0;
  return text;
}

QString amg_beautify(QString value, io_variable_type type) {
  if (type != IO_VAR_OPAQUE || value.size() <= kHexLine) return QStringLiteral("\"%1\"").arg(value);
  // The step counts the break just inserted. A text of 200 characters gets breaks before its
  // characters 0, 96 and 192, so it starts on a new line and no line exceeds 96.
  for (qsizetype at = 0; at < value.size(); at += kHexLine + 1) value.insert(at, QLatin1Char('\n'));
  return value;
}

std::optional<QString> amg_value_text(const void* value, int from, const char* formatter) {
  void* raw = nullptr;
  const int written = VarlibConvert(value, static_cast<tml_variable_type>(from), TML_VAR_STRING, formatter, &raw);
  const ValueBuffer text(raw);
  if (written <= 0 || text == nullptr) return std::nullopt;
  return QString::fromUtf8(static_cast<const char*>(text.get()));
}

}  // namespace zuk::sim
