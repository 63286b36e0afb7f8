// A small JSON-shaped value: what scene data, by-name calls, the driver and dumps exchange, so that
// game code never sees the JSON library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

class Value {
 public:
  using Array = std::vector<Value>;
  using Object = std::vector<std::pair<std::string, Value>>;  // keeps the file's key order

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(int i) : data_(static_cast<int64_t>(i)) {}
  Value(int64_t i) : data_(i) {}
  Value(double d) : data_(d) {}
  Value(float f) : data_(static_cast<double>(f)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(data_); }
  bool IsBool() const { return std::holds_alternative<bool>(data_); }
  bool IsInt() const { return std::holds_alternative<int64_t>(data_); }
  bool IsNumber() const { return IsInt() || std::holds_alternative<double>(data_); }
  bool IsString() const { return std::holds_alternative<std::string>(data_); }
  bool IsArray() const { return std::holds_alternative<Array>(data_); }
  bool IsObject() const { return std::holds_alternative<Object>(data_); }

  bool AsBool() const { return std::get<bool>(data_); }
  int64_t AsInt() const {
    return IsInt() ? std::get<int64_t>(data_) : static_cast<int64_t>(std::get<double>(data_));
  }
  double AsNumber() const {
    return IsInt() ? static_cast<double>(std::get<int64_t>(data_)) : std::get<double>(data_);
  }
  const std::string& AsString() const { return std::get<std::string>(data_); }
  const Array& AsArray() const { return std::get<Array>(data_); }
  Array& AsArray() { return std::get<Array>(data_); }
  const Object& AsObject() const { return std::get<Object>(data_); }
  Object& AsObject() { return std::get<Object>(data_); }

  // Object member lookup; nullptr when absent or not an object.
  const Value* Find(std::string_view key) const;
  void Set(std::string key, Value v);

  // A short name of the kind for error lines ("string", "number", ...).
  const char* KindName() const;

  // Compact JSON text (UTF-8 kept as is).
  std::string ToJson(bool pretty = false) const;
  // Parses JSON text; on failure returns false and sets error. Arrays and objects nested deeper
  // than maxDepth are refused before anything recursive sees them (the stack is the limit).
  static constexpr int kMaxDepth = 256;
  static bool FromJson(std::string_view text, Value& out, std::string& error,
                       int maxDepth = kMaxDepth);

  friend bool operator==(const Value& a, const Value& b) = default;

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, Array, Object> data_;
};

}  // namespace plat
