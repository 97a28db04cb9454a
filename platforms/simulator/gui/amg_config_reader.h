// The reader of "amg.xml": per screen, the answers the message service hands
// out, in file order.
//
//   <amg>
//     <screen name="emb://embedded.tml#pay">
//       <message timeout="-1">
//         <var name="N" type="integer" value="42"/>
//       </message>
//     </screen>
//   </amg>
#pragma once

#include <QString>

#include "platforms/simulator/gui/amg_message.h"
#include "platforms/simulator/gui/xml_event_reader.h"

namespace zuk::sim {

class AmgConfigurationXmlHandler : public XmlEventHandler {
 public:
  enum State { FileBegin = 0, InsideAmg = 1, InsideScreen = 2, InsideMessage = 3, InsideVariable = 4, FileEnd = 5 };

  // Empties `messages`: a reading replaces every screen's answers.
  explicit AmgConfigurationXmlHandler(AmgScreens& messages);

  bool startElement(const QString& qName, const QXmlStreamAttributes& atts) override;
  bool endElement(const QString& qName) override;

  State state() const { return state_; }

 private:
  // Traces why the file is refused and keeps it for the error box; false,
  // which stops the reading.
  bool fail(const QString& fault);
  bool parseMessage(const QString& timeout);
  bool parseVar(const QString& name, const QString& type, const QString& value);

  State state_ = FileBegin;
  QString theScreenName;
  AmgMessage theMessage;
  AmgScreens& theMessages;
};

}  // namespace zuk::sim
