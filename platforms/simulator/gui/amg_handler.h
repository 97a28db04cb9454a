// The simulated message service: what the browser sends is decoded and shown
// (signal showSendData, the monitor box), and each receive hands out the next
// answer configured in "common/amg.xml" for the current screen, the system
// variable cvbr.current_uri. Installed into the glue by init_amg_config.
#pragma once

#include <QObject>
#include <QString>

#include "platforms/simulator/gui/amg_message.h"
#include "platforms/simulator/gui/glue/sim_messages.h"

class AmgHandler : public QObject, public SimMessageService {
  Q_OBJECT

 public:
  AmgHandler();

  // Reads the answers; a missing file gives none. False, after the error
  // box, when the file cannot be read.
  bool loadConfig(const QString& filename);

  std::int16_t send(const char* name, const std::uint8_t* msg, std::uint32_t length) override;
  std::int16_t send_id(std::int32_t task_id, const std::uint8_t* msg, std::uint32_t length) override;
  std::int16_t receive(std::int32_t timeout, std::uint8_t* msg, std::uint32_t* type,
                       std::uint32_t* length) override;
  std::int16_t check_queue() override;

  // Type words, in any letter case: "integer", "string", "opaque", "date".
  static bool isVarType(const QString& name);
  // The type's number, -1 for an unknown word.
  static int varTypeForName(const QString& name);
  // The type word, empty for an unknown number.
  static QString nameForVarType(int type);
  // Whether the value text suits its type (as amg.xml must write it).
  static bool checkVarData(const zuk::sim::Variable& variable);

  // What the next receive delivers, for the monitor box.
  QString showReceivedMessage() const;

 signals:
  void showSendData(const QString& text);

 private:
  void checkCurrentScreen();
  std::int16_t sendText(QString head, const std::uint8_t* msg, std::uint32_t length);

  QList<zuk::sim::AmgMessage> theReceivedMessageList;
  QString theCurrentScreenName;
  // The first call fills the queue even for a screen named "".
  bool screenSeen = false;
  zuk::sim::AmgScreens theMessageListForScreens;
};

// The one service, made by init_amg_config; null before.
extern AmgHandler* amgHandler;

// Makes the service, reads "common/amg.xml" and installs the service: 0, or
// -1 when the file cannot be read (the start-up then ends).
int init_amg_config();
