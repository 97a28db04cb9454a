// The table pipeline, over the tests' table object: records read through an
// attribute table into fixed-size records, written a buffer at a time.
#include <gtest/gtest.h>

#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/browser/cfgm/cfgm_docs.h"
#include "tests/browser/cfgm/cfgm_fixture.h"
#include "tests/browser/cfgm/test_table.h"
#include "utils/common/byte_order.h"

namespace {

using cfgm_test::doc;
using cfgm_test::TestRecord;

// Runs documents, some built in code and some stored, through the table pipeline and compares the
// resulting files byte by byte. After a bare parse the records are looked for in the working file
// "ttt"; after a full reply they are in "ttb", and the document's id is recorded as well. The
// active service "Shop" must exist before any path is made, because its id is part of each file
// name. Buffer limits are tested by counting file changes, field limits by values on either side
// of a range.
class Tables : public CfgmTest {
 protected:
  void SetUp() override {
    CfgmTest::SetUp();
    id = activate("Shop");
  }

  // <update id="196609"><ttls> `count` records with keys 1.. </ttls></update>
  static Bytes document(int count) {
    // The id 196609 is 0x00030001, id 3 and version 1. The byte 66 opens the container, which
    // stays open for the records that follow.
    Bytes d = bytes("03 01 04 00 E7 17 03 '196609' 00 01 66");
    for (int key = 1; key <= count; ++key) {
      const Bytes record = bytes("A5 1A 03 '" + std::to_string(key) + "' 00 01");
      d.insert(d.end(), record.begin(), record.end());
    }
    // The records have no content, so the 01 in each ends its attributes; these two close the
    // container and the root.
    const Bytes ends = bytes("01 01");
    d.insert(d.end(), ends.begin(), ends.end());
    return d;
  }

  static int parse(Bytes d) {
    return parse_response(d.data(), static_cast<uint32_t>(d.size()), cfgm_test::test_object());
  }

  std::string path(const char* name) const { return "c:/cfgm/c" + id + name; }

  std::string id;
};

TEST_F(Tables, TheCardTablesHoldAsManyRecordsAsFitIn65535Bytes) {
  std::vector<uint32_t> capacities;
  for (const auto& tables : {cfgm_mag_tables, cfgm_icc_tables}) {
    for (const cfgm_table_info& t : tables) capacities.push_back(cfgm_table_capacity(t.record_size));
  }
  // Each capacity is 65535 divided by the record size, rounded down: a 52-byte record gives 1260,
  // using 65520 bytes and leaving 15 that hold no whole record.
  EXPECT_EQ((std::vector<uint32_t>{1260, 840, 2340, 8191, 115, 1365, 210}), capacities);
}

TEST_F(Tables, ABufferIsWrittenWhenFullAndTheRestAtTheEnd) {
  const struct Case {
    int records;
    // With 1260 records to a buffer, 1260 make one opening and one write, with no empty write at
    // the end; 2521 make two full writes and one of a single record, so 4 changes.
    int changes;  // the file's opening, then its writes
  } cases[] = {{1259, 2}, {1260, 2}, {1261, 3}, {2521, 4}};
  for (const Case& c : cases) {
    // The count of changes must start from zero for each case, or it would include the files
    // written before.
    zuk::terminal::fileop_cut_clear();
    ASSERT_EQ(0, parse(document(c.records))) << c.records;
    EXPECT_EQ(c.changes, zuk::terminal::fileop_changes()) << c.records;
    const Bytes written = file(path("ttt"));
    ASSERT_EQ(static_cast<std::size_t>(c.records) * TestRecord::kSize, written.size()) << c.records;
    for (int key : {1, c.records}) {
      // Keys start at 1, so key 1261 lies at 1260 * 52 = 65520, the first record of the second
      // buffer.
      const std::size_t at = static_cast<std::size_t>(key - 1) * TestRecord::kSize;
      EXPECT_EQ(key, zuk::le::read16(written, at)) << c.records;
    }
  }
}

TEST_F(Tables, RecordsKeepEveryFieldTypeAndARecordAnsweringOneIsLeftOut) {
  ASSERT_EQ(0, reply(cfgm_test::test_object(), doc("table_small")));
  const Bytes table = file(path("ttb"));
  ASSERT_EQ(2u * TestRecord::kSize, table.size());
  const auto field = [&table](std::size_t at, std::size_t n) { return Bytes(table.begin() + at, table.begin() + at + n); };
  EXPECT_EQ(1, zuk::le::read16(table, TestRecord::kKey));
  EXPECT_EQ(bytes("'one' 00"), field(TestRecord::kName, 4));
  EXPECT_EQ(1, table[TestRecord::kActive]);
  EXPECT_EQ(99, table[TestRecord::kPos]);
  // 0xFB is -5 as a signed byte, and 0xFFFE below is -2 in 16 bits.
  EXPECT_EQ(0xFB, table[TestRecord::kSmall]);
  EXPECT_EQ(static_cast<uint32_t>(-70000), zuk::le::read32(table, TestRecord::kLong));
  EXPECT_EQ(978, zuk::le::read16(table, TestRecord::kWord));
  EXPECT_EQ(4000000000u, zuk::le::read32(table, TestRecord::kCount));
  EXPECT_EQ(255, table[TestRecord::kByte]);
  EXPECT_EQ(0xFFFE, zuk::le::read16(table, TestRecord::kShort));
  // The second record is the third of the document, its name cut to its field.
  EXPECT_EQ(3, zuk::le::read16(table, TestRecord::kSize + TestRecord::kKey));
  // Sixteen characters and the terminator fill offsets 2 to 18, right up to the active flag at 19.
  EXPECT_EQ(bytes("'a name too long ' 00"), field(TestRecord::kSize + TestRecord::kName, 17));
  // Applied: the id in the service record and in the service's variables.
  EXPECT_EQ(196609u, cfg_id(id.c_str(), cfgm_cfg::hcl));
  EXPECT_EQ(3, read_int(*VarlibGetScope(nullptr), "cfgm.test_id"));
  EXPECT_EQ(1, read_int(*VarlibGetScope(nullptr), "cfgm.test_ver"));
}

TEST_F(Tables, AnEmptyContainerWritesAnEmptyTable) {
  // A filled table is put in place first, so that the empty one has to replace it and not merely
  // be missing.
  ASSERT_EQ(0, reply(cfgm_test::test_object(), doc("table_small")));
  ASSERT_EQ(0, reply(cfgm_test::test_object(), doc("table_empty")));
  EXPECT_TRUE(exists(path("ttb")));
  EXPECT_TRUE(file(path("ttb")).empty());
}

TEST_F(Tables, RefusedContainersAndRecords) {
  const struct Case {
    const char* what;
    const char* body;
    int code;
  } cases[] = {
      {"another container", "E7 17 03 '1' 00 01 65 01 01", -32314},  // ttl for ttls
      {"a container with attributes", "E7 17 03 '1' 00 01 A6 1A 03 '1' 00 01 01", -32309},
      {"a record without its key", "E7 17 03 '1' 00 01 66 A5 20 03 'x' 00 01 01 01", -32310},
      {"a key out of range", "E7 17 03 '1' 00 01 66 A5 1A 03 '32768' 00 01 01 01", -32308},
      {"a position out of range", "E7 17 03 '1' 00 01 66 A5 1A 03 '1' 00 14 03 '100' 00 01 01 01", -32308},
      {"a boolean as a text", "E7 17 03 '1' 00 01 66 A5 1A 03 '1' 00 06 03 'true' 00 01 01 01", -32308},
      {"a number with a blank", "E7 17 03 '1' 00 01 66 A5 1A 03 ' 1' 00 01 01 01", -32308},
      {"the data ending after the container", "E7 17 03 '1' 00 01 66 01", -32304},
      {"a root without content", "A7 17 03 '1' 00 01", -32307},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, parse(bytes(std::string("03 01 04 00 ") + c.body))) << c.what;
}

}  // namespace
