// Script values and their texts.
#include "engines/probe/script_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace probe {

void ValueStore::Clear() {
  values_.clear();
  ++generation_;
  if (generation_ == 0) generation_ = 1;  // zero stays an invalid handle
}

std::int64_t ValueStore::Add(ScriptValue value) {
  values_.push_back(std::move(value));
  const auto index = static_cast<std::uint64_t>(values_.size());
  return static_cast<std::int64_t>((std::uint64_t{generation_} << 32) | index);
}

const ScriptValue* ValueStore::Find(std::int64_t handle) const {
  const auto bits = static_cast<std::uint64_t>(handle);
  if ((bits >> 32) != generation_) return nullptr;
  const std::uint64_t index = bits & 0xFFFFFFFFu;
  if (index == 0 || index > values_.size()) return nullptr;
  return &values_[static_cast<std::size_t>(index - 1)];
}

std::string NumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (value == 0) return "0";  // both zeros
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value < 0) return "-" + NumberText(-value);

  // Shortest round-trip digits as d.ddde±x, then JavaScript's layout rules
  // with value = 0.digits × 10^point.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string scientific(buffer, written.ptr);
  const std::size_t e = scientific.find('e');
  std::string digits = scientific.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int point = std::atoi(scientific.c_str() + e + 1) + 1;
  const int count = static_cast<int>(digits.size());

  if (count <= point && point <= 21)
    return digits + std::string(static_cast<std::size_t>(point - count), '0');
  if (0 < point && point <= 21) {
    return digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
  }
  if (-6 < point && point <= 0) return "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  const int exponent = point - 1;
  std::string text = digits.substr(0, 1);
  if (count > 1) text += "." + digits.substr(1);
  return text + "e" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

std::u16string ValueText(const ScriptValue& value) {
  switch (value.kind) {
    case ValueKind::Undefined:
      return u"undefined";
    case ValueKind::Null:
      return u"null";
    case ValueKind::Boolean:
      return value.boolean ? u"true" : u"false";
    case ValueKind::Number: {
      const std::string ascii = NumberText(value.number);
      return std::u16string(ascii.begin(), ascii.end());
    }
    case ValueKind::String:
      return value.text;
  }
  return u"undefined";
}

}  // namespace probe
