#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/services/service_interfaces.h"
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_logic_records.h"
#include "browser/tmlparse/scr_props.h"
#include "browser/tmlparse/tml_compile.h"
#include "tests/browser/tmlparse/scr_body_walk.h"
#include "tests/browser/tmlparse/tml_compile_fixture.h"
#include "varlib/logic/compiled_logic.h"

namespace {

// A page by name and the exact value `compile` must return for it: 1 or 0 when it is accepted, a
// negative code when it is refused.
struct PageCase {
  const char* page;
  int expected;
};

class TmlPages : public TmlCompileTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(TmlPages, CompilesToItsResult) {
  EXPECT_EQ(GetParam().expected, compile(GetParam().page)) << GetParam().page;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, TmlPages,
    ::testing::Values(PageCase{"next_only", 1}, PageCase{"cache_deny", 0}, PageCase{"cache_bad", -32308},
                      PageCase{"vardcl_after_screen", -32305}, PageCase{"vardcl_bad_perms", -32308},
                      PageCase{"vardcl_bad_format", -32320}, PageCase{"screen_no_id", -32310},
                      PageCase{"setvar_item_no_ro", -32310}, PageCase{"setvar_number_string", -32322},
                      PageCase{"variant_key_timeout", -32309}, PageCase{"strtemplate_eleven", -32307},
                      PageCase{"undeclared_var", -32313}, PageCase{"callfunc_unknown", -32308},
                      PageCase{"submit_no_next", -32307}, PageCase{"submit_no_tgt", -32310},
                      // Without a logger a log declaration cannot be registered.
                      PageCase{"logdcl", -32323}));

// Checks made on the document as a whole, each on a variation of one good page. The oversized
// buffer also has bytes after the document's end, yet expects -32328 and not the -32327 of
// `trailing`, so the size must be judged first.
TEST_F(TmlCompileTest, WholeDocumentChecks) {
  const std::vector<uint8_t> good = doc("next_only");
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0x01);
  std::vector<uint8_t> cut = good;
  cut.pop_back();  // the last screen's END is now the document's last byte
  std::vector<uint8_t> header = good;
  header[3] = 0x01;
  // 65536 is one more than a 16-bit length can express.
  std::vector<uint8_t> big(65536, 0);
  std::copy(good.begin(), good.end(), big.begin());
  const struct {
    std::vector<uint8_t> bytes;
    int expected;
  } cases[] = {{{0x03, 0x01, 0x04, 0x00, 0x01}, -32304},
               {big, -32328},
               {header, -32315},
               {trailing, -32327},
               {cut, -32304}};
  // The order of the cases matters: `cut` comes last, so the report examined below is the one for
  // a page that stopped in screen s2.
  for (const auto& c : cases) EXPECT_EQ(c.expected, compile(c.bytes)) << c.bytes.size();
  // Each failure is reported with its text and where it stopped.
  ASSERT_FALSE(posted.empty());
  EXPECT_NE(std::string::npos, posted.back().message.find("\nURI: http://host/dir/page.tml\nScreen: s2\n"));
}

// The screen is reported as Unknown because the attribute it lacks is its id. "Occured at" is
// where parsing had got to, just behind the attribute list, while "At" is the position of the tag
// itself.
TEST_F(TmlCompileTest, ErrorReportHasTheFixedLayout) {
  // 03 01 04 00, tml at 4, screen at 5 with next="#s1", its list ends at 12.
  ASSERT_EQ(-32310, compile("screen_no_id"));
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(2u, posted.back().severity);
  EXPECT_EQ("TML", posted.back().module);
  EXPECT_EQ(
      "Required attribute missed\nURI: http://host/dir/page.tml\nScreen: Unknown\nOccured at: 13\n"
      "Last TML tag: <screen...\nAt: 5\nAttr: id",
      posted.back().message);
}

TEST_F(TmlCompileTest, NextOnlyScreenIsAnEmptyScreenImage) {
  ASSERT_EQ(1, compile("next_only"));
  ASSERT_EQ(1u, screens.count("s1"));
  const std::vector<uint8_t>& image = screens["s1"];
  // Header, then the properties: empty string, menu "", cancel "", beep 0,
  // timeout 0, next "#s2" without variants, error "" without variants, and
  // no background.
  const std::vector<uint8_t> expected = {
      0x00, 0x00, 0x2F, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00,  //
      0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x01, '#',  's',  '2',  0x00, 0x00, 0x00,  //
      0x01, 0x00, 0x00, 0x00,                    //
      0x00, 0x00, 0x00};
  EXPECT_EQ(expected, image);
  auto header = scr_read_header(image);
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(EMPTY_SCREEN, header->type);
  // Both offsets are 0 because an empty screen has neither properties of its own kind nor a body.
  // An offset of 0 would otherwise point at the header.
  EXPECT_EQ(0, header->kind_props);
  EXPECT_EQ(0, header->body);
}

// Compares the stored class and permissions as numbers. 24 is 16 + 8, read and write in the first
// two places, and 31 has all five permission bits set.
TEST_F(TmlCompileTest, DeclaresVariablesWithTheirClassesAndPermissions) {
  ASSERT_EQ(1, compile("vardcl_classes"));
  const struct {
    const char* name;
    int vclass;
    int perms;
  } cases[] = {{"v_yes", 512, 24}, {"v_no", 256, 24}, {"v_txn", 1024, 24}, {"v_rw", 512, 24}, {"v_all", 512, 31}};
  for (const auto& c : cases) {
    const tml_var* var = VarlibLookup(scope, c.name);
    ASSERT_NE(nullptr, var) << c.name;
    EXPECT_EQ(c.vclass, var->var_class()) << c.name;
    // Only the low byte of `attr` is compared with the permissions.
    EXPECT_EQ(c.perms, var->attr & 0xFF) << c.name;
  }
  auto value = VarlibRead(scope, "v_int");
  ASSERT_TRUE(value.ok());
  // The initial value is held as a 32-bit integer, not as the text from the page.
  EXPECT_EQ(42, *static_cast<const int32_t*>(*value));
}

// The five places are r, w, x, r, w and weigh 16, 8, 4, 2 and 1, so "rw---" is 24. Case does not
// matter, a dash leaves its bit clear, and a short text leaves the rest clear. A letter out of its
// place, as in "WR" or the last one of "rwxrx", is refused, and so is a sixth character.
TEST_F(TmlCompileTest, PermissionTexts) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {{"rw---", 24}, {"RWXRW", 31}, {"-----", 0}, {"r", 16}, {"WR", -32308}, {"RWXRW-", -32308},
               {"rwxrx", -32308}};
  for (const auto& c : cases) EXPECT_EQ(c.expected, tml_perms_value(c.text)) << c.text;
}

TEST_F(TmlCompileTest, SystemNamesBelongToTheEmbeddedService) {
  // The name has to exist in the system scope before the page is compiled, or there would be
  // nothing for the page to collide with.
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "sysvar", TML_VAR_STRING, "", TML_VAR_STRING, 24, 256, nullptr));
  EXPECT_EQ(-32326, compile("vardcl_system_name"));
  std::vector<uint8_t> page = doc("vardcl_system_name");
  EXPECT_EQ(1, tml_parse_tml(page.data(), page.size(), "emb://page.tml", &links, nullptr));
}

struct DeclaredInterfaces {
  static inline std::vector<std::string> seen;
  static int add(const char* iid, const valref*) {
    seen.push_back(std::string("interface ") + iid);
    return 0;
  }
  static int add_param(const char* iid, const char* id, const char* name, int retval) {
    seen.push_back(std::string(iid) + (retval != 0 ? " retval " : " param ") + id + "=" + name);
    return 0;
  }
  static int save() {
    seen.push_back("saved");
    return 0;
  }
};

TEST_F(TmlCompileTest, InterfacesAreDeclaredForTheActiveService) {
  // No service manager yet: no active service takes the declaration.
  EXPECT_EQ(-32329, compile("interface"));

  const ServiceInterfaceEntries entries = service_interface_entries();
  entries.add.install(DeclaredInterfaces::add);
  entries.add_param.install(DeclaredInterfaces::add_param);
  entries.save.install(DeclaredInterfaces::save);
  // The list is static and keeps its content between tests, so it is emptied before use.
  DeclaredInterfaces::seen.clear();
  EXPECT_EQ(1, compile("interface"));
  // The interface comes before its parameters and return values, and it is saved once, after all
  // of them.
  const std::vector<std::string> expected = {"interface pay", "pay param amount=amt", "pay retval code=rc", "saved"};
  EXPECT_EQ(expected, DeclaredInterfaces::seen);
  entries.add.install(nullptr);
  entries.add_param.install(nullptr);
  entries.save.install(nullptr);
}

TEST_F(TmlCompileTest, LinksAreResolvedKeptOnceAndAppended) {
  // A link that was in the list before compiling. It must stay first and unchanged while the
  // page's links are added behind it.
  auto* first = new tml_resource_struct{};
  std::strcpy(first->href, "http://earlier/");
  list_add_tail(&first->list, &links);
  ASSERT_EQ(1, compile("links"));
  const std::vector<std::pair<std::string, uint8_t>> expected = {
      {"http://earlier/", 0}, {"http://host/dir/style.css", 1}, {"http://host/dir/img/lib.iml", 3}};
  EXPECT_EQ(expected, link_list());
  // A failing page releases its own links and leaves the caller's alone.
  EXPECT_EQ(-32310, compile("links_then_fault"));
  EXPECT_EQ(expected, link_list());
}

// A link keeps its whole address or is refused: one cut short would fetch
// another document.
TEST_F(TmlCompileTest, LinkAddressesFitTheirRoomOrAreRefused) {
  ASSERT_EQ(1, compile("link_longest"));
  const auto kept = link_list();
  ASSERT_EQ(1u, kept.size());
  // The longest address that fits leaves one byte of `href` for the closing 0.
  EXPECT_EQ(sizeof tml_resource_struct::href - 1, kept[0].first.size());
  EXPECT_EQ("http://host/dir/aaa", kept[0].first.substr(0, 19));
  EXPECT_EQ(-32319, compile("link_too_long"));
  EXPECT_EQ(kept, link_list());
}

// The default is copied into each screen image at compile time: s1 has no error target and gets
// "#oops", while s2 keeps "#own".
TEST_F(TmlCompileTest, HeadErrorGoesIntoScreensWithoutTheirOwn) {
  ASSERT_EQ(1, compile("default_error"));
  auto s1 = scr_read_screen_props(screens["s1"]);
  auto s2 = scr_read_screen_props(screens["s2"]);
  ASSERT_TRUE(s1.ok());
  ASSERT_TRUE(s2.ok());
  EXPECT_EQ("#oops", s1->error.uri.text);
  EXPECT_EQ("#own", s2->error.uri.text);
}

TEST_F(TmlCompileTest, LogicCompilesAndRunsAsWritten) {
  ASSERT_EQ(1, compile("logic"));
  const std::vector<uint8_t>& image = screens["s1"];
  auto props = scr_read_screen_props(image);
  ASSERT_TRUE(props.ok());
  EXPECT_EQ(VALREF_SCRIPT, props->menu.type);
  EXPECT_EQ("menu()", props->menu.text);
  EXPECT_EQ(VALREF_STRING, props->cancel.type);
  // The tmlvar address stays a string constant in the image; it is not turned into a variable
  // reference.
  EXPECT_EQ("tmlvar://host/page", props->cancel.text);
  // Three variants chained, the third ending the chain and the record.
  const auto& variants = props->next.variants;
  ASSERT_EQ(3u, variants.size());
  // A link of 0 ends the chain, so the first two must be non-zero and the third must be 0.
  EXPECT_NE(0, variants[0].next);
  EXPECT_NE(0, variants[1].next);
  EXPECT_EQ(0, variants[2].next);
  EXPECT_NE(0, props->next.end);
  // An integer variable against "5": both as integers, the variable's formatter.
  EXPECT_EQ(VALREF_VARNAME, variants[0].bop.lo.type);
  EXPECT_EQ(VALREF_INT, variants[0].bop.ro.type);
  EXPECT_EQ(5, variants[0].bop.ro.integer);
  auto formatter = VarlibGetFormatter(scope, "n");
  ASSERT_TRUE(formatter.ok());
  // The formatter may be a null pointer, which is compared as an empty text because a
  // `std::string` cannot be built from null.
  EXPECT_EQ(std::string(*formatter != nullptr ? *formatter : ""), std::string(variants[0].bop.formatter));
  EXPECT_EQ(3, variants[2].timeout.integer);
  auto logrecs = scr_read_logrecs(image);
  ASSERT_TRUE(logrecs.ok());
  ASSERT_EQ(1u, logrecs->size());
  EXPECT_EQ("journal", (*logrecs)[0].name);

  // Run: n = 5 + 2; n is 7, so s = "seven"; t = "seven-7".
  auto setvars = scr_load_setvars(image);
  auto templates = scr_load_strtemplates(image);
  ASSERT_TRUE(setvars.ok());
  ASSERT_TRUE(templates.ok());
  // The assignments must run before the templates, since t is put together from the s and n they
  // set.
  ASSERT_EQ(0, VarlibSetvars(*setvars, scope));
  ASSERT_EQ(0, VarlibStrtemplates(*templates, scope));
  EXPECT_EQ(7, *static_cast<const int32_t*>(*VarlibRead(scope, "n")));
  EXPECT_STREQ("seven", static_cast<const char*>(*VarlibRead(scope, "s")));
  EXPECT_STREQ("seven-7", static_cast<const char*>(*VarlibRead(scope, "t")));
  auto records = scr_variant_records(variants);
  ASSERT_TRUE(records.ok());
  char out[64];
  // The records are tried one at a time, not as a chain. A result of 0 means that the condition
  // did not hold.
  EXPECT_EQ(0, VarlibProcessVariant(&(*records)[0], scope, out));  // n is no longer 5
  EXPECT_EQ(7, variants[1].bop.op);
  EXPECT_EQ("x", variants[1].bop.ro.text);
  EXPECT_EQ("#notx", variants[1].uri.text);
  // When the condition holds, the target is copied to `out`; the 5 equals the length of "#notx".
  EXPECT_EQ(5, VarlibProcessVariant(&(*records)[1], scope, out));  // s is not "x"
  EXPECT_STREQ("#notx", out);
}

TEST_F(TmlCompileTest, ScreenKinds) {
  // Declared first because the submit and call pages refer to x, and a page that names an
  // undeclared variable is refused with -32313.
  ASSERT_EQ(0, VarlibAddToScope(scope, "x", TML_VAR_STRING, "", TML_VAR_STRING, 24, 512, nullptr));
  ASSERT_EQ(1, compile("callfunc_touch"));
  EXPECT_EQ(6, *scr_read_callfunc(screens["s1"]));
  ASSERT_EQ(1, compile("trans_new_debit"));
  auto trans = scr_read_trans(screens["s1"]);
  ASSERT_TRUE(trans.ok());
  // The type is kept as text, so its leading zero survives.
  EXPECT_EQ("00", trans->type.text);
  ASSERT_EQ(1, compile("submit_vars"));
  auto submit = scr_read_submit(screens["s1"]);
  ASSERT_TRUE(submit.ok());
  EXPECT_EQ("http://gw/post", submit->tgt.text);
  EXPECT_EQ("sale", submit->desc.text);
  EXPECT_EQ(1, submit->cache);
  EXPECT_EQ(0, submit->ansexp);
  EXPECT_EQ("#err", submit->econn.uri.text);
  ASSERT_EQ(1u, submit->postvars.size());
  EXPECT_EQ("x", submit->postvars[0].name);

  const struct {
    const char* page;
    uint8_t type;
  } calls[] = {{"call_b7", 1}, {"call_b8", 0}, {"call_b6", 2}};
  // Each of these pages stores its screen as s1, so an image has to be read before the next page
  // is compiled.
  for (const auto& c : calls) {
    ASSERT_EQ(1, compile(c.page)) << c.page;
    auto call = scr_read_call(screens["s1"]);
    ASSERT_TRUE(call.ok()) << c.page << " " << call.error();
    EXPECT_EQ(c.type, call->type) << c.page;
  }
  // The loop ended on call_b6, so the page with the arguments and return value is compiled again.
  ASSERT_EQ(1, compile("call_b7"));
  auto call = scr_read_call(screens["s1"]);
  EXPECT_EQ(1, call->display);
  ASSERT_EQ(2u, call->args.size());
  ASSERT_EQ(1u, call->retvals.size());
  EXPECT_EQ("b", call->args[1].id);
  EXPECT_EQ("x", call->retvals[0].variable);

  ASSERT_EQ(1, compile("pinentry_types"));
  auto p1 = scr_read_form(screens["p1"]);
  auto p2 = scr_read_form(screens["p2"]);
  auto p3 = scr_read_form(screens["p3"]);
  ASSERT_TRUE(p1.ok()) << p1.error();
  ASSERT_TRUE(p2.ok()) << p2.error();
  ASSERT_TRUE(p3.ok()) << p3.error();
  // The PIN entry is optional in a form, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(p1->pinentry && p2->pinentry);
  EXPECT_EQ(4, p1->pinentry->type);
  EXPECT_EQ(4, p1->pinentry->length);
  EXPECT_EQ(5, p2->pinentry->type);
  EXPECT_EQ(6, p2->pinentry->length);
  EXPECT_EQ("PIN", p2->pinentry->prompt);
  ASSERT_EQ(2u, p3->cards.size());
  EXPECT_EQ("icc", p3->cards[1].parser);
  EXPECT_EQ("x", p3->cards[1].params);
}

}  // namespace

#include "utils/logger/logger.h"
#include "utils/logger/ulog.h"

namespace {

TEST_F(TmlCompileTest, LogDeclarationsReachTheLogger) {
  // The counter is put into the system scope before the logger starts. With the logger running,
  // the logdcl page that otherwise gives -32323 compiles.
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.ulog_cntr", 0, 24, 512));
  ASSERT_EQ(0, log_init());
  EXPECT_EQ(-32307, compile("logdcl_layout_only"));
  ASSERT_EQ(1, compile("logdcl"));
  ulog_ctx* ulog = get_ulog("svc", "journal");
  ASSERT_NE(nullptr, ulog);
  // 24 is the same value as the permission text "rw---".
  EXPECT_EQ(24, ulog->perms);
  EXPECT_EQ(1, ulog_has_var(ulog, "amt"));
  const ulog_layout* layout = get_layout(ulog, "row");
  ASSERT_NE(nullptr, layout);
  // The layout is kept as the page wrote it, from its tag to its END.
  const auto* btml = static_cast<const tml_opaque*>(*VarlibRead(scope, layout->tmlvar_name));
  // More than the opening tag and the END, so the layout has content of its own.
  ASSERT_GT(btml->length, 2);
  // Tag number 61 with both top bits set, the byte 0xFD.
  EXPECT_EQ(0xC0 | 61, btml->bytes[0]);
  EXPECT_EQ(0x01, btml->bytes[btml->length - 1]);
  EXPECT_TRUE(VarlibLookup(scope, "USER_LOG_CFG") != nullptr);
  log_close();
}

}  // namespace

namespace {

TEST_F(TmlCompileTest, DisplayPrintAndPromptBodies) {
  ASSERT_EQ(1, compile("bodies"));
  const struct {
    const char* screen;
    ScrType type;
  } cases[] = {{"d", DISPLAY_SCREEN}, {"p", PRINT_SCREEN}, {"f", TFORM_SCREEN}};
  for (const auto& c : cases) {
    auto header = scr_read_header(screens[c.screen]);
    ASSERT_TRUE(header.ok()) << c.screen << " " << header.error();
    EXPECT_EQ(c.type, header->type) << c.screen;
  }
  auto form = scr_read_form(screens["f"]);
  ASSERT_TRUE(form.ok()) << form.error();
  ASSERT_EQ(1u, form->cards.size());
  // An offset of 0 would point at the image's header, so a real prompt has a non-zero one.
  EXPECT_NE(0, form->prompt_offset);
  EXPECT_EQ(std::vector<std::string>{"hi"}, ScrBodyWalk::screen(screens["d"]).texts());
  EXPECT_EQ(std::vector<std::string>{"slip"}, ScrBodyWalk::screen(screens["p"]).texts());
  // The prompt is not part of the screen's main body, so it is walked separately from its own
  // offset to the end of the image.
  const auto prompt = ScrBodyWalk::run(screens["f"], form->prompt_offset, screens["f"].size());
  EXPECT_EQ("", prompt.fault);
  EXPECT_EQ(std::vector<std::string>{"Swipe"}, prompt.texts());
}

}  // namespace
