/*
 * Converts between Values and typed members through tables of reader and writer functions, one
 * table per type, found by name or by C++ type. A reader returns false and leaves its reason in
 * the error string. Object and component references cannot be settled while the tree is still
 * being built, so their readers queue a step on the LoadContext that looks the path up later.
 * Tables of registered types live in TypeRegistry, those of plain records in a separate cache
 * filled on demand.
 */
#include "platform/core/reflect.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/engine.h"

namespace plat {

// The result points into the fields vector, so it holds only until that vector is changed.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n, size_t arity) const {
  for (const auto& o : ops)
    if (o.name == n && o.arity() == arity) return &o;
  return nullptr;
}

// Tests only the first operation with this name and arity; a plain one declared earlier hides a
// callback that shares both.
const OpInfo* TypeInfo::FindHostCallback(std::string_view n, size_t arity) const {
  const OpInfo* o = FindOp(n, arity);
  return o && o->hostCallback ? o : nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

// Built on the first call, so AutoRegister objects in different files can register during start-up
// in whatever order they are constructed.
TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  // Scene data keeps these two keys for itself.
  for (const auto& f : info->fields)
    if (f.name == "type" || f.name == "enabled") {
      std::fprintf(stderr, "%s declares a field named \"%s\", which scene data reserves\n",
                   info->name.c_str(), f.name.c_str());
      std::abort();
    }
  // Registering again (a second engine in one test process) keeps the first declaration.
  if (auto it = byName_.find(info->name); it != byName_.end()) return *it->second;
  // Advances only for accepted types, so kinds run from 0 without gaps, in registration order, and
  // equal the index in types_.
  static uint32_t nextKind = 0;
  info->kind = nextKind++;
  // The TypeInfo stays at its heap address when types_ takes ownership or grows, which keeps the
  // pointers in both maps valid.
  const TypeInfo* raw = info.get();
  byName_[raw->name] = raw;
  byType_[raw->type] = raw;
  types_.push_back(std::move(info));
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

// Arity is ignored here; FindHostCallback on the type concerned checks it.
bool TypeRegistry::IsHostCallback(std::string_view name) const {
  for (const auto& t : types_)
    for (const OpInfo& o : t->ops)
      if (o.hostCallback && o.name == name) return true;
  return false;
}

std::string PathOf(const SceneObject& object) {
  std::string path;
  // Walks from the object up to its root, putting each name in front: "/C", then "/B/C", then
  // "/A/B/C".
  for (const SceneObject* o = &object; o; o = o->parent()) path = "/" + o->name() + path;
  return path;
}

std::string ExpectedError(const char* expected, const Value& got) {
  return std::string("expected ") + expected + ", got " + got.KindName();
}

bool ReadBool(const Value& v, bool& out, std::string& error) {
  if (!v.IsBool()) return error = ExpectedError("boolean", v), false;
  out = v.AsBool();
  return true;
}

bool ReadInt(const Value& v, int64_t& out, std::string& error) {
  // Integers are taken directly, since a trip through double would round values beyond 2^53.
  if (v.IsInt()) return out = v.AsInt(), true;
  // A whole-valued double such as 3.0 passes and 3.5 does not; NaN fails too, as it never equals
  // itself.
  if (!v.IsNumber() || v.AsNumber() != std::floor(v.AsNumber()))
    return error = ExpectedError("integer", v), false;
  // Converting a double outside the 64-bit range is undefined; 2^63 itself is already outside.
  const double d = v.AsNumber();
  // Infinity equals its own floor, so it gets this far and is stopped here.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
    return error = "integer out of range", false;
  out = static_cast<int64_t>(d);
  return true;
}

bool ReadNumber(const Value& v, double& out, std::string& error) {
  if (!v.IsNumber()) return error = ExpectedError("number", v), false;
  // Stored before the finiteness test, so out may hold infinity or NaN after a failure.
  out = v.AsNumber();
  if (!std::isfinite(out)) return error = "number is not finite", false;
  return true;
}

bool ReadFloat(const Value& v, float& out, std::string& error) {
  double d;
  if (!ReadNumber(v, d, error)) return false;
  // A float field given 1e39 would hold infinity, and everything computed from it NaN.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    return error = "number beyond float range", false;
  out = static_cast<float>(d);
  return true;
}

bool ReadString(const Value& v, std::string& out, std::string& error) {
  if (!v.IsString()) return error = ExpectedError("string", v), false;
  out = v.AsString();
  return true;
}

// out needs room for count floats. Elements are stored as they pass, so a failure at the third
// leaves the first two changed. Callers with a vector or colour pass the address of its first
// component and rely on the others following it in memory.
bool ReadFloats(const Value& v, float* out, size_t count, std::string& error) {
  if (!v.IsArray() || v.AsArray().size() != count) {
    error = "expected an array of " + std::to_string(count) + " numbers";
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!v.AsArray()[i].IsNumber()) {
      error = "expected an array of " + std::to_string(count) + " numbers";
      return false;
    }
    if (!ReadFloat(v.AsArray()[i], out[i], error)) return false;
  }
  return true;
}

Value WriteFloats(const float* in, size_t count) {
  Value::Array arr;
  for (size_t i = 0; i < count; ++i) arr.emplace_back(static_cast<double>(in[i]));
  return Value(std::move(arr));
}

bool FieldTraits<Color>::Read(const Value& v, Color& out, LoadContext&, std::string& e) {
  if (v.IsString()) {
    const std::string& s = v.AsString();
    unsigned r, g, b, a = 255;
    // sscanf ignores trailing text, so the length picks the form: 7 characters without alpha,
    // which then stays 255, or 9 with it.
    bool ok = s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3;
    ok = ok || (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    if (!ok) return e = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"", false;
    // "#FF8000" becomes 1, 0.502, 0 with alpha 1.
    out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return true;
  }
  if (v.IsArray() && v.AsArray().size() == 3) {
    // The three numbers fill only r, g and b, so alpha is made opaque here.
    out.a = 1;
    return ReadFloats(v, &out.r, 3, e);
  }
  if (!ReadFloats(v, &out.r, 4, e))
    return e = "expected a colour [r, g, b(, a)] or \"#RRGGBB\"", false;
  return true;
}

Value FieldTraits<Color>::Write(const Color& c) {
  return WriteFloats(&c.r, 4);
}

bool FieldTraits<Quat>::Read(const Value& v, Quat& out, LoadContext&, std::string& e) {
  Vec3 euler;
  if (!ReadFloats(v, &euler.x, 3, e))
    return e = "expected Euler angles [x, y, z] in degrees", false;
  out = Quat::FromEuler(euler);
  return true;
}

// Several Euler triples describe the same rotation, so the angles written may differ from those
// once read.
Value FieldTraits<Quat>::Write(const Quat& q) {
  Vec3 e = q.ToEuler();
  return WriteFloats(&e.x, 3);
}

// Success here means only that the value has the right form; a path that leads nowhere is reported
// by the deferred step.
bool FieldTraits<ObjectRef>::Read(const Value& v, ObjectRef& out, LoadContext& ctx,
                                  std::string& e) {
  if (v.IsNull()) return out = ObjectRef(), true;
  if (!v.IsString()) return e = ExpectedError("an object path", v), false;
  // The step writes through this address, so the field must not move or be destroyed before the
  // deferred steps have run.
  ObjectRef* target = &out;
  std::string path = v.AsString();
  ctx.Defer([target, path](LoadContext& c, std::string& err) {
    SceneObject* o = c.ResolvePath(path);
    if (!o) return err = "no object at \"" + path + "\"", false;
    *target = ObjectRef(o);
    return true;
  });
  return true;
}

Value FieldTraits<ObjectRef>::Write(const ObjectRef& r) {
  SceneObject* o = r.get();
  return o ? Value(PathOf(*o)) : Value();
}

// Compares the exact dynamic type: a component of a class derived from the wanted one does not
// match.
Component* FirstComponentOfType(SceneObject& object, const std::type_info& type) {
  for (const auto& c : object.components()) {
    if (std::type_index(typeid(*c)) == std::type_index(type)) return c.get();
  }
  return nullptr;
}

// Null calls assign at once with an empty id; a path calls it later, from the deferred step, and
// only if a match is found. Whatever assign points to must therefore still exist then.
bool ReadComponentRef(const Value& v, const std::type_info& type, const char*,
                      std::function<void(ComponentId)> assign, LoadContext& ctx, std::string& e) {
  if (v.IsNull()) return assign({}), true;
  if (!v.IsString()) return e = ExpectedError("an object path", v), false;
  std::string path = v.AsString();
  std::type_index wanted(type);
  ctx.Defer([assign, path, wanted](LoadContext& c, std::string& err) {
    SceneObject* o = c.ResolvePath(path);
    if (!o) return err = "no object at \"" + path + "\"", false;
    for (const auto& comp : o->components())
      if (std::type_index(typeid(*comp)) == wanted) {
        assign(comp->id());
        return true;
      }
    // The registry only supplies a name for the message; an unregistered type reads as "no such
    // component".
    const TypeInfo* info = TypeRegistry::Global().Find(wanted);
    err = "the object at \"" + path + "\" has no " + (info ? info->name : std::string("such")) +
          " component";
    return false;
  });
  return true;
}

// Only the owning object's path is written, not which component was meant, so reading it back
// gives the first of the field's type.
Value WriteComponentRef(ComponentId id) {
  Component* c = detail::ResolveComponent(id);
  return c ? Value(PathOf(c->object())) : Value();
}

bool FieldTraits<Sprite>::Read(const Value& v, Sprite& out, LoadContext&, std::string& e) {
  if (v.IsNull()) return out = nullptr, true;
  if (!v.IsString()) return e = ExpectedError("a picture path", v), false;
  // The loader gets e for its reason, and a null picture counts as failure, unlike an explicit
  // null in the data, which clears the field.
  out = LoadSprite(v.AsString(), e);
  return out != nullptr;
}

Value FieldTraits<Sprite>::Write(const Sprite& s) {
  return s ? Value(s->path) : Value();
}

bool FieldTraits<SoundClip>::Read(const Value& v, SoundClip& out, LoadContext&, std::string& e) {
  if (v.IsNull()) return out = nullptr, true;
  if (!v.IsString()) return e = ExpectedError("a sound path", v), false;
  out = LoadSoundClip(v.AsString(), e);
  return out != nullptr;
}

Value FieldTraits<SoundClip>::Write(const SoundClip& c) {
  return c ? Value(c->path) : Value();
}

// Calls build once per type; later calls return the stored table and ignore the argument.
// References stay valid as the map grows, because it holds pointers to the tables.
const TypeInfo& RecordInfo(std::type_index type, std::function<void(TypeInfo&)> build) {
  static std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> records;
  auto it = records.find(type);
  if (it != records.end()) return *it->second;
  auto info = std::make_unique<TypeInfo>();
  info->type = type;
  // Filled before it is stored, so an exception from build leaves no half-made table behind.
  build(*info);
  const TypeInfo& ref = *info;
  records.emplace(type, std::move(info));
  return ref;
}

// owner must be an object of the very type info describes, since the readers cast it unchecked.
// Fields absent from the data keep their present values, and those read before a failure stay
// changed.
bool ReadRecord(const TypeInfo& info, void* owner, const Value& v, LoadContext& ctx,
                std::string& e) {
  if (!v.IsObject()) return e = ExpectedError("object", v), false;
  for (const auto& [key, value] : v.AsObject()) {
    const FieldInfo* f = info.FindField(key);
    // A read-only property has no reader and is treated like an unknown key.
    if (!f || !f->read) {
      if (ctx.IgnoresUnknownFields()) continue;
      return e = "unknown field \"" + key + "\"", false;
    }
    // Each level puts its key in front, so a bad number deep inside reads like "b: [2]: a:
    // expected number, got ...".
    if (!f->read(owner, value, ctx, e)) return e = key + ": " + e, false;
  }
  return true;
}

Value WriteRecord(const TypeInfo& info, const void* owner) {
  Value::Object obj;
  // Read-only properties are written as well, although ReadRecord accepts no value for them.
  for (const auto& f : info.fields) obj.emplace_back(f.name, f.write(owner));
  return Value(std::move(obj));
}

bool FieldTraits<TemplateRef>::Read(const Value& v, TemplateRef& out, LoadContext& ctx,
                                    std::string& e) {
  if (v.IsNull()) return out = TemplateRef(), true;
  if (!v.IsString()) return e = ExpectedError("a template name", v), false;
  // Resolved immediately, unlike object paths, because a template is found by name and not by its
  // place in the tree being loaded.
  return ctx.ResolveTemplate(v.AsString(), out, e);
}

Value FieldTraits<TemplateRef>::Write(const TemplateRef& r) {
  return r.data ? Value(r.data->name) : Value();
}

}  // namespace plat
