/*
 * Sends messages through the amg calls to a handler configured from XML and reads the modal box
 * shown for each. The box holds the sender in its own event loop, so the code that reads and
 * closes it is queued before the send and runs inside that loop. The global amgHandler and the
 * registered message service tie the parts together; the fixture sets both and puts them back.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <fstream>

#include "platforms/simulator/gui/amg_gui.h"
#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/simulation/api/amg.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"

namespace {

struct AmgBoxSeen {
  QString title;
  QString text;
  int buttons = 0;
};

// Reads the modal box once it is open and closes it with its OK button.
void close_amg_box_soon(AmgBoxSeen& seen) {
  // The timer keeps a reference to seen, which must therefore live until the box is closed.
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = {box->windowTitle(), box->text(), static_cast<int>(box->buttons().size())};
    box->button(QMessageBox::Ok)->click();
  });
}

// The service on answers for the screen "" (no store: no current screen),
// with its monitor box.
class AmgMonitor : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    std::ofstream("amg.xml") << "<amg><screen name=''><message timeout='-1'>"
                                "<var name='N' type='integer' value='5'/></message></screen></amg>";
    ASSERT_TRUE(handler_.loadConfig("amg.xml"));
    previous_ = amgHandler;
    amgHandler = &handler_;
    gui_ = new AmgGui(nullptr);
    sim_set_message_service(&handler_);
  }
  void TearDown() override {
    // The service is detached before the window and the handler behind it go away.
    sim_set_message_service(nullptr);
    delete gui_;
    amgHandler = previous_;
    InTempDir::TearDown();
  }

  AmgHandler handler_;
  AmgHandler* previous_ = nullptr;
  AmgGui* gui_ = nullptr;
};

TEST_F(AmgMonitor, ShowsTheSentMessageAndTheNextAnswer) {
  amgMsg_t msg{};
  const std::int32_t n = 1;
  // Packs one integer, M = 1, at offset 0; the box must decode it back to the same name, type and
  // value.
  msg.msgLength = static_cast<std::uint32_t>(iomsg_put(msg.msg, AMG_MSG_SIZE, 0, "M", IO_VAR_INT, &n));
  AmgBoxSeen seen;
  close_amg_box_soon(seen);
  EXPECT_EQ(amgSend("APP", &msg), 0);
  EXPECT_EQ(seen.title, "amgSend");
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_EQ(seen.text,
            "amgSend to APP:\n    \"M\":integer = \"1\"\n-------------------\n"
            "amgReceive timeout = AMG_INFINITE\n    \"N\":integer = \"5\"\n");

  // Takes the waiting answer out and leaves a well-formed message in msg to damage.
  ASSERT_EQ(amgReceive(AMG_INFINITE, &msg), 0);
  // One flipped bit makes the send fail, yet the box still opens, with no variables listed under
  // the receiver.
  msg.msg[4] ^= 1;  // no longer checks
  close_amg_box_soon(seen);
  EXPECT_EQ(amgSendId(12, &msg), AMG_ERR_SYSTEM);
  EXPECT_EQ(seen.text, "amgSendId to 12:\n-------------------\nno messages for amgReceive\n");
}

}  // namespace
