#include "platform/data/json_record.h"

namespace plat::data::detail {
namespace {

// Records are shallow; a deeper document is refused before the recursive conversion sees it, so a
// hostile answer cannot exhaust the stack.
constexpr int kMaxDepth = 64;

bool TooDeep(std::string_view text) {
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
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

}  // namespace

bool ParseJson(std::string_view text, Value& out, std::string& error) {
  if (TooDeep(text)) {
    error = "not JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  if (!Value::FromJson(text, out, error)) {
    error = "not JSON: " + error;
    return false;
  }
  return true;
}

}  // namespace plat::data::detail
