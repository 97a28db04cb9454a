// Variables bound to built-in tables: the table is chosen by name and type,
// and a write that takes nothing still succeeds with 3.
#include <cstdint>
#include <string>

#include "tests/varlib/varlib_fixture.h"
#include "varlib/builtin_vars.h"
#include "varlib/var_ops.h"

namespace {

int fixed_read(tml_var* var, const void** value) {
  *value = var->special->value;
  return 0;
}
int take_nothing(tml_var*, ValueBuffer&, int) { return VAR_WRITE_NOTHING_TAKEN; }
int no_encoding(tml_var*, std::span<uint8_t>) { return 0; }
int no_load(tml_var*, std::span<const uint8_t>) { return 0; }
int nothing(tml_var*) { return 0; }

constexpr tml_var_op kReadOnly{fixed_read, take_nothing, nothing, nothing, nothing, no_encoding, no_load, nothing};
const tml_special_var kVersion{"test.version", TML_VAR_STRING, "3.1.5.0", nullptr, &kReadOnly, false};

class Builtins : public VarlibTest {};

TEST_F(Builtins, ReadOnlyVariable) {
  VarlibRegisterSpecial(&kVersion);
  ASSERT_EQ(0, declare_string(system_scope, "test.version", "declared"));
  EXPECT_EQ(&kReadOnly, VarlibLookup(system_scope, "test.version")->op);
  EXPECT_EQ("3.1.5.0", read_string(system_scope, "test.version"));
  EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, VarlibWrite(system_scope, "test.version", "other"));
  EXPECT_EQ("3.1.5.0", read_string(system_scope, "test.version"));

  // Another type keeps the table of its type.
  tml_scope* service = scope_of("SRV1");
  ASSERT_EQ(0, declare_int(service, "test.version", 1));
  EXPECT_EQ(&ops_int, VarlibLookup(service, "test.version")->op);
}

TEST_F(Builtins, RegistrationBindsAnExistingSystemVariable) {
  ASSERT_EQ(0, declare_string(system_scope, "test.version", "stored"));
  EXPECT_EQ(&ops_string, VarlibLookup(system_scope, "test.version")->op);
  VarlibRegisterSpecial(&kVersion);
  const tml_var* var = VarlibLookup(system_scope, "test.version");
  EXPECT_EQ(&kReadOnly, var->op);
  EXPECT_EQ(nullptr, var->value.get());  // its own value gave way to the fixed one
  EXPECT_EQ("3.1.5.0", read_string(system_scope, "test.version"));
}

}  // namespace
