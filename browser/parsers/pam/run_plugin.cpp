// The plug-in call of message "301": the request built from the current
// service and the inputs, the reply's values stored in variables.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/parsers/pam/pam.h"
#include "browser/parsers/pam/pam_answers.h"
#include "browser/parsers/plugin_status.h"
#include "browser/services/manager/service_manager.h"
#include "browser/services/services.h"
#include "platforms/terminal/crypto/crypto.h"
#include "platforms/terminal/inter_app/inter_app.h"
#include "utils/cvmsg/iomsg301.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

namespace {

// Appends items to a message as long as they fit its record.
class Request {
 public:
  // The request keeps a reference, so the message has to outlive it. Length goes back to 0 because
  // add() uses it as the offset of the next free byte.
  explicit Request(app_message& message) : message_(message) { message_.length = 0; }

  // Writes one item at the current end and moves the end by the size that iomsg301_mess_add
  // returns. A negative size leaves length untouched, so the message still ends after the last
  // item that fitted.
  bool add(unsigned char type, const void* value) {
    char* at = reinterpret_cast<char*>(message_.msg) + message_.length;
    const int room = static_cast<int>(sizeof message_.msg - message_.length);
    const int size = iomsg301_mess_add(type, value, at, room);
    if (size < 0) return false;
    message_.length += static_cast<std::uint32_t>(size);
    return true;
  }

 private:
  app_message& message_;
};

// The variable's value as text, formatted with its own formatter.
bool variable_text(tml_scope* scope, const char* name, std::string& text) {
  if (name == nullptr) return false;
  auto value = VarlibRead(scope, name);
  if (!value) return false;
  auto formatter = VarlibGetFormatter(scope, name);
  if (!formatter) return false;
  void* raw = nullptr;
  const int rc = VarlibConvert(*value, VarlibGetType(scope, name), TML_VAR_STRING, *formatter, &raw);
  if (rc < 0 || raw == nullptr) return false;
  // The converted text is in a heap buffer that this function has to release, so it is copied out
  // before the free.
  text = static_cast<const char*>(raw);
  std::free(raw);
  return true;
}

// The values to send: the texts themselves for an add-on, else the variables'.
int input_texts(plugin_type type, int num_in, char** in, tml_scope* scope, std::vector<std::string>& texts) {
  // The count travels in one byte, hence the limit of 255. A null array is accepted only together
  // with a count of zero.
  if (num_in < 0 || num_in > 0xFF || (num_in > 0 && in == nullptr)) return PAM_ERR_MESSAGE;
  for (int i = 0; i < num_in; ++i) {
    if (type == RUN_PG_ADDON) {
      if (in[i] == nullptr) return PAM_ERR_MESSAGE;
      texts.emplace_back(in[i]);
    } else if (!variable_text(scope, in[i], texts.emplace_back())) {
      return PAM_ERR_MESSAGE;
    }
  }
  return 0;
}

}  // namespace

// Returns 0 or the code of the first step that fails. The output names are used only once a reply
// has arrived, so a failure before that stores no reply value.
int run_plugin(const char* name, plugin_type type, const char* psswd, int num_in, char** in, int num_out, char** out,
               tml_scope* scope) {
  if (name == nullptr) return PAM_ERR_PLUGIN_TRANSPORT;
  if (type == RUN_PG_APP && AppCheck(name) < 0) return PAM_ERR_NOT_INSTALLED;
  const char* service_id = ServiceGetCurrent();
  if (service_id == nullptr) return PAM_ERR_SERVICE;
  auto service_name = ServiceGetName(service_id);
  if (!service_name || *service_name == nullptr) return PAM_ERR_SERVICE;

  std::uint32_t rnd = 0;
  unsigned char hash[IOMSG301_HASH_SIZE] = {};
  // The same random number goes into the hash and, further down, into the request. Drawing it
  // again in between would send a number that does not match the hash.
  if (CryptoRnd(&rnd) != 0 || iomsg301_hash(psswd, rnd, hash) != 0) return PAM_ERR_CRYPTO;

  std::vector<std::string> texts;
  if (const int rc = input_texts(type, num_in, in, scope, texts); rc != 0) return rc;

  app_message message;
  Request request(message);
  const std::uint8_t direction = 1;
  // input_texts has already refused counts outside 0 to 255, so the narrowing loses nothing.
  const auto count = static_cast<std::uint8_t>(num_in);
  bool built = request.add(IOMSG301_VERSION, "301") && request.add(IOMSG301_DIRECTION, &direction) &&
               request.add(IOMSG301_SERVICE, *service_name) && request.add(IOMSG301_HASH, hash) &&
               request.add(IOMSG301_RANDOM, &rnd) && request.add(IOMSG301_PARAM_COUNT, &count);
  // Once one item has not fitted, the rest are skipped, so a shorter text cannot slip in behind a
  // missing one.
  for (const std::string& text : texts) built = built && request.add(IOMSG301_PARAM, text.c_str());
  if (!built) return PAM_ERR_MESSAGE;

  // One message object serves both directions: the reply overwrites the request, and length then
  // counts the reply's bytes.
  if (AppSend(name, &message) != 0 || AppReceive(APP_NO_TIMEOUT, &message) != 0) return PAM_ERR_PLUGIN_TRANSPORT;
  if (const int rc = plugin_store_reply(std::span<const std::uint8_t>(message.msg, message.length), num_out, out,
                                        scope);
      rc != 0)
    return rc;
  // Recorded only after the reply was stored, so a failed call leaves the earlier record in place.
  SetPluginStatus(name, 1);
  return 0;
}
