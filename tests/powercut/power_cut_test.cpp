// Power cuts at many points of recorded runs: a file put in another's place,
// the user database under a page writing as fast as it can (from the first
// start on), and the export. Each cut's states must hold what was
// acknowledged before the last sync that preceded it, and nothing damaged.
#include "tests/powercut/power_cut.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <json/writer.h>

#include "db/sqlite3_internal.h"  // SQLCipher's header with sqlite3_key
#include "db/user_database.h"
#include "tests/support/program_harness.h"
#include "tests/powercut/cipher_pages.h"
#include "tests/support/program_process.h"
#include "tests/support/sqlcipher_shell.h"
#include "tests/support/temp_dir.h"

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;
using powercut::CutState;
using powercut::Figures;
using powercut::Files;

std::string Folder(const TempDir& dir) { return fs::canonical(dir.file("")).string(); }

std::string Shell(const std::map<std::string, std::string>& environment) {
  std::string words;
  for (const auto& [name, value] : environment) words += name + "=" + Quoted(value) + " ";
  return words;
}

// ---- A file put in place of another -------------------------------------

struct ReplaceCase {
  const char* name;
  const char* way;
  bool targetExists;
  bool damageExpected;
};

class Replacing : public ::testing::TestWithParam<ReplaceCase> {};

// The old file exactly, or the whole new one (none before: no file), at
// every cut; and the new one for good once the fixture has finished.
TEST_P(Replacing, TargetIsTheOldFileOrTheWholeNewOne) {
  const ReplaceCase& c = GetParam();
  TempDir dir;
  const std::string folder = Folder(dir), target = folder + "/target.csv";
  const std::string before(3000, 'o'), after = std::string(5000, 'n') + "end";
  if (c.targetExists) WriteFileBytes(target, before);
  WriteFileBytes(dir.file("source"), after);
  const std::string trace = dir.file("trace");
  int status = -1;
  RunCommand(Shell(powercut::RecorderEnvironment(trace, {folder})) + Quoted(VORLIX_REPLACE_FIXTURE) + " " +
                 Quoted(target) + " " + Quoted(dir.file("source")) + " " + c.way,
             &status);
  ASSERT_EQ(status, 0);
  const auto records = powercut::ReadTrace(trace);
  Figures figures{std::string("replace, ") + c.name};
  std::size_t damaged = 0;
  powercut::WalkCuts(
      records, powercut::CutPoints(records, records.size(), 0), 8, 19, [&](const powercut::Cut& cut) {
        ++figures.cuts;
        for (const CutState& state : cut.states) {
          ++figures.states;
          const auto found = state.files.find(target);
          const bool old = c.targetExists ? found != state.files.end() && found->second == before
                                          : found == state.files.end();
          const bool whole = found != state.files.end() && found->second == after;
          const bool finished = cut.at == records.size() && state.kind == "synced only";
          if (!(finished ? whole : old || whole)) {
            ++damaged;
            if (!c.damageExpected) {
              ADD_FAILURE() << "cut after " << cut.at << " of " << records.size() << " records, "
                            << state.kind << ": target holds "
                            << (found == state.files.end() ? std::string("no file")
                                                           : std::to_string(found->second.size()) + " bytes");
            }
          }
        }
      });
  figures.damaged = damaged;
  figures.Report();
  if (c.damageExpected) {
    EXPECT_GT(damaged, 0u) << "the simulation should find the unsynced rename";
  } else {
    EXPECT_EQ(damaged, 0u);
  }
}

const ReplaceCase kReplaceCases[] = {
    {"UnsyncedRenameOverAFile", "unsynced", true, true},
    {"UnsyncedRenameOverNone", "unsynced", false, true},
    {"ExportsReplacementOverAFile", "replacement", true, false},
    {"ExportsReplacementOverNone", "replacement", false, false},
};
INSTANTIATE_TEST_SUITE_P(Table, Replacing, ::testing::ValuesIn(kReplaceCases),
                         [](const ::testing::TestParamInfo<ReplaceCase>& param) {
                           return std::string(param.param.name);
                         });

// ---- The page check standing in for cipher_integrity_check ----------------

TEST(CipherPages, HoldForAWholeFileAndFindAChangedByte) {
  TempDir dir;
  const std::string db = dir.file("userdata.db");
  bool ok = false;
  SqlcipherShell(db, dbPassphrase, "CREATE TABLE t(a); INSERT INTO t VALUES (randomblob(3000));", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(powercut::CipherPagesFault(db, dbPassphrase), "");
  EXPECT_NE(powercut::CipherPagesFault(db, dbPassphrase + "x"), "");
  // The derived key opens the file as the passphrase does.
  EXPECT_EQ(SqlcipherShell(db, powercut::RawKeyFor(db, dbPassphrase), "SELECT length(a) FROM t;", &ok),
            "3000\n");
  EXPECT_TRUE(ok);
  std::string bytes = ReadFileBytes(db);
  ASSERT_GE(bytes.size(), 3u * 1024);
  bytes[1024 + 100] = static_cast<char>(bytes[1024 + 100] ^ 1);
  WriteFileBytes(db, bytes);
  EXPECT_EQ(powercut::CipherPagesFault(db, dbPassphrase), "page 2 fails its HMAC");
}

// ---- The user database ----------------------------------------------------

// One change the page asks for: row `row` ("r<row>" in errstr) made with
// version 0, set to `version`, or deleted (version -1).
struct Change {
  int row;
  int version;
};

struct Workload {
  Json::Value steps{Json::arrayValue};
  std::vector<Change> changes;  // one per call step, in order
};

// Inserts, updates and deletes, one after the other with nothing between.
Workload MakeWorkload(std::size_t calls, std::uint32_t seed) {
  Workload work;
  std::mt19937 random(seed);
  std::vector<int> live;
  std::map<int, int> versions;
  int rows = 0;
  for (std::size_t i = 0; i < calls; ++i) {
    const auto pick = random() % 100;
    if (live.empty() || pick < 55) {
      const int row = rows++;
      live.push_back(row);
      versions[row] = 0;
      work.steps.append(
          Call("jsTableInsert", {"records", "{\"errstr\":\"r" + std::to_string(row) +
                                                "\",\"totalnum\":0,\"typedesc\":\"powercut\"}"}));
      work.changes.push_back({row, 0});
      continue;
    }
    const std::size_t at = random() % live.size();
    const int row = live[at];
    const std::string where = "errstr='r" + std::to_string(row) + "'";
    if (pick < 85) {
      const int version = ++versions[row];
      work.steps.append(
          Call("jsTableUpdate", {"records", "{\"totalnum\":" + std::to_string(version) + "}", where}));
      work.changes.push_back({row, version});
    } else {
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
      work.steps.append(Call("jsTableDelete", {"records", where}));
      work.changes.push_back({row, -1});
    }
  }
  return work;
}

// Runs saved whole (row `r<row>`, its child rows counted in bknum: key rows
// and questions in turn), and now and then one deleted with its rows.
std::string JsonText(const Json::Value& value) {
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  return Json::writeString(compact, value);
}

// One run's save: its record (row `r<row>`, `children` in bknum) and its
// key rows, or its questions, taking its id.
Json::Value RunSave(int row, int children, bool questions) {
  Json::Value steps(Json::arrayValue);
  Json::Value record;
  record["insert"] = "records";
  record["row"]["errstr"] = "r" + std::to_string(row);
  record["row"]["totalnum"] = 0;
  record["row"]["bknum"] = children;
  record["row"]["typedesc"] = "powercut";
  steps.append(record);
  for (int c = 0; c < children; ++c) {
    Json::Value child;
    child["insert"] = questions ? "questions" : "keystats";
    child["parent"] = "record_id";
    if (questions) {
      child["row"]["num"] = c + 1;
      child["row"]["answer"] = "12.50";
    } else {
      child["row"]["keyname"] = "#" + std::to_string(c + 1);
      child["row"]["count"] = c;
    }
    steps.append(child);
  }
  return steps;
}

Workload MakeRunWorkload(std::size_t runs, std::uint32_t seed) {
  Workload work;
  std::mt19937 random(seed);
  std::vector<int> live;
  int saved = 0;
  for (std::size_t i = 0; i < runs; ++i) {
    if (!live.empty() && random() % 100 < 20) {
      const std::size_t at = random() % live.size();
      const int row = live[at];
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
      Json::Value steps(Json::arrayValue);
      for (const char* table : {"records", "keystats", "questions"}) {
        Json::Value step;
        step["delete"] = table;
        step["match"][std::string(table) == "records" ? "id" : "record_id"] = row + 1;  // ids follow the saves
        steps.append(step);
      }
      work.steps.append(Call("jsTableBatch", {JsonText(steps)}));
      work.changes.push_back({row, -1});
      continue;
    }
    const int row = saved++;
    const Json::Value steps = RunSave(row, 1 + static_cast<int>(random() % 22), row % 3 == 2);
    live.push_back(row);
    work.steps.append(Call("jsTableBatch", {JsonText(steps)}));
    work.changes.push_back({row, 0});
  }
  return work;
}

// What a database state holds, read with the host's key.
struct DatabaseSeen {
  std::string fault;            // empty: opens, both checks pass, the schema is whole
  std::map<int, int> versions;  // row -> totalnum
  std::size_t half = 0;         // runs whose child rows are not all there, and child rows with no run
};

std::vector<std::string> Rows(sqlite3* db, const char* sql, std::string& fault) {
  std::vector<std::string> rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    fault = std::string(sql) + ": " + sqlite3_errmsg(db);
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
    }
    rows.push_back(row);
  }
  if (rc != SQLITE_DONE) fault = std::string(sql) + ": " + sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return rows;
}

DatabaseSeen ReadDatabase(const Files& files, const std::string& dbPath, const std::string& scratch) {
  DatabaseSeen seen;
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const auto db = files.find(dbPath);
  if (db == files.end()) return seen;  // before the first start made it
  WriteFileBytes(scratch + "/userdata.db", db->second);
  const auto journal = files.find(dbPath + "-journal");
  if (journal != files.end()) WriteFileBytes(scratch + "/userdata.db-journal", journal->second);
  const std::string key = powercut::RawKeyFor(scratch + "/userdata.db", dbPassphrase);
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2((scratch + "/userdata.db").c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) !=
          SQLITE_OK ||
      sqlite3_key(handle, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
    seen.fault = "does not open";
  }
  std::string fault;
  if (seen.fault.empty()) {
    const auto check = Rows(handle, "PRAGMA integrity_check", fault);
    if (fault.empty() && (check.size() != 1 || check[0] != "ok")) fault = "integrity_check: " + check.at(0);
  }
  if (fault.empty()) {
    // This SQLCipher does not know the pragma and gives no rows; the same
    // check of every page's HMAC is made below, once the file is closed.
    for (const std::string& row : Rows(handle, "PRAGMA cipher_integrity_check", fault)) {
      if (row != "ok") fault = "cipher_integrity_check: " + row;
    }
  }
  if (fault.empty()) {
    const auto tables =
        Rows(handle, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", fault);
    const std::set<std::string> names(tables.begin(), tables.end());
    // The next start makes a missing table, but never the first row of
    // configs when its table is there.
    if (names.count("configs")) {
      const auto configs = Rows(handle, "SELECT count(*) FROM configs", fault);
      if (fault.empty() && configs.at(0) != "1") fault = "configs holds " + configs.at(0) + " rows";
    }
    if (fault.empty() && names.count("records")) {
      for (const std::string& row :
           Rows(handle, "SELECT substr(errstr,2)||'|'||totalnum FROM records WHERE typedesc='powercut'",
                fault)) {
        const std::size_t bar = row.find('|');
        seen.versions[std::stoi(row.substr(0, bar))] = std::stoi(row.substr(bar + 1));
      }
    }
    if (fault.empty() && names.count("records") && names.count("keystats") && names.count("questions")) {
      const auto half = Rows(handle,
                             "SELECT (SELECT count(*) FROM records r WHERE typedesc='powercut' AND bknum>0 AND "
                             "bknum<>(SELECT count(*) FROM keystats WHERE record_id=r.id)+"
                             "(SELECT count(*) FROM questions WHERE record_id=r.id))+"
                             "(SELECT count(*) FROM keystats WHERE record_id NOT IN (SELECT id FROM records))+"
                             "(SELECT count(*) FROM questions WHERE record_id NOT IN (SELECT id FROM records))",
                             fault);
      if (fault.empty()) seen.half = std::stoul(half.at(0));
    }
  }
  if (seen.fault.empty()) seen.fault = fault;
  sqlite3_close(handle);
  if (seen.fault.empty()) seen.fault = powercut::CipherPagesFault(scratch + "/userdata.db", dbPassphrase);
  return seen;
}

// The rows a state must hold: each row's last change acknowledged before
// the cut's last sync, or any change made after that one.
std::size_t RowsLost(const Workload& work, const std::vector<bool>& acknowledged, std::size_t acked,
                     const DatabaseSeen& seen, std::string& first) {
  std::map<int, std::vector<std::size_t>> byRow;
  for (std::size_t i = 0; i < work.changes.size(); ++i) byRow[work.changes[i].row].push_back(i);
  std::size_t lost = 0;
  for (const auto& [row, changes] : byRow) {
    std::size_t from = 0;  // the first change that may be what is seen
    bool floor = false;
    for (std::size_t j = 0; j < changes.size(); ++j) {
      if (changes[j] < acked && acknowledged[changes[j]]) {
        from = j;
        floor = true;
      }
    }
    const auto found = seen.versions.find(row);
    const int is = found == seen.versions.end() ? -1 : found->second;
    bool allowed = !floor && is == -1;
    for (std::size_t j = from; j < changes.size() && !allowed; ++j)
      allowed = work.changes[changes[j]].version == is;
    if (!allowed && lost++ == 0) {
      first = "row " + std::to_string(row) + " reads " + std::to_string(is) + ", acknowledged " +
              (floor ? std::to_string(work.changes[changes[from]].version) : std::string("nothing"));
    }
  }
  return lost;
}

std::string Key(const Files& files, const std::string& dbPath) {
  std::string key;
  for (const char* suffix : {"", "-journal"}) {
    const auto found = files.find(dbPath + suffix);
    key +=
        found == files.end() ? std::string("-") : std::to_string(found->second.size()) + ":" + found->second;
    key += '\0';
  }
  return key;
}

// The workload through the program with the recorder, then every cut's
// states: none damaged, none without an acknowledged change, none with
// part of a run.
void ExpectEveryCutHolds(const Workload& work, const char* area, std::size_t cuts) {
  ProgramFolder folder;
  const std::string programFolder = fs::canonical(folder.path("")).string();
  const std::string trace = folder.path("trace"), dbPath = programFolder + "/userdata.db";
  for (const auto& [name, value] :
       powercut::RecorderEnvironment(trace, {programFolder}, folder.LogPath("run"))) {
    folder.SetEnvironment(name, value);
  }
  const ProgramRun run = folder.Wait(folder.Start(work.steps, Json::Value(), "run"), "run", 300);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto records = powercut::ReadTrace(trace);
  const auto calls = powercut::LoggedCalls(records);
  ASSERT_EQ(calls.size(), work.changes.size());
  // Each call's result by its step; the first start ends at the first mark.
  std::vector<bool> acknowledged;
  std::vector<std::size_t> loggedAt;
  Figures figures{area};
  for (const auto& call : calls) {
    // true, or a batch's answer: the run's id, 0 for a deletion (-1 refused).
    const Json::Value& value = call.result["value"];
    const bool ok = value.isBool() ? value.asBool() : value.isInt() && value.asInt() >= 0;
    acknowledged.push_back(ok);
    loggedAt.push_back(call.record);
    figures.acknowledged += ok ? 1 : 0;
  }
  EXPECT_EQ(figures.acknowledged, calls.size()) << "every change should answer true";
  std::size_t firstStart = 0;
  while (firstStart < records.size() && records[firstStart].op != powercut::Op::Mark) ++firstStart;

  // The states, each distinct one read once, on threads of their own.
  struct Visit {
    std::size_t acked;
    std::size_t state;
    std::string where;  // the cut and the kind of state, for the failure
  };
  std::vector<Visit> visits;
  std::map<std::string, std::size_t> distinct;
  std::vector<Files> unique;
  powercut::WalkCuts(
      records, powercut::CutPoints(records, firstStart, cuts), 6, 19, [&](const powercut::Cut& cut) {
        ++figures.cuts;
        std::size_t acked = 0;
        while (acked < loggedAt.size() && loggedAt[acked] < cut.syncedBefore) ++acked;
        for (const CutState& state : cut.states) {
          ++figures.states;
          const auto [at, added] = distinct.emplace(Key(state.files, dbPath), unique.size());
          if (added) {
            Files kept;
            for (const char* suffix : {"", "-journal"}) {
              const auto found = state.files.find(dbPath + suffix);
              if (found != state.files.end()) kept.insert(*found);
            }
            unique.push_back(std::move(kept));
          }
          visits.push_back(
              {acked, at->second, "cut after " + std::to_string(cut.at) + " records, " + state.kind});
        }
      });
  std::vector<DatabaseSeen> seen(unique.size());
  {
    TempDir scratch;
    std::mutex taking;
    std::size_t next = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
      workers.emplace_back([&, w] {
        for (;;) {
          std::size_t i;
          {
            std::lock_guard<std::mutex> hold(taking);
            if (next == unique.size()) return;
            i = next++;
          }
          seen[i] = ReadDatabase(unique[i], dbPath, scratch.file("w" + std::to_string(w)));
        }
      });
    }
    for (auto& worker : workers) worker.join();
  }
  for (const Visit& visit : visits) {
    const DatabaseSeen& state = seen[visit.state];
    if (!state.fault.empty()) {
      ++figures.damaged;
      ADD_FAILURE() << "damaged: " << state.fault << ", " << visit.where;
      continue;
    }
    figures.half += state.half;
    EXPECT_EQ(state.half, 0u) << "a run with part of its rows, " << visit.where;
    std::string first;
    const std::size_t lost = RowsLost(work, acknowledged, visit.acked, state, first);
    figures.lost += lost;
    EXPECT_EQ(lost, 0u) << first << "; " << visit.where << ", " << visit.acked
                        << " calls acknowledged before its last sync";
  }
  figures.Report();
  std::printf("  (%zu records, %zu of them in the first start, %zu distinct states)\n", records.size(),
              firstStart, unique.size());
  EXPECT_GE(figures.cuts, std::min<std::size_t>(cuts, 200));
}

TEST(PowerCut, DatabaseHoldsEveryAcknowledgedRowAtEveryCut) {
  const std::size_t cuts = powercut::CutsWanted(240);
  ExpectEveryCutHolds(MakeWorkload(std::max<std::size_t>(600, cuts / 2), 19), "database", cuts);
}

// Cuts through runs saved with their key rows or questions in one batch,
// and through deletions of a run across its tables.
TEST(PowerCut, RunsAreWholeOrAbsentAtEveryCut) {
  const std::size_t cuts = powercut::CutsWanted(240);
  ExpectEveryCutHolds(MakeRunWorkload(std::max<std::size_t>(120, cuts / 4), 23), "runs", cuts);
}

// ---- The export, through the program ---------------------------------------

// Two exports, the first where no file is and the second over it, with rows
// added between: at every cut the target is no file or one whole export,
// and once an export has answered true and a sync has followed, that one or
// a later one.
TEST(PowerCut, ExportIsAWholeExportAtEveryCut) {
  ProgramFolder folder;
  TempDir exports;
  const std::string exportFolder = Folder(exports), target = exportFolder + "/history.csv";
  Json::Value steps(Json::arrayValue);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 150; ++i) {
      steps.append(Call("jsTableInsert", {"records", "{\"errstr\":\"e" + std::to_string(round * 1000 + i) +
                                                         "\",\"totalnum\":" + std::to_string(i) +
                                                         ",\"typedesc\":\"export\"}"}));
    }
    steps.append(Call("exportCsv", {target}));
  }
  const std::string trace = folder.path("trace");
  for (const auto& [name, value] :
       powercut::RecorderEnvironment(trace, {exportFolder}, folder.LogPath("run"))) {
    folder.SetEnvironment(name, value);
  }
  const ProgramRun run = folder.Wait(folder.Start(steps, Json::Value(), "run"), "run", 120);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.Result("exportCsv", 0)["value"], true);
  ASSERT_EQ(run.Result("exportCsv", 1)["value"], true);
  const auto records = powercut::ReadTrace(trace);

  // The whole exports, as each rename put them in place, and where each
  // answered.
  std::vector<std::string> versions;
  {
    powercut::DiskModel model;
    for (const auto& record : records) {
      model.Apply(record);
      if (record.op == powercut::Op::Rename && record.data == target)
        versions.push_back(model.Current()[target]);
    }
  }
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_GT(versions[1].size(), versions[0].size());
  std::vector<std::size_t> answeredAt;
  for (const auto& call : powercut::LoggedCalls(records)) {
    if (call.name == "exportCsv") answeredAt.push_back(call.record);
  }
  ASSERT_EQ(answeredAt.size(), 2u);

  Figures figures{"export"};
  figures.acknowledged = 2;
  powercut::WalkCuts(
      records, powercut::CutPoints(records, records.size(), 0), 8, 19, [&](const powercut::Cut& cut) {
        ++figures.cuts;
        std::size_t floor = 0;  // exports acknowledged before the cut's last sync
        while (floor < answeredAt.size() && answeredAt[floor] < cut.syncedBefore) ++floor;
        for (const CutState& state : cut.states) {
          ++figures.states;
          const auto found = state.files.find(target);
          int is = -1;  // no file
          for (std::size_t v = 0; v < versions.size() && found != state.files.end(); ++v) {
            if (found->second == versions[v]) is = static_cast<int>(v);
          }
          if (found != state.files.end() && is < 0) {
            ++figures.damaged;
            ADD_FAILURE() << "cut after " << cut.at << " records, " << state.kind << ": the target holds "
                          << found->second.size() << " bytes, no whole export";
          } else if (is + 1 < static_cast<int>(floor)) {
            ++figures.lost;
            ADD_FAILURE() << "cut after " << cut.at << " records, " << state.kind << ": export " << floor
                          << " was acknowledged, the target holds "
                          << (is < 0 ? "no file" : "export " + std::to_string(is + 1));
          }
        }
      });
  figures.Report();
}

// ---- Kills -----------------------------------------------------------------

// Starts the steps, kills the program after `wait` ms and reads the file it
// left; the calls it answered before, by `ok`, marked in `acknowledged`
// from `first` on.
DatabaseSeen KilledRun(ProgramFolder& folder, const Json::Value& steps, const std::string& tag, int wait,
                       const std::function<bool(const Json::Value&)>& ok, std::vector<bool>& acknowledged,
                       std::size_t first, Figures& figures) {
  const int pid = folder.Start(steps, Json::Value(), tag);
  std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  kill(pid, SIGKILL);
  const ProgramRun run = folder.Wait(pid, tag, 60);
  std::size_t answered = 0;
  for (const Json::Value& event : run.Events("call")) {
    if (ok(event["result"]["value"])) acknowledged[first + answered] = true;
    ++answered;
  }
  figures.acknowledged += answered;
  ++figures.cuts;
  ++figures.states;
  Files files;
  for (const char* suffix : {"", "-journal"}) {
    if (fs::exists(folder.dbPath() + suffix)) files[folder.dbPath() + suffix] = ReadFileBytes(folder.dbPath() + suffix);
  }
  TempDir scratch;
  return ReadDatabase(files, folder.dbPath(), scratch.file("db"));
}

// A kill keeps the kernel's page cache: whatever a commit wrote is there.
// The program is killed at random points of a run that inserts as fast as
// it can, the first kill inside the first start; every insert the probe
// logged as true before the kill must be in the file, and the file whole.
TEST(Kills, ProbeEngineKilledAtRandomPointsKeepsEveryAcknowledgedRow) {
  const int kills = static_cast<int>(std::max<std::size_t>(8, powercut::CutsWanted(0) / 250));
  ProgramFolder folder;
  std::mt19937 random(19);
  Workload all;
  std::vector<bool> acknowledged;  // over all runs: a row once answered true stays
  Figures figures{"kills, probe engine"};
  for (int k = 0; k < kills; ++k) {
    Json::Value steps(Json::arrayValue);
    const std::size_t first = all.changes.size();
    for (int i = 0; i < 4000; ++i) {
      const int row = static_cast<int>(all.changes.size());
      steps.append(Call("jsTableInsert", {"records", "{\"errstr\":\"r" + std::to_string(row) +
                                                         "\",\"totalnum\":0,\"typedesc\":\"powercut\"}"}));
      all.changes.push_back({row, 0});
    }
    // The first kill lands inside the first start.
    const int wait = k == 0 ? 30 + static_cast<int>(random() % 50) : 300 + static_cast<int>(random() % 1500);
    acknowledged.resize(all.changes.size(), false);
    const DatabaseSeen seen =
        KilledRun(folder, steps, "kill" + std::to_string(k), wait, [](const Json::Value& v) { return v.asBool(); },
                  acknowledged, first, figures);
    if (!seen.fault.empty()) {
      ++figures.damaged;
      ADD_FAILURE() << "kill " << k << ": " << seen.fault;
      continue;
    }
    // Unanswered inserts may or may not be there; a later run never
    // repeats them, so each is taken as it is found.
    std::string lost;
    std::size_t count = 0;
    for (std::size_t i = 0; i < all.changes.size(); ++i) {
      const bool there = seen.versions.count(static_cast<int>(i)) != 0;
      if (acknowledged[i] && !there && count++ == 0) lost = "row " + std::to_string(i);
    }
    figures.lost += count;
    EXPECT_EQ(count, 0u) << "kill " << k << " after " << wait << " ms lost " << lost;
  }
  figures.Report();
}

// Killed while runs are saved with their rows (a batch each, key rows or
// questions in turn): after each kill every run is whole or not there, and
// every run answered with its id is there.
TEST(Kills, ProbeEngineKilledDuringRunSavesLeavesEveryRunWholeOrAbsent) {
  const int kills = static_cast<int>(std::max<std::size_t>(6, powercut::CutsWanted(0) / 250));
  ProgramFolder folder;
  std::mt19937 random(29);
  Figures figures{"kills during run saves, probe engine"};
  std::vector<bool> acknowledged;
  int saved = 0;
  for (int k = 0; k < kills; ++k) {
    Json::Value steps(Json::arrayValue);
    const int first = saved;
    for (int i = 0; i < 600; ++i, ++saved) {
      const Json::Value batch = RunSave(saved, 1 + static_cast<int>(random() % 22), saved % 3 == 2);
      steps.append(Call("jsTableBatch", {JsonText(batch)}));
    }
    const int wait = k == 0 ? 30 + static_cast<int>(random() % 50) : 300 + static_cast<int>(random() % 1500);
    acknowledged.resize(static_cast<std::size_t>(saved), false);
    const DatabaseSeen seen =
        KilledRun(folder, steps, "runkill" + std::to_string(k), wait,
                  [](const Json::Value& v) { return v.isInt() && v.asInt() > 0; }, acknowledged,
                  static_cast<std::size_t>(first), figures);
    if (!seen.fault.empty()) {
      ++figures.damaged;
      ADD_FAILURE() << "kill " << k << ": " << seen.fault;
      continue;
    }
    figures.half += seen.half;
    EXPECT_EQ(seen.half, 0u) << "kill " << k << " after " << wait << " ms";
    std::size_t lost = 0;
    for (std::size_t i = 0; i < acknowledged.size(); ++i) {
      if (acknowledged[i] && !seen.versions.count(static_cast<int>(i))) ++lost;
    }
    figures.lost += lost;
    EXPECT_EQ(lost, 0u) << "kill " << k << " after " << wait << " ms";
  }
  figures.Report();
}

}  // namespace
}  // namespace vorlix::test
