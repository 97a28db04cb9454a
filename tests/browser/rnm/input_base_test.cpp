// The part every input shares: its record, the variable's initial value,
// the focused state and the text handed over by the engine.
#include <gtest/gtest.h>

#include <string>

#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CUnit.h"
#include "browser/rnm/rnm_errors.h"
#include "varlib/varlib_access.h"
#include "tests/browser/rnm/picture_fixture.h"

using namespace zuk::rnm;

namespace {

// Feeds a hand-built input record to CInpBase and checks what it reads, how it sets the variable
// "v" and what it passes on to its owner. The owner is played by static callbacks: load_size()
// takes the part specific to the input's kind, while hand() and lock() store what they get in
// these globals for the tests to compare.
std::string g_handed;
int g_locked = -1;

struct InputRec {
  uint8_t type = INP_TEXT;
  const char* varname = "v";
  const char* value = "start";  // null: unspecified
  uint8_t border_w = 1;
  uint8_t focus_border_w = 2;
};

class InputBaseTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    g_handed.clear();
    // Neither 0 nor 1, so that a call to lock() shows whichever value it passes.
    g_locked = -1;
    const char one[] = "";
    ASSERT_EQ(0, VarlibAddToScope(rnm_glob->scope, "v", TML_VAR_STRING, one, TML_VAR_STRING, 24, 256, nullptr));
  }
  static BodyRecords records(const InputRec& r) {
    BodyRecords b;
    b.u8(SCR_TAG_INPUT).u16(0).u8(r.type).u8(0);
    // The normal frame comes first, the focused one after it, each with its own border width.
    b.format(1, 255).u8(borderSolid).u8(r.border_w).u8(1);
    b.format(0, 1).u8(borderSolid).u8(r.focus_border_w).u8(1);
    b.u8(8).u8(0).str(r.varname).str("");
    put_ref(b, r.value);
    // Null references read back as VALREF_UNSPECIFIED, as ReadsItsRecord checks on input_max.
    for (int i = 0; i < 4; ++i) put_ref(b, nullptr);
    b.str("");
    return b;
  }
  std::unique_ptr<CInpBase> make(const InputRec& r) {
    BodyRecords b = records(r);
    std::vector<uint8_t> bytes = b.bytes();
    // The record holds its own length, tag and length field included, in the two bytes after the
    // tag. It is known only once all is written, so records() puts 0 there and the finished bytes
    // are patched and copied into a new record.
    zuk::le::write16(bytes, 1, static_cast<uint16_t>(bytes.size()));
    BodyRecords patched;
    for (uint8_t v : bytes) patched.u8(v);
    CLoader& loader = read(patched);
    EXPECT_EQ(LDR_INPUT, loader.get_next_obj_type());
    return CInpBase::ctor(nullptr, &load_size, &unit_, 1, 0, &hand, &lock);
  }
  static int load_size(const CUnit*, const uint8_t* data, rnm_input* in, CInpBase*) {
    // The first byte of the kind's own data, the 8 that records() writes after the two frames.
    in->size = data[0];
    return 0;
  }
  static int hand(const CUnit*, const char* text) {
    g_handed = text;
    return 0;
  }
  static void lock(const CUnit*, int8_t l) { g_locked = l; }
  static std::string var() {
    auto v = VarlibReadString(rnm_glob->scope, "v");
    return v ? std::string(*v) : std::string("<error>");
  }
  CUnit unit_;
};

TEST_F(InputBaseTest, ReadsItsRecord) {
  auto base = make(InputRec{});
  ASSERT_NE(nullptr, base) << rnm_glob->err.rnm_errno;
  const rnm_input& in = base->input();
  EXPECT_EQ(INP_TEXT, in.type);
  EXPECT_EQ(0, in.readonly);
  EXPECT_EQ("v", in.varname);
  EXPECT_EQ(8, in.size);
  EXPECT_EQ(VALREF_STRING, in.value.type);
  EXPECT_EQ(VALREF_UNSPECIFIED, in.input_max.type);
  EXPECT_EQ(RNM_INPUT, base->focus_info.type);
  EXPECT_EQ(&unit_, base->focus_info.ptr);
  EXPECT_EQ(base.get(), base->focus_info.ptr2);
  // The wider of the two borders, 1 normal and 2 focused, so that room is kept for either state.
  EXPECT_EQ(2, base->get_max_frame());
  EXPECT_EQ(nullptr, in.baddata);
}

TEST_F(InputBaseTest, TypeOutOfRange) {
  InputRec r;
  r.type = 10;
  EXPECT_EQ(nullptr, make(r));
  EXPECT_NE(0, rnm_glob->err.rnm_errno);
}

TEST_F(InputBaseTest, InitialValues) {
  ASSERT_GE(VarlibWriteString(rnm_glob->scope, "v", "old"), 0);
  // Without a variable name init_value() succeeds and writes nothing, so "v" keeps "old".
  InputRec unnamed;
  unnamed.varname = "";
  auto base = make(unnamed);
  ASSERT_NE(nullptr, base);
  ASSERT_EQ(0, base->init_value());
  EXPECT_EQ("old", var());

  base = make(InputRec{});
  ASSERT_NE(nullptr, base);
  ASSERT_EQ(0, base->init_value());
  EXPECT_EQ("start", var());

  // "v" still holds "start" from the step before, so a change shows that an input without a value
  // does not leave the old content standing.
  InputRec no_value;
  no_value.value = nullptr;
  base = make(no_value);
  ASSERT_NE(nullptr, base);
  ASSERT_EQ(0, base->init_value());
  EXPECT_NE("start", var());
}

TEST_F(InputBaseTest, FocusAndHandedText) {
  auto base = make(InputRec{});
  ASSERT_NE(nullptr, base);
  base->select();
  EXPECT_EQ(1, base->focus_info.focused);
  base->select();
  EXPECT_EQ(0, base->focus_info.focused);
  ASSERT_EQ(0, base->set_text("12"));
  EXPECT_EQ("12", g_handed);
  base->lock_text(1);
  EXPECT_EQ(1, g_locked);
  // The list holds plain pointers, so the destructor must take the input out or a dangling one
  // would stay behind.
  rnm_glob->inputs.push_back(base.get());
  base.reset();
  EXPECT_TRUE(rnm_glob->inputs.empty());
}

}  // namespace
