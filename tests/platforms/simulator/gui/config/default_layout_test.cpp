/*
 * Builds the default layout for several terminal models and reads the result back from the global
 * etl: sizes and offsets of the body, display and keypad, and the lists of buttons, keys and
 * dialogs. The lists are intrusive, so linked and functions first turn them into vectors that can
 * be indexed and compared. Each test goes through the same steps: set the model, start the HMI,
 * empty the lists, build. A power cycle on both sides keeps the global state of one test from the
 * next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platforms/simulator/gui/term_layout.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/terminal/async/model_keypad.h"
#include "tests/support/power_cycle.h"
#include "utils/common/container_of.h"

namespace {

// Collects the records of a circular list in the order they were linked. Record must be the type
// that really holds these links through its member joint, since its address is computed from that
// of the link. The head belongs to no record and ends the walk; an empty list has a head that
// points to itself and gives an empty vector.
template <typename Record>
std::vector<const Record*> linked(const list_head& head) {
  std::vector<const Record*> out;
  for (const list_head* p = head.next; p != &head; p = p->next) out.push_back(ZUK_CONTAINER_OF(p, Record, joint));
  return out;
}

// A button without a function appears as "?", so it shows up in a comparison instead of being
// lost.
std::vector<std::string> functions(const list_head& head) {
  std::vector<std::string> out;
  for (const term_button* b : linked<term_button>(head)) out.push_back(b->function.value_or("?"));
  return out;
}

class BuiltInLayout : public ::testing::Test {
 protected:
  void SetUp() override { zuk_test::power_cycle(); }
  void TearDown() override { zuk_test::power_cycle(); }

  // The model has to be set before init_hmi, and the lists emptied before the build, so that a
  // second build in one test does not add to the first.
  static void build_for(int model) {
    etl.model = model;
    ASSERT_EQ(init_hmi(), 0);
    empty_layout_lists();
    init_default_terminal_layout_config();
  }
};

TEST_F(BuiltInLayout, Model5100) {
  build_for(5100);
  EXPECT_EQ(etl.sim_body.sx, 266);
  EXPECT_EQ(etl.sim_body.sy, 420);
  EXPECT_EQ(etl.sim_screen.off_x, 5);
  EXPECT_EQ(etl.sim_screen.off_y, 5);
  // The keypad is centred: (266 - 200) / 2 = 33. Vertically it follows the display, and 138 + 242
  // + 40 gives the body height of 420.
  EXPECT_EQ(etl.sim_keyp.off_x, 33);
  EXPECT_EQ(etl.sim_keyp.off_y, 138);
  EXPECT_EQ(etl.sim_keyp.sx, 200);
  EXPECT_EQ(etl.sim_keyp.sy, 242);
  EXPECT_EQ(etl.printer_body.sx, 409);
  EXPECT_EQ(etl.printer_body.of_sy, 499);
  EXPECT_EQ(functions(etl.sim_button_lh),
            (std::vector<std::string>{"SwipeCard", "InsertCard", "SwitchSim", "ClearPrinter", "ClipPrinter"}));
}

TEST_F(BuiltInLayout, ScannerModelGetsTheScanButton) {
  build_for(8550);
  EXPECT_EQ(functions(etl.sim_button_lh), (std::vector<std::string>{"SwipeCard", "InsertCard", "BarcodeScanner",
                                                                    "SwitchSim", "ClearPrinter", "ClipPrinter"}));
  // The body is narrower than that of the 5100, so the centred keypad moves to (250 - 200) / 2 =
  // 25.
  EXPECT_EQ(etl.sim_body.sx, 250);
  EXPECT_EQ(etl.sim_body.sy, 5 + 240 + 5 + 242 + 40);
  EXPECT_EQ(etl.sim_keyp.off_x, 25);
}

TEST_F(BuiltInLayout, NarrowDisplayIsCentredOverTheKeypad) {
  etl.model = 5100;
  ASSERT_EQ(init_hmi(), 0);
  const screen_ist narrow{0, 80, 40, 1, 2, {}, 0, 0};
  // Replaces the display that init_hmi chose, so it must come after that call and before the
  // build.
  etl.pscreen_cur[0] = &narrow;
  empty_layout_lists();
  init_default_terminal_layout_config();
  // Here the keypad is the wider part and sets the body: 200 plus a margin of 5 on each side. The
  // display takes up 160 by 80, so it starts at (210 - 160) / 2 = 25, and the keypad below it at 5
  // + 80 + 5 = 90.
  EXPECT_EQ(etl.sim_body.sx, 210);
  EXPECT_EQ(etl.sim_screen.off_x, 25);
  EXPECT_EQ(etl.sim_keyp.off_x, 5);
  EXPECT_EQ(etl.sim_keyp.off_y, 90);
  EXPECT_EQ(etl.sim_body.sy, 5 + 80 + 5 + 242 + 40);
  empty_layout_lists();
}

TEST_F(BuiltInLayout, KeysBodiesAndDialogButtons) {
  build_for(5100);
  // The indexes below are positions in the list, so they depend on the order in which the builder
  // links the keys.
  const auto keys = linked<term_keypb>(etl.sim_keypb_lh);
  ASSERT_EQ(keys.size(), 25u);
  EXPECT_EQ(keys[0]->texton, "OK");
  EXPECT_EQ(keys[0]->accel2, "Enter");
  EXPECT_EQ(keys[0]->sy, 64);
  EXPECT_EQ(keys[0]->color, "green");
  EXPECT_EQ(keys[0]->hmi_code, 0x3A);
  EXPECT_EQ(keys[7]->texton, "STOP");
  EXPECT_EQ(keys[7]->hmi_code, 0x3B);
  EXPECT_EQ(keys[5]->texton, "2\nabc");
  EXPECT_EQ(keys[5]->color, "OliveDrab");
  EXPECT_FALSE(keys[5]->accel2);
  EXPECT_EQ(keys[17]->accel2, "-");
  EXPECT_EQ(keys[17]->hmi_code, 0x3C);
  EXPECT_EQ(keys[24]->hmi_code, 0x48);
  EXPECT_FALSE(keys[24]->kpb_icon);

  std::vector<std::string> titles;
  // The titles are compared letter by letter, spelling included.
  for (const term_sdbody* body : linked<term_sdbody>(etl.sim_sdbody_lh)) titles.push_back(body->title.value_or("?"));
  EXPECT_EQ(titles, (std::vector<std::string>{"ICC card reader", "ICC card eject", "Magnetic stripe card", "Add card",
                                              "Risk managment", "Switch simulator model", "Barcode scanner"}));
  const term_sdbody* scanner = linked<term_sdbody>(etl.sim_sdbody_lh).back();
  EXPECT_EQ(std::vector<int>({scanner->sx, scanner->sy, scanner->off_x, scanner->off_y}),
            std::vector<int>({266, 100, 200, 582}));
  const auto dialog = functions(etl.sim_sdbutton_lh);
  // Fourteen buttons of the other dialogs come before the two of the barcode dialog.
  EXPECT_EQ(dialog.size(), 16u);
  const auto buttons = linked<term_button>(etl.sim_sdbutton_lh);
  // The barcode dialog's two, after the others.
  for (std::size_t i : {14u, 15u}) {
    EXPECT_EQ(buttons[i]->function, i == 14 ? "IMAGEROk" : "IMAGERCancel");
    EXPECT_EQ(buttons[i]->texton, i == 14 ? "ok" : "cancel");
    EXPECT_EQ(buttons[i]->off_x, i == 14 ? 20 : 80);
    EXPECT_EQ(buttons[i]->off_y, 40);
    EXPECT_EQ(buttons[i]->sx, 50);
    EXPECT_EQ(buttons[i]->sy, 30);
    EXPECT_EQ(buttons[i]->color, "gray");
  }
  EXPECT_EQ(buttons[2]->texton, "remove card");
  EXPECT_EQ(buttons[2]->sx, 80);
  EXPECT_EQ(buttons[0]->sx, 50);
  EXPECT_FALSE(buttons[0]->accel);
}

TEST_F(BuiltInLayout, BuildingAgainRelinksTheSameRecords) {
  build_for(5100);
  const term_keypb* first = linked<term_keypb>(etl.sim_keypb_lh)[0];
  build_for(5100);
  EXPECT_EQ(linked<term_keypb>(etl.sim_keypb_lh).size(), 25u);
  // The same address shows that the records are reused, and the count of 25 that they were not
  // linked twice.
  EXPECT_EQ(linked<term_keypb>(etl.sim_keypb_lh)[0], first);
}

// The labelled navigation keys send, on each model of the shipped identity
// file, a code that model's keypad mapping turns into what the label says;
// the keys below them keep their own codes.
TEST_F(BuiltInLayout, NavigationKeysDoWhatTheirLabelsSayOnEveryModel) {
  // What the keypad mapping returns for these keys, as opposed to the codes that the keys send.
  constexpr int kDown = 129, kUp = 130, kMenu = 134;
  struct Case {
    int model;
    int down, up, menu;
  };
  // The 8550 and 8500 need codes of their own; the other models share 64, 65 and 66.
  const Case cases[] = {{8550, 71, 67, 64}, {8500, 71, 67, 64}, {5100, 64, 65, 66}, {7910, 64, 65, 66},
                        {6550, 64, 65, 66}, {6580, 64, 65, 66}, {6780, 64, 65, 66}};
  for (const Case& c : cases) {
    build_for(c.model);
    const auto keys = linked<term_keypb>(etl.sim_keypb_lh);
    ASSERT_EQ(keys.size(), 25u);
    EXPECT_EQ(keys[1]->texton, "DOWN");
    EXPECT_EQ(keys[1]->hmi_code, c.down) << c.model;
    EXPECT_EQ(keys[2]->hmi_code, c.up) << c.model;
    EXPECT_EQ(keys[3]->hmi_code, c.menu) << c.model;
    const KeyMappingMode keymap = model_keymap(std::to_string(c.model));
    // Sends each code through the model's own mapping, so a change to the layout or to the mapping
    // alone fails here.
    EXPECT_EQ(keymap_key(keymap, keys[1]->hmi_code), kDown) << c.model;
    EXPECT_EQ(keymap_key(keymap, keys[2]->hmi_code), kUp) << c.model;
    EXPECT_EQ(keymap_key(keymap, keys[3]->hmi_code), kMenu) << c.model;
    EXPECT_EQ(keys[18]->texton, "F4");
    // The same on every model. On the 8550 and 8500 these two codes, 67 and 71, are also the ones
    // that UP and DOWN send.
    EXPECT_EQ(keys[18]->hmi_code, 0x43) << c.model;
    EXPECT_EQ(keys[23]->hmi_code, 0x47) << c.model;
  }
}

}  // namespace
