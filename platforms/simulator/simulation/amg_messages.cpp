// Inter-application messages: each call goes to the message service that the
// windows install (sim_messages.h); there is nothing to exchange with before.
#include <cstdio>

#include "platforms/simulator/gui/glue/sim_messages.h"
#include "platforms/simulator/simulation/api/amg.h"

std::int16_t amgSend(const char* destinationApplicationName, const amgMsg_t* msg) {
  // Checked before the service, so a null msg gives ERR_INVALID_PARAMETER even when no service is
  // installed.
  if (msg == nullptr) return ERR_INVALID_PARAMETER;
  SimMessageService* service = sim_message_service();
  if (service == nullptr) return AMG_ERR_SYSTEM;
  // A null name reaches the service as an empty string.
  return service->send(destinationApplicationName != nullptr ? destinationApplicationName : "", msg->msg,
                       msg->msgLength);
}

std::int16_t amgSendId(std::int32_t taskId, const amgMsg_t* msg) {
  if (msg == nullptr) return ERR_INVALID_PARAMETER;
  SimMessageService* service = sim_message_service();
  if (service == nullptr) return AMG_ERR_SYSTEM;
  return service->send_id(taskId, msg->msg, msg->msgLength);
}

std::int16_t amgReceive(std::int32_t timeOut, amgMsg_t* msg) {
  SimMessageService* service = sim_message_service();
  if (service == nullptr) return AMG_ERR_SYSTEM;
  // A null msg still goes to the service, which decides the result; the split keeps msg from being
  // dereferenced below.
  if (msg == nullptr) return service->receive(timeOut, nullptr, nullptr, nullptr);
  // receiverPid and callerTaskId are not handed over, so a receive does not fill them.
  return service->receive(timeOut, msg->msg, &msg->msgType, &msg->msgLength);
}

std::int16_t amgCheckQueue(std::uint32_t /*handle*/) {
  SimMessageService* service = sim_message_service();
  // Without a service the answer is AMG_ERR_SYSTEM, neither 0 nor 2.
  return service == nullptr ? AMG_ERR_SYSTEM : service->check_queue();
}

// The simulated terminal holds one software component.
std::int16_t amgGetContent(contentInfo_t* contentInfo, std::uint16_t maxSoft) {
  if (contentInfo == nullptr || maxSoft < 1) return AMG_ERR_MEMORY_SPACE;
  contentInfo[0].type = 3;
  // Eight fixed characters, three inserted ones and a final 0 make 12; with the terminator they
  // fill the 13 bytes of fileName exactly.
  std::snprintf(contentInfo[0].fileName, sizeof contentInfo[0].fileName, "WW005K00%c%c%c0", '3', '1', '5');
  contentInfo[0].codeFileNumber = 0;
  return 1;
}
