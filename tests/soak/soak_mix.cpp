#include "tests/soak/soak_mix.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <utility>

#include "tests/support/program_harness.h"

namespace vorlix::test {
namespace {

using Check = std::function<std::string(const Json::Value& event)>;

constexpr std::size_t kKeptRows = 40;     // the history the page keeps
constexpr int kRoundsPerExport = 100;

const char kDrill[] = "数字练习";
const char kVoucher[] = "票据金额";

// One practice run as the model keeps it.
struct Row {
  int id = 0;
  int category = 0;
  std::string typedesc;
  int totalsec = 0;
  double speed = 0;  // halves and quarters: exact in single precision
  double rate = 0;
  std::string errstr;
  int piaonum = 0;
};

struct Settings {
  int diyLen = 12;
  std::string definenums;
  std::string piaoname = "中国人民银行";
  int backgroud = 0;
};

std::string Shown(const Json::Value& value) {
  std::string text = CompactJson(value);
  return text.size() > 300 ? text.substr(0, 300) + "..." : text;
}

// "" when the event is a call of `name` whose result has that type.
std::string CallFault(const Json::Value& event, const std::string& name, const char* type) {
  if (event["event"].asString() != "call" || event["name"].asString() != name) return "not a call of " + name;
  if (!event.isMember("result")) return "no result";
  if (event["result"]["type"].asString() != type) return std::string("the result is not a ") + type;
  return "";
}

Check Returns(const std::string& name, const Json::Value& value) {
  const char* type = value.isBool() ? "boolean" : value.isString() ? "string" : "number";
  return [name, value, type](const Json::Value& event) {
    std::string fault = CallFault(event, name, type);
    if (fault.empty() && event["result"]["value"] != value) fault = "expected " + Shown(value);
    return fault;
  };
}

// A string result holding JSON text, handed to `test` parsed.
Check ReturnsJson(const std::string& name, std::function<std::string(const Json::Value&)> test) {
  return [name, test](const Json::Value& event) {
    std::string fault = CallFault(event, name, "string");
    if (!fault.empty()) return fault;
    Json::Value parsed;
    if (!ParseJson(event["result"]["value"].asString(), parsed)) return std::string("the result is not JSON");
    return test(parsed);
  };
}

// Results that hold for a whole run (the machine's names, the build's flag).
Check SameEveryTime(const std::string& name, const char* type) {
  auto first = std::make_shared<Json::Value>();
  return [name, type, first](const Json::Value& event) {
    std::string fault = CallFault(event, name, type);
    if (!fault.empty()) return fault;
    if (first->isNull()) *first = event["result"];
    return *first == event["result"] ? std::string() : "differs from the first result " + Shown(*first);
  };
}

Check BothOf(Check first, Check second) {
  return [first, second](const Json::Value& event) {
    std::string fault = first(event);
    return fault.empty() ? second(event) : fault;
  };
}

Check Requested(const std::string& entry, bool handled) {
  const std::size_t length = handled ? ProgramFolder::DefaultFiles().at(entry).size() : 0;
  return [handled, length](const Json::Value& event) -> std::string {
    if (event["event"].asString() != "request") return "not a request";
    if (event["handled"].asBool() != handled) return handled ? "not served" : "served";
    if (handled && event["length"].asUInt64() != length) return "not the entry's bytes";
    return "";
  };
}

std::string RowFault(const Json::Value& got, const Row& want) {
  if (got["id"] != want.id || got["errstr"] != want.errstr || got["typedesc"] != want.typedesc ||
      got["totalsec"] != want.totalsec || got["category"] != want.category || got["piaonum"] != want.piaonum) {
    return "row " + std::to_string(want.id) + " reads back as " + Shown(got);
  }
  return "";
}

class Mix {
 public:
  Mix(std::size_t calls, std::string exportPath) : target_(calls), exportPath_(std::move(exportPath)) {}

  SoakScenario Make() {
    for (int round = 0; scenario_.calls < target_; ++round) Round(round);
    return std::move(scenario_);
  }

 private:
  void Round(int r) {
    // A practice run finished and stored.
    const Row row = NewRow(r);
    if (Call("jsTableInsert", {"records", RowText(row)}, Returns("jsTableInsert", true))) {
      table_.push_back(row);
      ++lastId_;
    }
    // The history: its count, one page of ten, the chart of the last thirty,
    // the count of one kind, the newest run.
    Call("jsTableCount", {"records", ""}, Returns("jsTableCount", static_cast<int>(table_.size())));
    Request("css/app.css", true);
    const std::size_t offset = 10 * static_cast<std::size_t>(r % 3);
    Call("jsTableQuery", {"records", "*", "", "id DESC LIMIT 10 OFFSET " + std::to_string(offset)},
         RowsAre(Newest(offset, 10)));
    Call("jsTableQuery", {"records", "speed, rate", "", "id DESC LIMIT 30"}, ChartIs(Newest(0, 30)));
    Call("jsTableCount", {"records", std::string("typedesc='") + kDrill + "'"},
         Returns("jsTableCount", CountOf(kDrill)));
    if (!table_.empty()) {
      Call("jsTableGetOne", {"records", "*", "id=(SELECT max(id) FROM records)"}, NewestIs(table_.back()));
    }
    // Settings saved and read back.
    const Settings settings = NewSettings(r);
    if (Call("jsTableUpdate", {"configs", SettingsText(settings), ""}, Returns("jsTableUpdate", true))) {
      settings_ = settings;
    }
    Call("getConfig", {}, SettingsAre(settings_));
    Request("js/app.js?v=" + std::to_string(r), true);
    Call("getNumErrCount", {}, DigitCountsAre(DigitCounts()));
    const std::string menu = std::to_string(r % 9);
    Call("jsSetJson", {"{\"sound\":true,\"speed\":72.5,\"menu\":" + menu + ",\"name\":\"练习\"}"},
         Returns("jsSetJson", "{\"menu\":" + menu + ",\"name\":\"练习\",\"sound\":true,\"speed\":72.5}"));
    Call("jsGetJson", {}, Returns("jsGetJson", "{\"age\":20,\"array1\":[123,2.56,\"张三\",\"ABC\"],\"name\":\"王五\"}"));
    Call("getVersion", {},
         Returns("getVersion",
                 "{\"caption\":\"沃利克斯数字键练习工具@岚石软件\",\"pubdate\":\"2021-01-03\",\"version\":\"3.1.0\"}"));
    Call("getSysInfo", {}, sysInfo_);
    Call("jsIsDebug", {}, Returns("jsIsDebug", false));
    Request(r % 2 ? "js/missing.js" : "img/logo.png", r % 2 == 0);
    // A call that fails, as a page's sometimes do: a row cut short, a
    // column that is not there.
    if (r % 2 == 0) {
      Call("jsTableInsert", {"records", "{\"totalsec\":"}, Returns("jsTableInsert", false));
    } else {
      Call("jsTableQuery", {"records", "nosuchcolumn", "", ""}, Returns("jsTableQuery", "[]"));
    }
    // The oldest runs go.
    const std::string where = "id<=(SELECT max(id) FROM records)-" + std::to_string(kKeptRows);
    if (Call("jsTableDelete", {"records", where}, Returns("jsTableDelete", true))) {
      while (!table_.empty() && table_.front().id <= lastId_ - static_cast<int>(kKeptRows)) table_.pop_front();
    }
    if (r % kRoundsPerExport == 0 && Call("exportCsv", {exportPath_}, Returns("exportCsv", true))) {
      ++scenario_.exports;
      scenario_.exportedRows = table_.size();
    }
  }

  // False, adding nothing, once the run has all its calls.
  bool Call(const std::string& name, const std::vector<Json::Value>& args, Check check) {
    if (scenario_.calls == target_) return false;
    Json::Value step;
    step["call"] = name;
    step["args"] = Json::Value(Json::arrayValue);
    for (const Json::Value& arg : args) step["args"].append(arg);
    scenario_.steps.append(step);
    scenario_.checks.push_back(std::move(check));
    ++scenario_.calls;
    return true;
  }

  void Request(const std::string& url, bool handled) {
    if (scenario_.calls == target_) return;
    Json::Value step;
    step["request"] = url;
    scenario_.steps.append(step);
    scenario_.checks.push_back(Requested(url.substr(0, url.find('?')), handled));
    ++scenario_.requests;
  }

  Row NewRow(int r) const {
    Row row;
    row.id = lastId_ + 1;
    const bool voucher = r % 2 == 1;
    row.category = voucher ? 2 : 1;
    row.typedesc = voucher ? kVoucher : kDrill;
    row.piaonum = voucher ? 1 + r % 9 : 0;
    row.totalsec = 20 + r % 100;
    row.speed = 60.5 + r % 40;
    row.rate = 90 + (r % 40) * 0.25;
    // The digits typed wrong; a clean run has none.
    row.errstr = r % 5 == 0 ? "" : std::to_string(1000 + (r * 7919) % 9000);
    return row;
  }

  static std::string RowText(const Row& row) {
    Json::Value json;
    json["category"] = row.category;
    json["totalsec"] = row.totalsec;
    json["speed"] = row.speed;
    json["rate"] = row.rate;
    json["score"] = row.speed * row.rate / 100;
    json["totalnum"] = 100 + row.totalsec;
    json["errnum"] = static_cast<int>(row.errstr.size());
    json["bknum"] = row.totalsec % 3;
    json["errstr"] = row.errstr;
    json["typedesc"] = row.typedesc;
    json["piaonum"] = row.piaonum;
    return CompactJson(json);
  }

  static Settings NewSettings(int r) {
    Settings settings;
    settings.diyLen = 1 + r % 60;
    settings.definenums = std::to_string(10000 + (r * 37) % 90000);
    settings.piaoname = r % 2 ? "中国工商银行" : "中国人民银行";
    settings.backgroud = r % 4;
    return settings;
  }

  static std::string SettingsText(const Settings& settings) {
    Json::Value json;
    json["diy_len"] = settings.diyLen;
    json["definenums"] = settings.definenums;
    json["piaoname"] = settings.piaoname;
    json["backgroud"] = settings.backgroud;
    json["user_bgimg"] = "";
    return CompactJson(json);
  }

  // Up to `count` rows, newest first, after skipping `offset`.
  std::vector<Row> Newest(std::size_t offset, std::size_t count) const {
    std::vector<Row> rows;
    for (auto it = table_.rbegin(); it != table_.rend() && rows.size() < offset + count; ++it) rows.push_back(*it);
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(offset, rows.size())));
    return rows;
  }

  int CountOf(const std::string& typedesc) const {
    int count = 0;
    for (const Row& row : table_) count += row.typedesc == typedesc;
    return count;
  }

  std::array<int, 10> DigitCounts() const {
    std::array<int, 10> counts{};
    for (const Row& row : table_) {
      for (const char c : row.errstr) ++counts[static_cast<std::size_t>(c - '0')];
    }
    return counts;
  }

  static Check RowsAre(std::vector<Row> rows) {
    return ReturnsJson("jsTableQuery", [rows](const Json::Value& got) -> std::string {
      if (!got.isArray() || got.size() != rows.size()) return std::to_string(rows.size()) + " rows expected";
      for (Json::ArrayIndex i = 0; i < got.size(); ++i) {
        const std::string fault = RowFault(got[i], rows[i]);
        if (!fault.empty()) return fault;
      }
      return "";
    });
  }

  static Check ChartIs(std::vector<Row> rows) {
    return ReturnsJson("jsTableQuery", [rows](const Json::Value& got) -> std::string {
      if (!got.isArray() || got.size() != rows.size()) return std::to_string(rows.size()) + " points expected";
      for (Json::ArrayIndex i = 0; i < got.size(); ++i) {
        if (got[i].size() != 2 || got[i]["speed"].asDouble() != rows[i].speed ||
            got[i]["rate"].asDouble() != rows[i].rate) {
          return "the point of row " + std::to_string(rows[i].id) + " reads back as " + Shown(got[i]);
        }
      }
      return "";
    });
  }

  static Check NewestIs(const Row& row) {
    return ReturnsJson("jsTableGetOne", [row](const Json::Value& got) { return RowFault(got, row); });
  }

  static Check SettingsAre(const Settings& settings) {
    return ReturnsJson("getConfig", [settings](const Json::Value& got) -> std::string {
      if (got["diy_len"] != settings.diyLen || got["definenums"] != settings.definenums ||
          got["piaoname"] != settings.piaoname || got["backgroud"] != settings.backgroud) {
        return "the settings read back as " + Shown(got);
      }
      return "";
    });
  }

  static Check DigitCountsAre(const std::array<int, 10>& counts) {
    return ReturnsJson("getNumErrCount", [counts](const Json::Value& got) -> std::string {
      if (got.size() != 10) return "ten counts expected";
      for (std::size_t d = 0; d < 10; ++d) {
        const Json::Value& n = got["n" + std::to_string(d)];
        if (!n.isIntegral() || n.asInt() != counts[d]) return "digit " + std::to_string(d) + " counted wrong";
      }
      return "";
    });
  }

  const std::size_t target_;
  const std::string exportPath_;
  SoakScenario scenario_;
  std::deque<Row> table_;  // records, oldest first
  int lastId_ = 0;         // ids count up from 1 in a new database
  Settings settings_;
  const Check sysInfo_ = BothOf(SameEveryTime("getSysInfo", "string"),
                                 ReturnsJson("getSysInfo", [](const Json::Value& got) -> std::string {
                                   if (got.size() == 2 && got["hostName"].isString() && got["logName"].isString()) {
                                     return "";
                                   }
                                   return "not the host and account names";
                                 }));
};

}  // namespace

SoakScenario MakeSoakScenario(std::size_t calls, const std::string& exportPath) {
  return Mix(calls, exportPath).Make();
}

std::vector<std::string> CheckSoakLog(const SoakScenario& scenario, const std::vector<Json::Value>& log,
                                      std::size_t limit) {
  std::vector<const Json::Value*> events;
  bool redirect = true;
  for (const Json::Value& event : log) {
    const std::string kind = event["event"].asString();
    if (kind == "request" && redirect) {
      redirect = false;
    } else if (kind == "call" || kind == "request") {
      events.push_back(&event);
    }
  }
  std::vector<std::string> faults;
  if (events.size() != scenario.checks.size()) {
    faults.push_back(std::to_string(events.size()) + " events for " + std::to_string(scenario.checks.size()) +
                     " steps");
  }
  for (std::size_t i = 0; i < events.size() && i < scenario.checks.size() && faults.size() < limit; ++i) {
    const std::string fault = scenario.checks[i](*events[i]);
    if (!fault.empty()) faults.push_back("step " + std::to_string(i) + ": " + fault + ": " + Shown(*events[i]));
  }
  return faults;
}

}  // namespace vorlix::test
