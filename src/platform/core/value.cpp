#include "platform/core/value.h"

#include <nlohmann/json.hpp>

namespace plat {
namespace {

nlohmann::ordered_json ToNlohmann(const Value& v) {
  if (v.IsNull()) return nullptr;
  if (v.IsBool()) return v.AsBool();
  if (v.IsInt()) return v.AsInt();
  if (v.IsNumber()) return v.AsNumber();
  if (v.IsString()) return v.AsString();
  if (v.IsArray()) {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (const Value& e : v.AsArray()) arr.push_back(ToNlohmann(e));
    return arr;
  }
  nlohmann::ordered_json obj = nlohmann::ordered_json::object();
  for (const auto& [k, e] : v.AsObject()) obj[k] = ToNlohmann(e);
  return obj;
}

Value FromNlohmann(const nlohmann::ordered_json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::boolean:
      return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return Value(j.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return Value(static_cast<int64_t>(j.get<uint64_t>()));
    case nlohmann::json::value_t::number_float:
      return Value(j.get<double>());
    case nlohmann::json::value_t::string:
      return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      Value::Array arr;
      arr.reserve(j.size());
      for (const auto& e : j) arr.push_back(FromNlohmann(e));
      return Value(std::move(arr));
    }
    case nlohmann::json::value_t::object: {
      Value::Object obj;
      obj.reserve(j.size());
      for (auto it = j.begin(); it != j.end(); ++it)
        obj.emplace_back(it.key(), FromNlohmann(it.value()));
      return Value(std::move(obj));
    }
    default:
      return Value();
  }
}

// Nesting depth of arrays and objects outside strings; stops counting past the limit. Value's own
// conversion and destructor recurse once per level.
bool WithinDepth(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

const Value* Value::Find(std::string_view key) const {
  if (!IsObject()) return nullptr;
  for (const auto& [k, v] : AsObject())
    if (k == key) return &v;
  return nullptr;
}

void Value::Set(std::string key, Value v) {
  if (!IsObject()) data_ = Object{};
  for (auto& [k, e] : AsObject())
    if (k == key) {
      e = std::move(v);
      return;
    }
  AsObject().emplace_back(std::move(key), std::move(v));
}

const char* Value::KindName() const {
  if (IsNull()) return "null";
  if (IsBool()) return "boolean";
  if (IsNumber()) return "number";
  if (IsString()) return "string";
  if (IsArray()) return "array";
  return "object";
}

std::string Value::ToJson(bool pretty) const {
  // Replace invalid UTF-8 rather than throw: dumps must never fail.
  return ToNlohmann(*this).dump(pretty ? 2 : -1, ' ', false,
                                nlohmann::json::error_handler_t::replace);
}

bool Value::FromJson(std::string_view text, Value& out, std::string& error, int maxDepth) {
  if (!WithinDepth(text, maxDepth)) {
    error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return false;
  }
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    // Parse again with exceptions only to learn where it failed.
    try {
      auto ignored = nlohmann::ordered_json::parse(text);
      (void)ignored;
      error = "malformed JSON";
    } catch (const nlohmann::json::exception& e) {
      error = e.what();
    }
    return false;
  }
  out = FromNlohmann(j);
  return true;
}

}  // namespace plat
