// Reads plain records (types with a static Describe) from JSON text by field name. Meant for
// documents from outside the build (web answers, embedded tables): keys the record does not declare
// are skipped, absent keys keep the record's defaults. Text that is not JSON, or a value of the
// wrong kind for its field, fails the read and leaves `out` as it was.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/reflect.h"

namespace plat::data {

namespace detail {
class LenientContext final : public DetachedContext {
 public:
  bool IgnoresUnknownFields() const override { return true; }
};
bool ParseJson(std::string_view text, Value& out, std::string& error);
}  // namespace detail

template <Record R>
bool ReadJsonRecord(std::string_view text, R& out, std::string& error) {
  Value doc;
  if (!detail::ParseJson(text, doc, error)) return false;
  R fresh{};
  detail::LenientContext ctx;
  if (!FieldTraits<R>::Read(doc, fresh, ctx, error)) return false;
  out = std::move(fresh);
  return true;
}

}  // namespace plat::data
