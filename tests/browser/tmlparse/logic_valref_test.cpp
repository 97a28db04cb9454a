// Value references resolved by the store: every kind, written and read as
// compiled screens hold them.
#include <string>

#include "tests/browser/tmlparse/logic_run_fixture.h"
#include "utils/exp/exp.h"
#include "utils/scripts/scripts.h"
#include "varlib/logic/valref.h"

namespace {

using ValrefResolve = LogicRun;

TEST_F(ValrefResolve, EveryKindResolvesToItsText) {
  ASSERT_EQ(0, declare_int(scope, "n", 12));
  ASSERT_EQ(0, declare_string(scope, "s", "ABC"));
  const int32_t number = -42;
  const uint8_t bytes[] = {1, 2, 3};
  const tml_valref i = int_ref(number), s = str_ref("text"), o = tml_valref_bytes(bytes, 3),
                   d = str_ref("2012/05/24"), v = var_ref("n"), f = script_ref("String.length($(s))"),
                   e = exp_ref("n * 2 + 1");
  // AQID is the Base64 text of the bytes 1, 2, 3. The script counts the three letters of ABC, and
  // the expression gives 12 * 2 + 1 = 25. String and opaque constants refuse to be read as
  // integers, though script and expression results convert. An unspecified reference is no error:
  // it reads as empty text and as 0.
  const struct {
    const char* label;
    valref ref;
    std::string text;
    int32_t integer;  // as VarlibValrefInt sees it
  } cases[] = {
      {"integer", ref(&i, VALREF_INT), "-42", -42},
      {"string", ref(&s), "text", VARLIB_ERR_PROHIBITED_CAST},
      {"opaque", ref(&o, VALREF_OPAQUE), "AQID", VARLIB_ERR_PROHIBITED_CAST},
      {"date", ref(&d, VALREF_DATE), "2012/05/24", 1337810400},  // midnight, two hours east of GMT
      {"variable", ref(&v), "12", 12},
      {"script", ref(&f), "3", 3},
      {"expression", ref(&e), "25", 25},
      {"unspecified", ref(nullptr), "", 0},
  };
  for (const auto& c : cases) {
    // The text has to be compared before VarlibValrefInt runs, because another resolution can make
    // it stale.
    auto text = VarlibValref(&c.ref, scope);
    ASSERT_TRUE(text.ok()) << c.label << ": " << text.error();
    EXPECT_EQ(c.text, text->view()) << c.label;
    auto integer = VarlibValrefInt(&c.ref, scope);
    // A success is compared by its value and a failure by its code, so one column serves both.
    EXPECT_EQ(c.integer, integer.ok() ? *integer : integer.error()) << c.label;
  }
}

TEST_F(ValrefResolve, FailuresCarryTheirCodes) {
  const tml_valref unknown = var_ref("nowhere"), script = script_ref("Nowhere.call('A')"),
                   expression = exp_ref("1 / 0"), text = str_ref("x");
  const valref unknown_var = ref(&unknown), bad_script = ref(&script), bad_exp = ref(&expression),
               constant = ref(&text);
  EXPECT_EQ(VARLIB_ERR_ABSENT, VarlibValref(&unknown_var, scope).error());
  EXPECT_EQ(VARLIB_ERR_ABSENT, VarlibValrefInt(&unknown_var, scope).error());
  // Script and expression errors come back with codes of their own, not with one common resolution
  // error.
  EXPECT_EQ(SCRIPT_ERR_SYNTAX, VarlibValref(&bad_script, scope).error());
  EXPECT_EQ(EXP_ERR_EVALUATION, VarlibValref(&bad_exp, scope).error());
  // A string constant needs no variable, yet a null scope is still refused.
  EXPECT_EQ(VARLIB_ERR_SCOPE, VarlibValref(&constant, nullptr).error());
}

TEST_F(ValrefResolve, AResolvedTextIsStaleAfterTheNextResolution) {
  const tml_valref a = str_ref("first"), b = exp_ref("1 + 1");
  const valref first = ref(&a), second = ref(&b);
  auto text = VarlibValref(&first, scope);
  ASSERT_TRUE(text.ok());
  EXPECT_TRUE(text->current());
  // Copied while the text is still current. The copy outlives the reuse of the shared buffer; the
  // resolved text does not.
  const std::string kept = text->str();
  ASSERT_TRUE(VarlibValrefInt(&second, scope).ok());  // the expression runs in the shared buffer
  EXPECT_FALSE(text->current());
  EXPECT_EQ("first", kept);
}

TEST_F(ValrefResolve, ATextLongerThanTheSharedBufferIsRefusedNotCut) {
  // 32767 characters are the most that can be resolved. The store itself accepts the longer value,
  // so the refusal comes from resolving it, and the caller gets an error instead of a shortened
  // text.
  const std::string fits(32767, 'a'), too_long(32768, 'b');
  ASSERT_EQ(0, declare_string(scope, "fits", fits.c_str()));
  ASSERT_EQ(0, declare_string(scope, "long", too_long.c_str()));
  const tml_valref a = var_ref("fits"), b = var_ref("long");
  const valref fits_ref = ref(&a), long_ref = ref(&b);
  auto text = VarlibValref(&fits_ref, scope);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(fits.size(), text->size());
  EXPECT_EQ(VARLIB_ERR_FORMATTING, VarlibValref(&long_ref, scope).error());
}

TEST_F(ValrefResolve, AValueIsAssignedInTheTargetsType) {
  ASSERT_EQ(0, declare_int(scope, "n", 0));
  ASSERT_EQ(0, declare_string(scope, "s", ""));
  const int32_t seven = 7;
  const tml_valref i = int_ref(seven), e = exp_ref("6 * 7"), v = var_ref("n"), nowhere = var_ref("nowhere");
  const valref int_const = ref(&i, VALREF_INT), expression = ref(&e), variable = ref(&v),
               unknown = ref(&nowhere);

  // The steps build on each other: the integer 7 becomes text in `s`, the expression puts 42 in
  // `n`, and the next step copies that 42 from `n` into `s` as text.
  EXPECT_EQ(0, VarlibValref2Var(&int_const, "s", scope));
  EXPECT_EQ("7", read_string(scope, "s"));
  EXPECT_EQ(0, VarlibValref2Var(&expression, "n", scope));
  EXPECT_EQ(42, read_int(scope, "n"));
  EXPECT_EQ(0, VarlibValref2Var(&variable, "s", scope));
  EXPECT_EQ("42", read_string(scope, "s"));
  // An unknown source and an unknown target give the same code here, unlike plain resolution,
  // which reports VARLIB_ERR_ABSENT for an unknown variable. `s` keeps the 42 of the step before.
  EXPECT_EQ(VARLIB_ERR_RUNTIME, VarlibValref2Var(&unknown, "s", scope));
  EXPECT_EQ(VARLIB_ERR_RUNTIME, VarlibValref2Var(&int_const, "nowhere", scope));
  EXPECT_EQ("42", read_string(scope, "s"));
}

}  // namespace
