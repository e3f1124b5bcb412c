#include "tests/powercut/disk_model.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vorlix::powercut {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsName(Op op) { return op == Op::Create || op == Op::Rename || op == Op::Unlink; }
bool IsData(Op op) { return op == Op::Write || op == Op::Truncate; }

void ApplyWrite(std::string& bytes, const Record& write, const std::vector<bool>& sectors) {
  const std::uint64_t begin = write.value, end = write.value + write.data.size();
  for (std::uint64_t at = begin; at < end;) {
    const std::uint64_t sectorEnd = std::min(end, (at / kSector + 1) * kSector);
    const std::size_t index = static_cast<std::size_t>(at / kSector - begin / kSector);
    if (sectors.empty() || sectors[index]) {
      if (bytes.size() < sectorEnd) bytes.resize(static_cast<std::size_t>(sectorEnd), '\0');
      std::copy(write.data.begin() + static_cast<std::ptrdiff_t>(at - begin),
                write.data.begin() + static_cast<std::ptrdiff_t>(sectorEnd - begin),
                bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    at = sectorEnd;
  }
}

}  // namespace

std::size_t SectorsOf(std::uint64_t offset, std::size_t length) {
  if (length == 0) return 0;
  return static_cast<std::size_t>((offset + length - 1) / kSector - offset / kSector + 1);
}

std::vector<Record> ReadTrace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("no trace at " + path);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Record> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    RecordHeader header{};
    if (bytes.size() - at < sizeof header) throw std::runtime_error("trace ends inside a record");
    std::copy_n(bytes.data() + at, sizeof header, reinterpret_cast<char*>(&header));
    at += sizeof header;
    if (bytes.size() - at < std::size_t{header.pathLength} + header.dataLength) {
      throw std::runtime_error("trace ends inside a record");
    }
    Record record;
    record.op = static_cast<Op>(header.op);
    record.file = header.file;
    record.value = header.value;
    record.path = bytes.substr(at, header.pathLength);
    at += header.pathLength;
    record.data = bytes.substr(at, header.dataLength);
    at += header.dataLength;
    records.push_back(std::move(record));
  }
  return records;
}

void DiskModel::Apply(const Record& record) {
  switch (record.op) {
    case Op::Init:
      names_[record.path] = durableNames_[record.path] = record.file;
      content_[record.file] = record.data;
      durable_[record.file] = std::make_shared<const std::string>(record.data);
      return;
    case Op::Create:
      names_[record.path] = record.file;
      content_[record.file].clear();
      break;
    case Op::Rename: {
      const auto moved = names_.find(record.path);
      if (moved != names_.end()) {
        names_[record.data] = moved->second;
        names_.erase(moved);
      }
      break;
    }
    case Op::Unlink:
      names_.erase(record.path);
      break;
    case Op::Write:
      ApplyWrite(content_[record.file], record, {});
      break;
    case Op::Truncate:
      content_[record.file].resize(static_cast<std::size_t>(record.value), '\0');
      break;
    case Op::FileSync:
      durable_[record.file] = std::make_shared<const std::string>(content_[record.file]);
      pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                    [&](const Record& r) { return IsData(r.op) && r.file == record.file; }),
                     pending_.end());
      return;
    case Op::FolderSync: {
      for (auto it = durableNames_.begin(); it != durableNames_.end();) {
        it = FolderOf(it->first) == record.path ? durableNames_.erase(it) : std::next(it);
      }
      for (const auto& [path, file] : names_) {
        if (FolderOf(path) == record.path) durableNames_[path] = file;
      }
      pending_.erase(
          std::remove_if(pending_.begin(), pending_.end(),
                         [&](const Record& r) { return IsName(r.op) && FolderOf(r.path) == record.path; }),
          pending_.end());
      return;
    }
    case Op::Mark:
    case Op::Armed:
      return;
  }
  pending_.push_back(record);
}

CutState DiskModel::Build(const std::string& kind, const std::vector<Keep>& keep) const {
  std::map<std::string, std::uint32_t> names = durableNames_;
  std::map<std::uint32_t, std::string> work;
  auto bytesOf = [&](std::uint32_t file) -> std::string& {
    auto found = work.find(file);
    if (found != work.end()) return found->second;
    const auto durable = durable_.find(file);
    return work[file] = durable == durable_.end() ? std::string() : *durable->second;
  };
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (!keep[i].kept) continue;
    const Record& record = pending_[i];
    switch (record.op) {
      case Op::Create:
        names[record.path] = record.file;
        break;
      case Op::Rename: {
        const auto moved = names.find(record.path);
        if (moved != names.end()) {
          const std::uint32_t file = moved->second;
          names.erase(moved);
          names[record.data] = file;
        }
        break;
      }
      case Op::Unlink:
        names.erase(record.path);
        break;
      case Op::Write:
        ApplyWrite(bytesOf(record.file), record, keep[i].sectors);
        break;
      case Op::Truncate:
        bytesOf(record.file).resize(static_cast<std::size_t>(record.value), '\0');
        break;
      default:
        break;
    }
  }
  CutState state{kind, {}};
  for (const auto& [path, file] : names) state.files[path] = bytesOf(file);
  return state;
}

std::vector<CutState> DiskModel::States(std::mt19937& random, int subsets) const {
  const std::size_t n = pending_.size();
  auto all = [&](auto pick) {
    std::vector<Keep> keep(n);
    for (std::size_t i = 0; i < n; ++i) keep[i].kept = pick(pending_[i]);
    return keep;
  };
  auto torn = [&](const Record& record) {
    std::vector<bool> sectors(SectorsOf(record.value, record.data.size()));
    for (std::size_t s = 0; s < sectors.size(); ++s) sectors[s] = random() % 2 == 0;
    return sectors;
  };
  std::vector<CutState> states;
  states.push_back(Build("synced only", all([](const Record&) { return false; })));
  if (n == 0) return states;
  states.push_back(Build("everything", all([](const Record&) { return true; })));
  states.push_back(Build("names, no data", all([](const Record& r) { return IsName(r.op); })));
  states.push_back(Build("data, no names", all([](const Record& r) { return IsData(r.op); })));
  {
    std::vector<Keep> keep(n);
    const std::size_t length = random() % n;
    for (std::size_t i = 0; i < length; ++i) keep[i].kept = true;
    if (pending_[length].op == Op::Write) keep[length] = {true, torn(pending_[length])};
    states.push_back(Build("prefix, torn at its end", keep));
  }
  std::size_t nameCount = 0;
  for (const Record& record : pending_) nameCount += IsName(record.op) ? 1 : 0;
  for (int s = 0; s < subsets; ++s) {
    std::vector<Keep> keep(n);
    std::size_t names = random() % (nameCount + 1);
    for (std::size_t i = 0; i < n; ++i) {
      if (IsName(pending_[i].op)) {
        keep[i].kept = names > 0;
        if (names > 0) --names;
      } else {
        keep[i].kept = random() % 2 == 0;
        if (keep[i].kept && pending_[i].op == Op::Write && random() % 4 == 0)
          keep[i].sectors = torn(pending_[i]);
      }
    }
    states.push_back(Build("random subset", keep));
  }
  return states;
}

Files DiskModel::Current() const {
  Files files;
  for (const auto& [path, file] : names_) {
    const auto found = content_.find(file);
    files[path] = found == content_.end() ? std::string() : found->second;
  }
  return files;
}

}  // namespace vorlix::powercut
