/*
 * Turns the XML events of an answer file into lists of messages per screen, checking nesting and
 * values on the way. startElement and endElement move one state down and up a fixed nesting of
 * amg, screen, message and var, and an element out of place ends the reading. Variables gather in
 * theMessage, which joins its screen's list only when the message element closes. The lists belong
 * to the caller, so messages completed before a failure stay in them.
 */
#include "platforms/simulator/gui/amg_config_reader.h"

#include <QByteArray>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platforms/simulator/gui/amg_handler.h"
#include "utils/tracelog/tracelog.h"

namespace zuk::sim {

namespace {

QString unexpected(const QString& element, const char* inside) {
  return QStringLiteral("Unexpected element in <%2>: %1").arg(element, QLatin1String(inside));
}

QString unexpected_end(const QString& element, const char* inside) {
  return QStringLiteral("Unexpected end element in <%2>: %1").arg(element, QLatin1String(inside));
}

QString missing(const char* attribute, const char* inside) {
  return QStringLiteral("Expected attribute in <%2>: %1").arg(QLatin1String(attribute), QLatin1String(inside));
}

QString undefined_state() { return QStringLiteral("Undefined state"); }

// Drops a namespace prefix: "x:var" gives "var", and a name without a colon comes back whole.
QString local_name(const QString& qName) { return qName.section(QLatin1Char(':'), -1); }

// Decimal, hexadecimal after 0x, octal after a leading 0, with an optional
// sign; the whole text must be the number and fit 32 bits.
std::optional<std::int32_t> c_integer(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  std::string_view digits(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  } else if (digits.size() > 1 && digits[0] == '0') {
    base = 8;
    digits.remove_prefix(1);
  }
  // from_chars would accept a minus itself, so a sign left over after the prefix, as in "--5" or
  // "0x-5", has to be turned away here. A bare "0x" is empty by now and is refused too.
  if (digits.empty() || digits.front() == '-' || digits.front() == '+') return std::nullopt;
  // Wider than the result, so that the sign can be applied before the range check: "-2147483648"
  // passes although its magnitude is above INT32_MAX. "0x1F" gives 31, "010" gives 8, and "08" is
  // refused because 8 is no octal digit.
  std::int64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

bool AmgConfigurationXmlHandler::fail(const QString& fault) {
  TRACE(SIMUL, "Amg config file error: %s", fault.toUtf8().constData());
  return refuse(fault);
}

AmgConfigurationXmlHandler::AmgConfigurationXmlHandler(AmgScreens& messages) : theMessages(messages) {
  theMessages.clear();
}

bool AmgConfigurationXmlHandler::startElement(const QString& qName, const QXmlStreamAttributes& atts) {
  const QString element = local_name(qName);
  switch (state_) {
    case FileBegin:
      if (element != QLatin1String("amg"))
        return fail(QStringLiteral("Unexpected element: %1").arg(element));
      state_ = InsideAmg;
      return true;
    case InsideAmg:
      if (element != QLatin1String("screen")) return fail(unexpected(element, "amg"));
      state_ = InsideScreen;
      if (!atts.hasAttribute(QLatin1String("name"))) return fail(missing("name", "screen"));
      theScreenName = atts.value(QLatin1String("name")).toString();
      return true;
    case InsideScreen:
      if (element != QLatin1String("message")) return fail(unexpected(element, "screen"));
      state_ = InsideMessage;
      if (!atts.hasAttribute(QLatin1String("timeout"))) return fail(missing("timeout", "screen"));
      return parseMessage(atts.value(QLatin1String("timeout")).toString());
    case InsideMessage: {
      if (element != QLatin1String("var")) return fail(unexpected(element, "message"));
      state_ = InsideVariable;
      // Only presence is checked here. An empty value is let through to parseVar, where it is
      // valid for a string but not for an integer.
      for (const char* attribute : {"name", "type", "value"})
        if (!atts.hasAttribute(QLatin1String(attribute))) return fail(missing(attribute, "message"));
      return parseVar(atts.value(QLatin1String("name")).toString(), atts.value(QLatin1String("type")).toString(),
                      atts.value(QLatin1String("value")).toString());
    }
    case InsideVariable:
    case FileEnd:
      break;
  }
  return fail(undefined_state());
}

bool AmgConfigurationXmlHandler::endElement(const QString& qName) {
  const QString element = local_name(qName);
  switch (state_) {
    case InsideAmg:
      if (element != QLatin1String("amg")) return fail(unexpected_end(element, "amg"));
      state_ = FileEnd;
      return true;
    case InsideScreen:
      if (element != QLatin1String("screen")) return fail(unexpected_end(element, "screen"));
      state_ = InsideAmg;
      return true;
    case InsideMessage:
      if (element != QLatin1String("message")) return fail(unexpected_end(element, "message"));
      state_ = InsideScreen;
      // The list is made at the screen's first message. A screen named twice in the file therefore
      // adds to its earlier list, and a screen without messages gets no entry.
      theMessages[theScreenName].append(theMessage);
      return true;
    case InsideVariable:
      if (element != QLatin1String("var")) return fail(unexpected_end(element, "var"));
      state_ = InsideMessage;
      return true;
    case FileBegin:
    case FileEnd:
      break;
  }
  return fail(undefined_state());
}

bool AmgConfigurationXmlHandler::parseMessage(const QString& timeout) {
  const std::optional<std::int32_t> value = c_integer(timeout);
  if (!value || *value < -1) return refuse(QStringLiteral("Wrong message timeout: \"%1\"").arg(timeout));
  theMessage.timeout = *value;
  // The same theMessage serves every message element, so without this the variables of the
  // previous answer would be carried into the next.
  theMessage.variables.clear();
  return true;
}

bool AmgConfigurationXmlHandler::parseVar(const QString& name, const QString& type, const QString& value) {
  if (name.isEmpty()) return refuse(QStringLiteral("A var without a name"));
  // A number that is not negative comes from the type table, whose rows hold io_variable_type
  // values; that is what makes the cast below valid.
  const int number = AmgHandler::varTypeForName(type);
  if (number < 0) return refuse(QStringLiteral("Unknown type of var \"%1\": \"%2\"").arg(name, type));
  const Variable variable{name, static_cast<io_variable_type>(number), value};
  // The text is checked now but stored as written; its conversion waits until AmgHandler hands the
  // answer out.
  if (!AmgHandler::checkVarData(variable))
    return fail(QStringLiteral("Error in var \"%1\" value: \"%2\"").arg(name, value));
  theMessage.variables.append(variable);
  return true;
}

}  // namespace zuk::sim
