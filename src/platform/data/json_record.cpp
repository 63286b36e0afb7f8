#include "platform/data/json_record.h"

namespace plat::data::detail {

// Records are shallow; a deeper document is refused before the recursive conversion sees it, so a
// hostile answer cannot exhaust the stack.
constexpr int kRecordDepth = 64;

bool ParseJson(std::string_view text, Value& out, std::string& error) {
  if (!Value::FromJson(text, out, error, kRecordDepth)) {
    error = "not JSON: " + error;
    return false;
  }
  return true;
}

}  // namespace plat::data::detail
