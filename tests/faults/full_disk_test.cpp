// A disk that fills up under the CSV export, a text file or the user
// database: the call gives its failure value, what was there before (an
// earlier export or file at that path, the history) stays as it was,
// nothing is left behind, and once there is room again the same call
// succeeds.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/utf.h"
#include "tests/bridge/export_fixture.h"
#include "tests/support/file_system_faults.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

using test::Bool;
using test::ReadFileBytes;

std::u16string ScriptPath(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

std::size_t Lines(const std::string& bytes) { return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')); }

// A disk that runs out of room under an export, and gets it back.
class FullDisk {
 public:
  virtual ~FullDisk() = default;
  // Why this disk cannot be made here; empty when it was.
  virtual std::string failure() const = 0;
  // Where the exports go: a folder of their own on that disk.
  virtual fs::path folder() const = 0;
  // From now on a write of a few kilobytes more fails part-way.
  virtual void Fill() = 0;
  virtual void Free() = 0;
  // What the disk has left, when it is the test's alone to know.
  virtual std::optional<std::size_t> Room() const { return std::nullopt; }
};

// A tmpfs of its own, filled by another file to a few kilobytes short of
// full: writes fail with "no space left on device".
class SmallTmpfs : public FullDisk {
 public:
  explicit SmallTmpfs(const fs::path& dir) : root_(dir / "disk"), mount_(root_, 1 << 20) {
    if (mount_.failure().empty()) fs::create_directory(root_ / "exports");
  }
  std::string failure() const override { return mount_.failure(); }
  fs::path folder() const override { return root_ / "exports"; }
  void Fill() override {
    const std::size_t room = test::FreeBytes(root_);
    ASSERT_GT(room, kLeft);
    test::WriteFileBytes((root_ / "other").string(), std::string(room - kLeft, 'x'));
  }
  void Free() override { fs::remove(root_ / "other"); }
  std::optional<std::size_t> Room() const override { return test::FreeBytes(root_); }

 private:
  static constexpr std::size_t kLeft = 16 * 1024;
  fs::path root_;
  test::TmpfsMount mount_;
};

// A file-size limit on this process, so that writing past 16 KiB fails
// ("file too large", the signal it raises ignored); runs wherever the tests
// do.
class FileSizeLimit : public FullDisk {
 public:
  explicit FileSizeLimit(const fs::path& dir) : folder_(dir / "exports") { fs::create_directory(folder_); }
  ~FileSizeLimit() override { Free(); }
  std::string failure() const override { return ""; }
  fs::path folder() const override { return folder_; }
  void Fill() override {
    if (saved_) return;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    saved_ = limit;
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  void Free() override {
    if (!saved_) return;
    setrlimit(RLIMIT_FSIZE, &*saved_);
    std::signal(SIGXFSZ, previousHandler_);
    saved_.reset();
  }

 private:
  fs::path folder_;
  std::optional<rlimit> saved_;
  void (*previousHandler_)(int) = SIG_DFL;
};

struct DiskCase {
  const char* label;
  std::unique_ptr<FullDisk> (*make)(const fs::path& dir);
  // What a database write that the disk cannot take fails with.
  const char* databaseError;
  friend void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.label; }
};

const DiskCase kDisks[] = {
    {"SmallTmpfs", [](const fs::path& dir) -> std::unique_ptr<FullDisk> { return std::make_unique<SmallTmpfs>(dir); },
     "SQLITE_FULL[13]: database or disk is full"},
    {"FileSizeLimit",
     [](const fs::path& dir) -> std::unique_ptr<FullDisk> { return std::make_unique<FileSizeLimit>(dir); },
     "SQLITE_IOERR[10]: disk I/O error"},
};

std::string DiskName(const testing::TestParamInfo<DiskCase>& param) { return param.param.label; }

class FullDiskExport : public test::ExportFixture, public testing::WithParamInterface<DiskCase> {
 protected:
  // About 150 KB of history, many times the room the full disk leaves.
  static void AddHistory(int rows) {
    userDb.execCommand(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(rows) +
                        ") INSERT INTO records(date_time, typedesc, totalnum, totalsec, score, speed, rate, "
                        "errnum) SELECT '2021-01-03 10:00:00', 'drill ' || i, i, 60, 110.25, 120.5, 98.5, i % 7 "
                        "FROM n")
                           .c_str());
  }
};

TEST_P(FullDiskExport, FailsKeepsTheEarlierExportAndWorksOnceThereIsRoom) {
  const std::unique_ptr<FullDisk> disk = GetParam().make(dir_.path());
  if (!disk->failure().empty()) GTEST_SKIP() << "no such disk here: " << disk->failure();
  const fs::path target = disk->folder() / "history.csv";

  Insert("('2021-01-02 09:00:00', 'earlier', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  ASSERT_EQ(Export(ScriptPath(target)), Bool(true));
  const std::string earlier = ReadFileBytes(target.string());
  AddHistory(3000);

  disk->Fill();
  const std::optional<std::size_t> roomBefore = disk->Room();
  const test::ScriptValue result = Export(ScriptPath(target));
  const std::optional<std::size_t> roomAfter = disk->Room();
  const std::vector<std::string> left = test::FolderEntries(disk->folder());
  const std::string kept = ReadFileBytes(target.string());
  disk->Free();

  EXPECT_EQ(result, Bool(false)) << "a file the disk could not take was reported written";
  EXPECT_EQ(out_, "");
  EXPECT_EQ(kept, earlier) << "the earlier export was harmed";
  EXPECT_EQ(left, std::vector<std::string>{"history.csv"}) << "a temporary file was left";
  EXPECT_EQ(roomAfter, roomBefore) << "the temporary file's space was not given back (still open?)";

  EXPECT_EQ(Export(ScriptPath(target)), Bool(true));
  const std::string full = ReadFileBytes(target.string());
  EXPECT_EQ(Lines(full), 3002u);
  EXPECT_EQ(full.substr(0, earlier.size()), earlier);
  const std::string last = "2021-01-03 10:00:00,drill 3000,3000,60,110.25,120.50,98.50,4\r\n";
  EXPECT_EQ(full.substr(full.size() - std::min(full.size(), last.size())), last);
  EXPECT_EQ(test::FolderEntries(disk->folder()), std::vector<std::string>{"history.csv"});
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskExport, testing::ValuesIn(kDisks), DiskName);

// A result file or a class's table written through jsWriteTextFile: the
// same replace as the export's, so the same outcome.
using FullDiskTextFile = FullDiskExport;

TEST_P(FullDiskTextFile, FailsKeepsTheEarlierFileAndWorksOnceThereIsRoom) {
  const std::unique_ptr<FullDisk> disk = GetParam().make(dir_.path());
  if (!disk->failure().empty()) GTEST_SKIP() << "no such disk here: " << disk->failure();
  const fs::path target = disk->folder() / "2027A-7.vxresult";
  ASSERT_EQ(CallCaptured("jsWriteTextFile", {ScriptPath(target), u"{\"earlier\":1}"}), Bool(true));
  // Many times the room the full disk leaves.
  const std::u16string large = u"{\"items\":\"" + std::u16string(200 * 1024, u'7') + u"\"}";

  disk->Fill();
  const test::ScriptValue result = CallCaptured("jsWriteTextFile", {ScriptPath(target), large});
  const std::vector<std::string> left = test::FolderEntries(disk->folder());
  const std::string kept = ReadFileBytes(target.string());
  disk->Free();

  EXPECT_EQ(result, Bool(false)) << "a file the disk could not take was reported written";
  EXPECT_EQ(kept, "{\"earlier\":1}");
  EXPECT_EQ(left, std::vector<std::string>{"2027A-7.vxresult"}) << "a temporary file was left";

  EXPECT_EQ(CallCaptured("jsWriteTextFile", {ScriptPath(target), large}), Bool(true));
  EXPECT_EQ(ReadFileBytes(target.string()).size(), large.size());
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTextFile, testing::ValuesIn(kDisks), DiskName);

// The program folder itself on the full disk: a practice run too large for
// the room left is refused with the database's error, the history stays as
// it was (the half-written change rolled back), reads go on, and once there
// is room the same insert goes through. The file's contents are compared as
// another program reads them: every page written, the rolled-back ones too,
// is encrypted afresh, so its bytes change with the same contents.
class FullDiskDatabase : public test::ScriptFunctionTest, public testing::WithParamInterface<DiskCase> {
 protected:
  // Schema and rows as Debian's sqlcipher shell dumps them, and its check.
  static std::string Contents(const std::string& path) {
    bool ok = false;
    const std::string dump = test::SqlcipherShell(path, dbPassphrase, ".dump\nPRAGMA integrity_check;\n", &ok);
    EXPECT_TRUE(ok) << dump;
    EXPECT_NE(dump.find("\nok\n"), std::string::npos) << dump;
    return dump;
  }
};

TEST_P(FullDiskDatabase, RefusesTheWriteAndKeepsTheHistory) {
  const std::unique_ptr<FullDisk> disk = GetParam().make(dir_.path());
  if (!disk->failure().empty()) GTEST_SKIP() << "no such disk here: " << disk->failure();
  userDb.execCommand("insert into records(typedesc) values('first'), ('second')");
  userDb.close();
  const fs::path moved = disk->folder() / dbFileName;
  fs::copy_file(dbPath(), moved);
  fs::remove(dbPath());
  test::ScopedCurrentDir onTheDisk(disk->folder());
  ASSERT_TRUE(OpenUserDatabaseAs("tester")) << lastDbError;

  // Four times the room the full disk leaves.
  const std::u16string row = u"{\"typedesc\":\"" + std::u16string(64 * 1024, u'x') + u"\"}";
  const std::u16string rows = u"[{\"id\":1,\"typedesc\":\"first\"},{\"id\":2,\"typedesc\":\"second\"}]";
  const std::string before = Contents(moved.string());
  disk->Fill();
  lastDbError.clear();
  std::string out;
  const test::ScriptValue inserted = CallCaptured("jsTableInsert", {u"records", row}, &out);
  const std::string error = lastDbError;
  const test::ScriptValue read = CallCaptured("jsTableQuery", {u"records", u"id,typedesc", u"", u"id"});
  const std::vector<std::string> left = test::FolderEntries(disk->folder());
  disk->Free();
  const std::string after = Contents(moved.string());

  EXPECT_EQ(inserted, Bool(false));
  EXPECT_EQ(error, std::string("insert database error:") + GetParam().databaseError);
  EXPECT_EQ(out.substr(out.size() - std::min(out.size(), error.size() + 7)), "ERROR:" + error + "\n");
  EXPECT_EQ(read, test::Str(rows)) << "the history was harmed or cannot be read";
  EXPECT_EQ(after, before) << "the refused write changed the database";
  EXPECT_EQ(left, std::vector<std::string>{dbFileName}) << "a journal was left";

  EXPECT_EQ(CallCaptured("jsTableInsert", {u"records", row}), Bool(true)) << lastDbError;
  EXPECT_EQ(CallCaptured("jsTableCount", {u"records"}), test::Int(3));
  userDb.close();
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskDatabase, testing::ValuesIn(kDisks), DiskName);

// A path the user picked may name a device: it is written, as opening it
// for writing does, and stays the device it was. /dev/full takes no byte.
struct DeviceCase {
  const char* label;
  unsigned minor;  // of the memory devices (major 1)
  bool written;
  friend void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.label; }
};

class DeviceTarget : public test::ExportFixture, public testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceTarget, IsWrittenInPlaceAndStaysADevice) {
  const fs::path node = dir_.path() / "picked.csv";
  const dev_t device = makedev(1, GetParam().minor);
  if (mknod(node.c_str(), S_IFCHR | 0666, device) != 0) {
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  }
  Insert("('2021-01-02 09:00:00', 'row', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  EXPECT_EQ(Export(ScriptPath(node)), Bool(GetParam().written));
  struct stat info {};
  ASSERT_EQ(lstat(node.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced by a plain file";
  EXPECT_EQ(info.st_rdev, device);
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{"picked.csv"}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceTarget,
                         testing::Values(DeviceCase{"Full", 7, false}, DeviceCase{"Null", 3, true}),
                         [](const testing::TestParamInfo<DeviceCase>& param) { return param.param.label; });

}  // namespace
}  // namespace vorlix
