// The probe's script values: a store of the values made during one bound
// function call, addressed by 64-bit handles, and their texts as a script
// engine gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace probe {

enum class ValueKind { Undefined, Null, Boolean, Number, String };

struct ScriptValue {
  ValueKind kind = ValueKind::Undefined;
  bool boolean = false;
  double number = 0;
  std::u16string text;  // UTF-16, may hold zero units
};

// Handles carry the store's generation, so a handle kept from an earlier
// call is recognised as stale instead of naming some newer value.
class ValueStore {
 public:
  // Starts a new call: every earlier handle becomes invalid.
  void Clear();
  std::int64_t Add(ScriptValue value);
  // Null when the handle names no value of the current generation.
  const ScriptValue* Find(std::int64_t handle) const;

 private:
  std::vector<ScriptValue> values_;
  std::uint32_t generation_ = 1;
};

// The shortest text that reads back as the same double, in JavaScript's
// Number-to-String form ("2", "0.1", "1e+21", "-1.5e-7", "NaN").
std::string NumberText(double value);

// The value's text as a script gives it: UTF-16 for strings, "undefined",
// "null", "true", "false" and number texts for the rest.
std::u16string ValueText(const ScriptValue& value);

}  // namespace probe
