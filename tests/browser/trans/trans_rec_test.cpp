// The record files: creation, records, rotation and the rebuild at start.
#include <functional>

#include "tests/browser/trans/trans_fixture.h"

namespace {

using namespace http_test;

using TransRecTest = TransTest;

TEST_F(TransRecTest, TheFirstRecordCreatesTheServicesFile) {
  set_int("transaction.id", 17);
  set_text("transaction.type", "01");
  set_int("transaction.amount", 500);
  set_text("transaction.currency", "978");
  set_int("transaction.minor", 2);
  set_text("transaction.authcode", "A1");
  set_text("transaction.errormessage", "ok");
  ASSERT_EQ(0, TransRecSaveTrans(scope));
  const Bytes rec = cat({{0x00, 0x01, 0x86, 0x00, 0x00, 0x17}, str("17"), {0x00, 0x01, 0x10}, str("20120524100007"),
                         {0x00, 0x00, 0x36}, str("01"), {0x00, 0x01, 0x05}, str("500"), {0x00, 0x01, 0x06}, str("0"),
                         {0x00, 0x01, 0x07}, str("978"), {0x00, 0x01, 0x11}, str("2"), {0x00, 0x01, 0x08}, str("A1"),
                         {0x00, 0x01, 0x09}, str("0"), {0x00, 0x01, 0x0A}, str("ok"), {0x01}});
  EXPECT_EQ(record_file({rec}, false), file("SRV1"));
  // Appended in place: no backup or scratch copy beside it.
  EXPECT_EQ((std::vector<std::string>{"SRV1"}), names());
}

TEST_F(TransRecTest, AFullFileIsRotatedAndANewOneStarted) {
  const Bytes big = record(1, 305);
  ASSERT_EQ(TRANS_RECORD_MAX, big.size());
  EXPECT_EQ(TRANS_ERR_TOO_LONG, transrec_addtrans("SRV1", record(1, 306)));
  EXPECT_FALSE(has_file("SRV1"));
  std::vector<Bytes> written;
  while (!has_file("SRV101")) {
    ASSERT_EQ(0, transrec_addtrans("SRV1", big));
    written.push_back(big);
  }
  EXPECT_EQ(171u, written.size());
  EXPECT_EQ(record_file(written, true), file("SRV101"));
  EXPECT_EQ(record_file({}, false), file("SRV1"));
  ASSERT_NE(nullptr, transrec_find("SRV1"));
  EXPECT_EQ(1, transrec_find("SRV1")->id_cur_file);
  EXPECT_EQ(TRANS_ERR_NEW, transrec_addtrans("SRV1", {}));
  EXPECT_EQ(TRANS_ERR_SERVICE, transrec_addtrans("SR/", record(1)));
}

TEST_F(TransRecTest, AServiceIsAddedWithItsFileAndItsFileRotated) {
  EXPECT_EQ(TRANS_ERR_SERVICE, transrec_addserv("SRV").error());
  EXPECT_EQ(TRANS_ERR_SERVICE, transrec_addserv("SR-1").error());
  const auto added = transrec_addserv("SRV1");
  ASSERT_TRUE(added);
  EXPECT_EQ(transrec_find("SRV1"), *added);
  EXPECT_EQ(0, (*added)->id_cur_file);
  EXPECT_EQ(record_file({}, false), file("SRV1"));
  // Known already: the same entry, the file as it is.
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(1)));
  ASSERT_EQ(*added, *transrec_addserv("SRV1"));
  EXPECT_EQ(record_file({record(1)}, false), file("SRV1"));

  ASSERT_EQ(0, transrec_addfile(**added));
  EXPECT_EQ(1, (*added)->id_cur_file);
  EXPECT_EQ(record_file({record(1)}, true), file("SRV101"));
  EXPECT_EQ(record_file({}, false), file("SRV1"));
  // Without a current file only a new one is written.
  std::filesystem::remove(trans_dir() / "SRV1");
  ASSERT_EQ(0, transrec_addfile(**added));
  EXPECT_EQ(1, (*added)->id_cur_file);
  EXPECT_EQ(record_file({}, false), file("SRV1"));
}

TEST_F(TransRecTest, TheListIsRebuiltFromTheFileNames) {
  const Bytes empty = record_file({}, false);
  for (const char* name : {"SRV1", "SRV101", "SRV102", "ABCDE", "SRV2bak", "SRV3tmp", "SRV301bak", "S-V4", "SRV5", "SRV503"})
    put(name, empty);
  ASSERT_EQ(0, TransRecInit());
  const auto& list = trans_glob().services;
  ASSERT_EQ(3u, list.size());
  ASSERT_NE(nullptr, transrec_find("SRV1"));
  EXPECT_EQ(2, transrec_find("SRV1")->id_cur_file);
  // A cut inside a commit left only the backup: the file comes back.
  ASSERT_NE(nullptr, transrec_find("SRV2"));
  EXPECT_EQ(0, transrec_find("SRV2")->id_cur_file);
  EXPECT_EQ(empty, file("SRV2"));
  EXPECT_EQ(nullptr, transrec_find("SRV3"));
  EXPECT_EQ(nullptr, transrec_find("ABCD"));
  // A gap below a rotated file: the highest number counts, so nothing is
  // written over.
  ASSERT_NE(nullptr, transrec_find("SRV5"));
  EXPECT_EQ(3, transrec_find("SRV5")->id_cur_file);
}

TEST_F(TransRecTest, AFullResetEmptiesTheStorage) {
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(1)));
  ASSERT_EQ(0, TransFullDestroy());
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(nullptr, transrec_find("SRV1"));
  EXPECT_EQ(0, transrec_addtrans("SRV1", record(2)));
}

TEST_F(TransRecTest, ADroppedServiceLeavesNoFile) {
  put("SRV2", record_file({}, false));
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(1)));
  put("SRV101", record_file({}, true));
  put("SRV1tmp", {1});
  EXPECT_EQ(0, transrec_delserv("SRV1"));
  EXPECT_EQ((std::vector<std::string>{"SRV2"}), names());
  EXPECT_EQ(TRANS_ERR_SERVICE, transrec_delserv("SRV1"));
}

// The current file stays open between appends with its used size in RAM:
// whatever changes the files in between, the next append lands where the
// file on the disk says.
TEST_F(TransRecTest, AKeptFileIsNeverLeftStale) {
  peer().replies[TRANS_RECON_URI] = file_taken_reply();
  const Bytes before = record(1);
  const Bytes after = record(2, 30);
  const Bytes apart = record(9, 12);
  struct Case {
    const char* what;
    std::function<void()> between;
    std::vector<Bytes> current;  // SRV1 after the second append
    std::vector<std::string> files;
  };
  const std::vector<Case> cases{
      {"a second append", [] {}, {before, after}, {"SRV1"}},
      {"a rotation", [] { ASSERT_EQ(0, transrec_addfile(*transrec_find("SRV1"))); }, {after}, {"SRV1", "SRV101"}},
      {"a reconciliation's drop", [] { ASSERT_EQ(0, transrec_delserv("SRV1")); }, {after}, {"SRV1"}},
      {"a send walk", [] { ASSERT_EQ(0, TransRecStartRec("SRV1")); }, {after}, {"SRV1"}},
      {"a full reset", [] { ASSERT_EQ(0, TransFullDestroy()); }, {after}, {"SRV1"}},
      {"another service's append", [&] { ASSERT_EQ(0, transrec_addtrans("SRV2", apart)); }, {before, after},
       {"SRV1", "SRV2"}},
      {"a rebuild at start after a write apart",
       [&] {
         put("SRV1", record_file({apart}, false));
         ASSERT_EQ(0, TransRecInit());
       },
       {apart, after},
       {"SRV1"}},
      {"an exit and a write apart",
       [&] {
         ASSERT_EQ(0, TransExit());
         put("SRV1", record_file({apart, apart}, false));
       },
       {apart, apart, after},
       {"SRV1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, TransFullDestroy());
    ASSERT_EQ(0, transrec_addtrans("SRV1", before));
    // The appended record reads back at once through another handle.
    EXPECT_EQ(record_file({before}, false), file("SRV1"));
    c.between();
    ASSERT_EQ(0, transrec_addtrans("SRV1", after));
    EXPECT_EQ(record_file(c.current, false), file("SRV1"));
    EXPECT_EQ(c.files, names());
    // A rotated file holds what was appended before its rotation.
    if (has_file("SRV101")) {
      EXPECT_EQ(record_file({before}, true), file("SRV101"));
    }
    if (has_file("SRV2")) {
      EXPECT_EQ(record_file({apart}, false), file("SRV2"));
    }
  }
}

// A used size that is not where the records behind the header end is
// mended when the file is opened, whatever it says: the records stay and
// the next one lands behind them.
TEST_F(TransRecTest, AUsedSizeThatDisagreesWithTheRecordsIsMendedAtOpen) {
  const std::vector<Bytes> recs{record(1, 100), record(2, 105)};
  const uint32_t end = used(record_file(recs, false));
  std::vector<Bytes> expect = recs;
  expect.push_back(record(3));
  for (const uint32_t wrong : {0u, 4u, 9u, 44u, end - 1, end + 1, end + 300, TRANS_FILE_SIZE, 0xFFFFFFFFu}) {
    SCOPED_TRACE(wrong);
    Bytes f = record_file(recs, false);
    zuk::le::write32(f, 0, wrong);
    put("SRV1", f);
    ASSERT_EQ(0, TransRecInit());
    ASSERT_EQ(0, transrec_addtrans("SRV1", record(3)));
    EXPECT_EQ(record_file(expect, false), file("SRV1"));
  }
}

// A file shorter than its header gets the header of an empty file and
// takes records again.
TEST_F(TransRecTest, AFileShorterThanItsHeaderIsMendedAndTakesRecords) {
  const Bytes empty = record_file({}, false);
  for (const std::size_t size : {0u, 3u, 8u}) {
    SCOPED_TRACE(size);
    put("SRV1", Bytes(empty.begin(), empty.begin() + static_cast<std::ptrdiff_t>(size)));
    ASSERT_EQ(0, TransRecInit());
    ASSERT_EQ(0, transrec_addtrans("SRV1", record(1)));
    const Bytes expect = record_file({record(1)}, false);
    EXPECT_EQ(Bytes(expect.begin(), expect.begin() + used(expect)), file("SRV1"));
  }
}

// A record made unreadable by a fault of the medium (no cut makes one), in
// the middle of a file at its END byte or its first byte, or the last one
// before the used size at its first bytes or its END byte: it is kept with
// everything behind it. The used size stays, the next record lands behind
// the last one, and the file is sent as its bytes up to the used size, the
// records behind the damaged one among them. The same in a file that ends
// at its used size (shorter than a new one), which each append makes end
// at its used size again.
TEST_F(TransRecTest, ADamagedRecordLosesNoRecord) {
  peer().replies[TRANS_RECON_URI] = file_taken_reply();
  const std::vector<Bytes> recs{record(1, 40), record(2, 41), record(3, 42)};
  const Bytes next = record(4);
  const Bytes sound = record_file(recs, false);
  const uint32_t second = TRANS_FILE_EMPTY + static_cast<uint32_t>(recs[0].size());
  const uint32_t third = second + static_cast<uint32_t>(recs[1].size());
  for (const bool ends_at_used : {false, true}) {
    for (const uint32_t at : {third - 1, second, third, third + 2, used(sound) - 1}) {
      SCOPED_TRACE(testing::Message() << at << (ends_at_used ? ", the file ending at its used size" : ""));
      Bytes f = sound;
      f[at] = 0x02;
      if (ends_at_used) f.resize(used(f));
      put("SRV1", f);
      ASSERT_EQ(0, TransRecInit());
      ASSERT_EQ(0, transrec_addtrans("SRV1", next));
      const uint32_t grown = used(f) + static_cast<uint32_t>(next.size());
      Bytes expect = f;
      expect.resize(std::max<std::size_t>(expect.size(), grown));
      std::copy(next.begin(), next.end(), expect.begin() + used(f));
      zuk::le::write32(expect, 0, grown);
      EXPECT_EQ(expect, file("SRV1"));
      // Opened again, the file keeps its used size.
      EXPECT_EQ(grown, *transrec_used(transrec_path("SRV1")));
      peer().requests.clear();
      ASSERT_EQ(0, TransRecStartRec("SRV1"));
      ASSERT_EQ(1u, peer().requests.size());
      expect.resize(std::max<std::size_t>(expect.size(), grown + 1));
      expect[grown] = 0x01;
      const Bytes doc = document(expect);
      const Bytes& request = peer().requests[0];
      EXPECT_NE(request.end(), std::search(request.begin(), request.end(), doc.begin(), doc.end()));
      EXPECT_TRUE(names().empty());
    }
  }
}

// The walk at open reads records as they delimit themselves, so only one
// whole record is appended at a time.
TEST_F(TransRecTest, OnlyOneWholeRecordIsAppended) {
  const Bytes whole = record(1);
  const std::vector<Bytes> refused{
      Bytes(whole.begin(), whole.end() - 1),
      cat({whole, {0x01}}),
      cat({whole, record(2)}),
      {0x00, 0x01, 0x86},
      {0x00, 0x01, 0x85, 0x01},
      {0x00, 0x01, 0x86, 0x00, 0x00, 0x17, 0x03, '1', 0x01},
      {0x00, 0x01, 0x86, 0x00, 0x00, 0x03, 0x03, '1', 0x00, 0x01},
  };
  for (const Bytes& r : refused) EXPECT_EQ(TRANS_ERR_NEW, transrec_addtrans("SRV1", r)) << r.size();
  EXPECT_EQ(record_file({}, false), file("SRV1"));
  EXPECT_EQ(0, transrec_addtrans("SRV1", whole));
  EXPECT_EQ(0, transrec_addtrans("SRV1", Bytes{0x00, 0x01, 0x86, 0x01}));
}

}  // namespace
