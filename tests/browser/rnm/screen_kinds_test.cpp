// The screen kinds' own properties: calls, submits, transactions and
// function calls.
#include <gtest/gtest.h>

#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/rnm_screen_fixture.h"

namespace {

// The builders write the common screen properties first, then start the kind's own section, whose
// offset section() keeps in the header. open() hands the finished image to RnmInit, and the tests
// read the result from `customScrProps`.
class ScreenKindsTest : public RnmScreenTest {
 protected:
  static std::vector<uint8_t> call(int args) {
    ScrImage img(CALL_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_KIND_PROPS).vr_text("app").u8(1).u8(1).vr_text("");
    // Both counts, arguments and return values, come before the records: first `args` pairs of
    // name and value, then one return value made of an identifier and a variable name.
    img.u8(static_cast<uint8_t>(args)).u8(1);
    for (int i = 0; i < args; ++i) img.str("arg" + std::to_string(i)).vr_text("v" + std::to_string(i));
    img.str("ret").str("result");
    return img.done();
  }
  // A submit screen; `content` writes what follows the connection-error record.
  template <typename Content>
  static std::vector<uint8_t> submit(Content content) {
    // The two single bytes after the description are read back below as CACHE_DENY and
    // ANSWER_EXPECTED. `content` begins with the byte that tells posted variables (0) from a log
    // (1).
    ScrImage img(SUBMIT_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_KIND_PROPS)
        .vr_text("http://host/post")
        .vr_text("desc")
        .u8(0)
        .u8(1)
        .nextsc("econn.tml");
    content(img);
    return img.done();
  }
  template <typename Body>
  static std::vector<uint8_t> trans(uint8_t command, Body body) {
    ScrImage img(TRANS_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_KIND_PROPS).u8(command);
    body(img);
    return img.done();
  }
};

TEST_F(ScreenKindsTest, CallTakesAtMostThirtyTwoArguments) {
  // The limit is inclusive: 33 arguments make RnmInit fail as a whole, with no context returned,
  // while 32 load.
  EXPECT_EQ(nullptr, open(call(33)));
  EXPECT_EQ(RNM_ERR_CALL_PARAMS, RnmErrno());
  cx_ = nullptr;

  rnm_cx* cx = open(call(32));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx));
  const CallScrProps& c = cx->customScrProps.call;
  EXPECT_EQ("app", c.id.text);
  EXPECT_EQ(CALL_APP, c.type);
  EXPECT_EQ(1, c.disp_ctrl);
  ASSERT_EQ(32, c.num_args);
  ASSERT_EQ(1, c.num_retvals);
  EXPECT_EQ(1, cx->screen->not_rendered);
  // The names point into the image, which the call screen keeps.
  images.clear();
  EXPECT_EQ("arg0", c.args[0].id);
  EXPECT_EQ("arg31", c.args[31].id);
  EXPECT_EQ("v31", c.args[31].val.text);
  EXPECT_EQ("ret", c.retvals[0].id);
  EXPECT_EQ("result", c.retvals[0].name);
}

TEST_F(ScreenKindsTest, CallTypesBeyondOneAreFunctionCalls) {
  struct Case {
    uint8_t byte;
    call_type type;
  };
  for (const Case& c : {Case{0, CALL_VAS}, Case{1, CALL_APP}, Case{2, CALL_FUNC}, Case{9, CALL_FUNC}}) {
    // The offset 5 used below is one byte for the value's type plus the four of "app" and its
    // terminator, counted from the section start kept in the header.
    auto image = call(0);
    // The type byte follows the identifier "app".
    image[zuk::le::read16(image, SCR_HDR_KIND_PROPS) + 5] = c.byte;
    rnm_cx* cx = open(image);
    ASSERT_NE(nullptr, cx) << RnmErrno();
    EXPECT_EQ(c.type, cx->customScrProps.call.type) << int{c.byte};
    // The fixture remembers one context and TearDown closes just that one, so each round closes
    // its own.
    close();
  }
}

TEST_F(ScreenKindsTest, PostedFormatIsEvaluatedAtLoad) {
  // With n = 12 the expression n * 2 + 1 gives 25, which is kept as text. A variable with an
  // unspecified format keeps an empty optional instead, so the two cases stay distinct.
  ASSERT_EQ(0, declare_int(scope, "n", 12));
  rnm_cx* cx = open(submit([](ScrImage& img) {
    // No count is written: the pairs of name and format run up to the end of the image.
    img.u8(0).str("amount").vr_text("n * 2 + 1", VALREF_EXP).str("plain").vr_none();
  }));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  const SubmitScrProps& s = cx->customScrProps.submit;
  EXPECT_EQ(SUBMIT_POSTVARS, s.type);
  EXPECT_EQ("http://host/post", s.tgt.text);
  EXPECT_EQ(CACHE_DENY, s.cache);
  EXPECT_EQ(ANSWER_EXPECTED, s.ansexp);
  EXPECT_EQ("econn.tml", s.econn.uri.text);
  const post_vars& vars = s.content.postvars;
  ASSERT_EQ(2, vars.size);
  EXPECT_EQ((std::vector<std::string>{"amount", "plain"}), vars.names);
  ASSERT_TRUE(vars.formatters[0].has_value());
  EXPECT_EQ("25", *vars.formatters[0]);
  EXPECT_FALSE(vars.formatters[1].has_value());
}

TEST_F(ScreenKindsTest, PostedVariablesThatCannotBeRead) {
  struct Case {
    const char* label;
    void (*content)(ScrImage&);
    int code;
  };
  // Both cases fail inside RnmInit, before any content is loaded. An empty name is reported with
  // the memory code, a format naming an unknown variable with the variable store's code.
  const Case cases[] = {
      {"empty name", [](ScrImage& img) { img.u8(0).str("").vr_none(); }, RNM_ERR_MEMORY},
      {"unknown variable", [](ScrImage& img) { img.u8(0).str("a").vr_text("nowhere", VALREF_VARNAME); },
       RNM_ERR_VARLIB},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nullptr, open(submit(c.content))) << c.label;
    EXPECT_EQ(c.code, RnmErrno()) << c.label;
    cx_ = nullptr;
  }
}

TEST_F(ScreenKindsTest, SubmitOfALog) {
  rnm_cx* cx = open(submit([](ScrImage& img) { img.u8(1).str("journal"); }));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  EXPECT_EQ(SUBMIT_LOG, cx->customScrProps.submit.type);
  EXPECT_EQ("journal", cx->customScrProps.submit.content.log_name);
}

TEST_F(ScreenKindsTest, TransactionCommands) {
  rnm_cx* cx = open(trans(SCR_TRANS_NEW, [](ScrImage& img) { img.vr_text("sale"); }));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  EXPECT_EQ(SCR_TRANS_NEW, cx->customScrProps.trans.type);
  EXPECT_EQ("sale", cx->customScrProps.trans.body.txnnew.type.text);
  close();

  // After the target and the connection-error record come the same bytes as in a submit screen's
  // list of posted variables.
  cx = open(trans(SCR_TRANS_SUBMIT,
                  [](ScrImage& img) { img.vr_text("tgt").nextsc("err.tml").u8(0).str("a").vr_none(); }));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  const txn_submit& s = cx->customScrProps.trans.body.txnsubmit;
  EXPECT_EQ("tgt", s.tgt.text);
  EXPECT_EQ("err.tml", s.econn.uri.text);
  EXPECT_EQ((std::vector<std::string>{"a"}), s.postvars.names);
  close();

  // The byte 0xFF stands for a confirmation state that is not known and still loads without an
  // error.
  cx = open(trans(SCR_TRANS_CONFIRM, [](ScrImage& img) { img.u8(0xFF); }));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  EXPECT_EQ(TXN_CONF_UNKN, cx->customScrProps.trans.body.txnconfirm);
  close();

  // A record command has no body, so its section is the command byte alone.
  cx = open(trans(SCR_TRANS_RECORD, [](ScrImage&) {}));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  EXPECT_EQ(SCR_TRANS_RECORD, cx->customScrProps.trans.type);
  EXPECT_EQ(1, cx->screen->not_rendered);
}

TEST_F(ScreenKindsTest, UnknownTransactionCommand) {
  EXPECT_EQ(nullptr, open(trans(4, [](ScrImage&) {})));
  cx_ = nullptr;
  EXPECT_EQ(RNM_ERR_TRANS_COMMAND, RnmErrno());
  // This code has no row in the error table, so the trace line carries the fallback text with the
  // number.
  EXPECT_NE(std::string::npos, rnm_lines().find("Unknown error: -32940")) << rnm_lines();
}

TEST_F(ScreenKindsTest, FunctionCallIndex) {
  ScrImage img(CALLFUNC_SCREEN);
  img.screen_props();
  // The whole section is one byte, the index of the function, which is kept as a number.
  img.section(SCR_HDR_KIND_PROPS).u8(4);
  rnm_cx* cx = open(img.done());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  EXPECT_EQ(4, cx->customScrProps.callfunc.name);
  EXPECT_EQ(1, cx->screen->not_rendered);
}

}  // namespace
