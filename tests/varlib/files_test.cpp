// The database files: byte layout, versions, CRC and the backup copy, and
// the service list.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/varlib/file_image.h"
#include "tests/varlib/varlib_fixture.h"
#include "varlib/var_files.h"

namespace {

using Bytes = std::vector<uint8_t>;
using varlib_test::crc_xmodem;
using varlib_test::FileImage;

class Files : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    // The base class prepares the store that scope_of works on, so its set-up runs first. The id
    // shows in the file names: SRV1's files end in 0000001, those of the system scope in 0000000.
    scope = scope_of("SRV1");  // id 1
  }
  tml_scope* scope = nullptr;
};

TEST(Crc, ReferenceCheckValue) {
  const char* check = "123456789";
  // Checks the reference itself, not the store: 0x31C3 is the well-known check value of
  // CRC-16/XMODEM, and the length 9 leaves out the string's NUL. The expected files depend on this
  // function through FileImage::file.
  EXPECT_EQ(0x31C3, crc_xmodem(reinterpret_cast<const uint8_t*>(check), 9));
}

TEST_F(Files, SavedScopeHasTheExactLayout) {
  const int32_t i = 0x01020304;
  static const uint8_t bytes[] = {0xAA, 0x00, 0xBB};
  const tml_opaque op{3, const_cast<uint8_t*>(bytes)};
  // These values show the encoding: 2012 is 0x07DC and is stored as DC 07, 999 is 0x03E7 and
  // becomes E7 03, and the zone -3 becomes the single byte FD.
  const tml_datetime dt{2012, 5, 24, 14, 5, 59, 999, -3};
  ASSERT_EQ(0, VarlibAddToScope(scope, "op", TML_VAR_OPAQUE, &op, TML_VAR_OPAQUE, 24, 0, nullptr));
  ASSERT_EQ(0, VarlibAddToScope(scope, "none", TML_VAR_STRING, nullptr, TML_VAR_STRING, 31, 0, "c4"));
  ASSERT_EQ(0, declare_string(scope, "ab", "xyz"));
  ASSERT_EQ(0, VarlibAddToScope(scope, "dt", TML_VAR_DATE, &dt, TML_VAR_DATE, 16, 0, nullptr));
  ASSERT_EQ(0, declare_int(scope, "i", i));
  ASSERT_EQ(0, declare_int(scope, "vol", 9, 24, 1));
  ASSERT_EQ(0, VarlibCommit(scope));

  // Shorter names first, then byte order; 'vol' is in the volatile file.
  FileImage n;
  n.u16(5);
  // The attribute keeps the flags in its low byte and the storage class above them: 24 is 0x18, so
  // a persistent variable gets 0x118 and the volatile 'vol' 0x218. A null formatter was replaced
  // by a default for the type, such as "YYYY/MM/DD" for the date, while the opaque's is stored
  // empty.
  n.record(0, 0x118, "i", "-0*", {0x04, 0x03, 0x02, 0x01}, false);
  n.record(1, 0x118, "ab", "c*", {'x', 'y', 'z', 0}, false);
  n.record(3, 0x110, "dt", "YYYY/MM/DD", {0xDC, 0x07, 5, 24, 14, 5, 59, 0xE7, 0x03, 0xFD}, false);
  n.record(2, 0x118, "op", "", {3, 0, 0xAA, 0x00, 0xBB}, false);
  n.record(1, 0x11F, "none", "c4", {}, true);  // no value: no value bytes
  EXPECT_EQ(n.file(0x0302), file_bytes("xn0000001"));

  FileImage v;
  v.u16(1);
  v.record(0, 0x218, "vol", "-0*", {9, 0, 0, 0}, true);
  EXPECT_EQ(v.file(0x0302), file_bytes("xv0000001"));

  // A class without variables is still written: header and a count of 0.
  EXPECT_EQ((Bytes{0x02, 0x03, 0x00, 0x00, 0x00, 0x00}), file_bytes("xt0000001"));

  // And it all comes back, the string without a value still without one.
  restart();
  scope = scope_of("SRV1");
  EXPECT_EQ(i, read_int(scope, "i"));
  EXPECT_EQ("xyz", read_string(scope, "ab"));
  EXPECT_EQ("<none>", read_string(scope, "none"));
  const auto* o = static_cast<const tml_opaque*>(VarlibRead(scope, "op").value());
  ASSERT_EQ(3, o->length);
  EXPECT_EQ(0, std::memcmp(bytes, o->bytes, 3));
  const auto* d = static_cast<const tml_datetime*>(VarlibRead(scope, "dt").value());
  EXPECT_EQ(2012, d->year);
  EXPECT_EQ(999, d->msec);
  EXPECT_EQ(-3, d->zone);
  EXPECT_EQ(0x110, VarlibLookup(scope, "dt")->attr);
  EXPECT_STREQ("c4", VarlibGetFormatter(scope, "none").value());
  EXPECT_EQ(9, read_int(scope, "vol"));
}

TEST_F(Files, ServiceListLayoutAndRoundTrip) {
  scope_of("Second service");
  // ids 0 (SYST), 1 (SRV1), 2; the next new one gets 3.
  FileImage list;
  // The first number counts the entries and the second is the counter for new ids; they merely
  // happen to be equal here.
  list.u16(3);
  list.u16(3);
  list.u16(0);
  list.text("SYST");
  list.u16(1);
  list.text("SRV1");
  list.u16(2);
  list.text("Second service");
  EXPECT_EQ(list.file(0x0302), file_bytes("srvlst"));

  restart();
  EXPECT_EQ(1, VarlibGetScope("SRV1").error() == VARLIB_ERR_NO_OPEN_SCOPE);
  EXPECT_EQ(2, scope_of("Second service")->item_serv->id);
  EXPECT_EQ(1, scope_of("SRV1")->item_serv->id);
}

TEST_F(Files, LoadedCounterAdvancesByTheEntries) {
  VarlibClose();
  FileImage list;
  list.u16(3);
  list.u16(7);
  list.u16(0);
  list.text("SYST");
  list.u16(4);
  list.text("A");
  list.u16(6);
  list.text("B");
  put_file("srvlst", list.file(0x0302));
  ASSERT_EQ(0, VarlibInit(0));
  EXPECT_EQ(0, system_scope->item_serv->id);
  EXPECT_EQ(6, scope_of("B")->item_serv->id);
  // A new id after a load is the stored counter 7 plus the 3 entries read, so 10. Ids can
  // therefore have gaps, and nothing may rely on them being consecutive.
  EXPECT_EQ(10, scope_of("C")->item_serv->id);
}

TEST_F(Files, ServiceListVersionsAndDamage) {
  VarlibClose();
  FileImage list;
  list.u16(1);
  list.u16(1);
  list.u16(0);
  list.text("SYST");
  // Another version holds no services.
  put_file("srvlst", list.file(0x0001));
  ASSERT_EQ(0, VarlibInit(0));
  VarlibClose();
  // A list that does not fit its file is refused whole.
  FileImage cut;
  // Claims two entries and holds one. Its CRC is valid, so it is the contents that get it refused,
  // and the backup is removed below so that no other copy can step in.
  cut.u16(2);
  cut.u16(2);
  cut.u16(0);
  cut.text("SYST");
  put_file("srvlst", cut.file(0x0302));
  std::filesystem::remove(store_file("srvlstbak"));
  EXPECT_EQ(VARLIB_ERR_SERVICE_LIST, VarlibInit(0));
  EXPECT_EQ(nullptr, system_scope);
}

TEST_F(Files, DamagedFileLoadsFromItsBackup) {
  ASSERT_EQ(0, declare_string(scope, "s", "first"));
  ASSERT_EQ(0, VarlibCommit(scope));
  ASSERT_EQ(0, VarlibWrite(scope, "s", "second"));
  ASSERT_EQ(0, VarlibCommit(scope));
  // The backup holds the state before the last commit, hence the two commits: the file now has
  // "second" and the backup "first". Reading "first" after the restart shows which copy was used.
  Bytes file = file_bytes("xn0000001");
  file.back() ^= 0x01;  // the CRC no longer matches
  put_file("xn0000001", file);
  restart();
  EXPECT_EQ("first", read_string(scope_of("SRV1"), "s"));
}

TEST_F(Files, EmptyFileLoadsFromItsBackup) {
  ASSERT_EQ(0, declare_string(scope, "s", "first"));
  ASSERT_EQ(0, VarlibCommit(scope));
  ASSERT_EQ(0, VarlibWrite(scope, "s", "second"));
  ASSERT_EQ(0, VarlibCommit(scope));
  put_file("xn0000001", {});
  restart();
  EXPECT_EQ("first", read_string(scope_of("SRV1"), "s"));
}

TEST_F(Files, BothCopiesDamaged) {
  ASSERT_EQ(0, declare_string(scope, "s", "first"));
  ASSERT_EQ(0, VarlibCommit(scope));
  ASSERT_EQ(0, VarlibWrite(scope, "s", "second"));
  ASSERT_EQ(0, VarlibCommit(scope));
  for (const char* name : {"xn0000001", "xn0000001bak"}) {
    Bytes file = file_bytes(name);
    // Byte 5 is the high byte of the record count, just behind the 4-byte header and so covered by
    // the CRC. Changing it in both copies leaves nothing to fall back on.
    file[5] ^= 0xFF;
    put_file(name, file);
  }
  VarlibClose();
  ASSERT_EQ(0, VarlibInit(0));
  // The scope's own loading reports the damage ...
  ASSERT_EQ(0, VarlibOpenScope("SRV1"));
  tml_scope* opened = VarlibGetScope("SRV1").value();
  EXPECT_EQ(VARLIB_ERR_FILE_READ, LoadScope(opened));
  // ... and the scope comes up empty rather than with part of its values.
  EXPECT_TRUE(opened->vars.empty());
  EXPECT_EQ(VARLIB_ERR_FILE_READ, cvbr_error_code);
}

TEST_F(Files, SystemScopeOfAnUpgradeStartDropsDamagedFiles) {
  ASSERT_EQ(0, declare_string(system_scope, "s", "x"));
  ASSERT_EQ(0, VarlibCommit(system_scope));
  // The stored CRC reads as 0x3412 while two zero bytes give 0, so this copy fails its check; the
  // backup below is shorter than a header.
  put_file("xn0000000", {0x02, 0x03, 0x12, 0x34, 0x00, 0x00});
  put_file("xn0000000bak", {0x02});
  restart(1);
  EXPECT_FALSE(has_file("xn0000000bak"));
  EXPECT_EQ(0, VarlibExists(system_scope, "s", 0));
  EXPECT_NE(nullptr, VarlibLookup(system_scope, "cvbr.sarea_id"));
}

TEST_F(Files, Versions) {
  FileImage body;
  body.u16(1);
  body.record(1, 0x118, "s", "c*", {'o', 'k', 0}, true);
  struct Case {
    uint16_t version;
    int load_result;
    bool loads;
  };
  const Case cases[] = {
      {0x0302, 0, true},
      {0x0400, 0, true},  // newer versions read as the current one
      {0x0001, VARLIB_ERR_VERSION, false},
      {0x0000, 0, false},  // an unwritten file: no variables
      {0x0003, 0, false},  // unknown: nothing to load
  };
  for (const Case& c : cases) {
    put_file("xn0000001", body.file(c.version));
    // A backup would be a second source of values, so it is removed to let the version alone
    // decide. The order of the rows matters too: "s" is loaded under 0x0400 and must be gone after
    // 0x0001 fails, which shows that a load replaces what the scope held.
    std::filesystem::remove(store_file("xn0000001bak"));
    EXPECT_EQ(c.load_result, LoadScope(scope)) << std::hex << c.version;
    EXPECT_EQ(c.loads, VarlibExists(scope, "s", 1) == 1) << std::hex << c.version;
  }

  // Version 2 files link their records with 2 bytes.
  FileImage v2;
  v2.u16(2);
  // The link holds 19: 4 bytes of header, 2 of count and 13 of this record. A reader expecting
  // 4-byte links would take the type and half of the attribute into it.
  v2.record(1, 0x118, "s", "c*", {'o', 'k', 0}, false, 2);
  v2.record(0, 0x118, "n", "-0*", {5, 0, 0, 0}, true, 2);
  put_file("xn0000001", v2.file(0x0002));
  ASSERT_EQ(0, LoadScope(scope));
  EXPECT_EQ("ok", read_string(scope, "s"));
  EXPECT_EQ(5, read_int(scope, "n"));
}

TEST_F(Files, VolatileRecordBeatsPersistentOne) {
  FileImage v;
  v.u16(1);
  v.record(0, 0x218, "x", "-0*", {1, 0, 0, 0}, true);
  FileImage n;
  n.u16(2);
  n.record(1, 0x11F, "x", "c*", {'n', 0}, false);
  n.record(1, 0x118, "y", "c*", {'y', 0}, true);
  put_file("xv0000001", v.file(0x0302));
  put_file("xn0000001", n.file(0x0302));
  // A name present in both files goes to the volatile record, type and attributes included, and
  // the rest of the persistent file still loads. Within one file a repeated name is an error
  // instead, as MalformedRecordsEmptyTheScope checks.
  ASSERT_EQ(0, LoadScope(scope));
  const tml_var* x = VarlibLookup(scope, "x");
  ASSERT_NE(nullptr, x);
  EXPECT_EQ(TML_VAR_INT, x->type);
  EXPECT_EQ(0x218, x->attr);
  EXPECT_EQ(1, read_int(scope, "x"));
  EXPECT_EQ("y", read_string(scope, "y"));
}

TEST_F(Files, MalformedRecordsEmptyTheScope) {
  struct Case {
    const char* label;
    Bytes file;
    int rc;
  };
  FileImage dup;
  dup.u16(2);
  dup.record(1, 0x118, "x", "c*", {'a', 0}, false);
  dup.record(1, 0x118, "x", "c*", {'b', 0}, true);
  FileImage type;
  type.u16(1);
  type.record(4, 0x118, "x", "", {}, true);
  FileImage short_int;
  short_int.u16(1);
  short_int.record(0, 0x118, "x", "", {1, 2}, true);
  FileImage no_nul;
  no_nul.u16(1);
  no_nul.record(1, 0x118, "x", "", {'a', 'b'}, true);
  FileImage long_opaque;
  long_opaque.u16(1);
  long_opaque.record(2, 0x118, "x", "", {9, 0, 1}, true);
  FileImage far_date;  // 10000-01-01: no write takes it
  far_date.u16(1);
  far_date.record(3, 0x118, "x", "", {0x10, 0x27, 1, 1, 0, 0, 0, 0, 0, 0}, true);
  FileImage loop;  // a record linking back to itself
  loop.u16(1);
  // Records start at offset 6, after 4 bytes of header and 2 of count, so this link points at its
  // own record. A reader that simply followed links until a 0 would never finish.
  loop.u32(6);
  loop.u8(1);
  loop.u16(0x118);
  loop.text("x");
  loop.text("");
  FileImage past_end;
  past_end.u16(1);
  past_end.u32(500);
  past_end.u8(1);
  past_end.u16(0x118);
  past_end.text("x");
  past_end.text("");
  FileImage cut_name;
  cut_name.u16(1);
  cut_name.u32(0);
  cut_name.u8(1);
  cut_name.u16(0x118);
  cut_name.raw({'x', 'y'});
  const Case cases[] = {
      {"same name twice", dup.file(0x0302), VARLIB_ERR_ADD_VAR},
      {"bad type", type.file(0x0302), VARLIB_ERR_TYPE},
      {"short int", short_int.file(0x0302), VARLIB_ERR_FILE_READ},
      {"string without NUL", no_nul.file(0x0302), VARLIB_ERR_FILE_READ},
      {"opaque past its record", long_opaque.file(0x0302), VARLIB_ERR_FILE_READ},
      {"date past the year 9999", far_date.file(0x0302), VARLIB_ERR_FILE_READ},
      {"link back", loop.file(0x0302), VARLIB_ERR_FILE_READ},
      {"link past the end", past_end.file(0x0302), VARLIB_ERR_FILE_READ},
      {"name past the end", cut_name.file(0x0302), VARLIB_ERR_FILE_READ},
  };
  // A well-formed volatile file stands beside each bad persistent one, and its 'kept' must vanish
  // as well: a load is all or nothing across the files. The bad files carry valid CRCs, so the
  // damage has to be found while reading the records.
  FileImage good;
  good.u16(1);
  good.record(1, 0x218, "kept", "c*", {'k', 0}, true);
  for (const Case& c : cases) {
    put_file("xv0000001", good.file(0x0302));
    put_file("xn0000001", c.file);
    EXPECT_EQ(c.rc, LoadScope(scope)) << c.label;
    EXPECT_TRUE(scope->vars.empty()) << c.label;
  }
}

TEST_F(Files, SavingTheClassesAsked) {
  ASSERT_EQ(0, declare_string(scope, "t", "1", 24, 1024));
  ASSERT_EQ(0, VarlibCommit(scope));
  const Bytes before = file_bytes("xt0000001");
  ASSERT_EQ(0, VarlibWrite(scope, "t", "2"));
  ASSERT_EQ(0, VarlibCommit(scope));  // only the persistent class is saved
  EXPECT_EQ(before, file_bytes("xt0000001"));
  ASSERT_EQ(0, VarlibCommitTxnData(scope));
  EXPECT_NE(before, file_bytes("xt0000001"));
  EXPECT_EQ(0, SaveScope(nullptr, 0x700));

  // A class change rewrites all three files at the next save.
  ASSERT_EQ(0, declare_string(scope, "t", "", 24, 0));
  // Moving 't' out of class 1024 means that its record must also leave the old file. Hence the
  // flag: the save below asks for the persistent class alone, yet the file of the old class is
  // rewritten with a count of 0.
  EXPECT_TRUE(scope->save_all_vars);
  ASSERT_EQ(0, SaveScope(scope, VAR_CLASS_PERSISTENT));
  EXPECT_FALSE(scope->save_all_vars);
  EXPECT_EQ((Bytes{0x02, 0x03, 0x00, 0x00, 0x00, 0x00}), file_bytes("xt0000001"));
  EXPECT_FALSE(has_file("xc0000001"));  // no save left pending
}

}  // namespace
