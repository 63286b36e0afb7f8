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

// Builds the Value straight from the parser's events, with no DOM of the JSON library in between.
// Members and elements of the open containers wait on two shared stacks, so each container is
// allocated once at its final size when it closes.
class ValueReader {
 public:
  Value& result() { return root_; }
  const std::string& error() const { return error_; }

  bool null() { return Put(Value()); }
  bool boolean(bool b) { return Put(Value(b)); }
  bool number_integer(int64_t i) { return Put(Value(i)); }
  bool number_unsigned(uint64_t u) { return Put(Value(static_cast<int64_t>(u))); }
  bool number_float(double d, const std::string&) { return Put(Value(d)); }
  bool string(std::string& s) { return Put(Value(std::move(s))); }
  bool binary(nlohmann::ordered_json::binary_t&) { return false; }  // not in JSON text

  bool start_object(size_t) {
    open_.push_back(Open{true, members_.size(), target_});
    return true;
  }
  bool key(std::string& k) {
    // A repeated key keeps its first place and takes the last value.
    for (size_t i = open_.back().mark; i < members_.size(); ++i)
      if (members_[i].first == k) return target_ = i, true;
    members_.emplace_back(std::move(k), Value());
    target_ = members_.size() - 1;
    return true;
  }
  bool end_object() { return Put(Value(Take(members_, Close().mark))); }
  bool start_array(size_t) {
    open_.push_back(Open{false, items_.size(), target_});
    return true;
  }
  bool end_array() { return Put(Value(Take(items_, Close().mark))); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

 private:
  struct Open {
    bool object;
    size_t mark;         // where its members or elements start on their stack
    size_t outerTarget;  // the member of the enclosing object this container is the value of
  };

  // The closed container's members or elements, off their stack.
  template <class Stack>
  static Stack Take(Stack& stack, size_t mark) {
    const auto from = stack.begin() + static_cast<ptrdiff_t>(mark);
    Stack taken(std::make_move_iterator(from), std::make_move_iterator(stack.end()));
    stack.erase(from, stack.end());
    return taken;
  }
  Open Close() {
    Open o = open_.back();
    open_.pop_back();
    target_ = o.outerTarget;
    return o;
  }
  bool Put(Value v) {
    if (open_.empty())
      root_ = std::move(v);
    else if (open_.back().object)
      members_[target_].second = std::move(v);
    else
      items_.push_back(std::move(v));
    return true;
  }

  Value root_;
  std::vector<Open> open_;
  Value::Object members_;
  Value::Array items_;
  size_t target_ = 0;
  std::string error_;
};

// Nesting depth of arrays and objects outside strings; stops counting past the limit. Value's own
// destructor and copies recurse once per level.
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
  ValueReader reader;
  if (!nlohmann::ordered_json::sax_parse(text, &reader)) {
    error = reader.error().empty() ? "malformed JSON" : reader.error();
    return false;
  }
  out = std::move(reader.result());
  return true;
}

}  // namespace plat
