// Type declarations: each component type (and each record type used in a field) lists its data
// fields and its operations callable by name once, in a static Describe function:
//
//   static void Describe(plat::TypeBuilder<gamemanager>& t) {
//     t.field(&gamemanager::LevelsContenu, "LevelsContenu");
//     t.op(&gamemanager::resetall, "resetall");
//   }
//
// Defaults are the members' initialisers. Scene loading, delayed invokes, host messages, UI
// bindings, the automation driver and dumps all read this one table. A call by name with the wrong
// arguments returns an error value; it never throws into game code.
#pragma once

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/value.h"

namespace plat {

class Component;
struct SceneFile;

// A template's object tree, as in a scene file; the data facility reads and caches them.
// A file owns its templates. A template handed out shares ownership of its file (an aliasing
// pointer), so what a component holds keeps both alive without a cycle through the cache.
struct TemplateData {
  std::string name;
  Value definition;                     // one object tree, as in a scene file
  std::weak_ptr<const SceneFile> file;  // for templates it names in turn
};

// A template object from scene data: copied, never live itself.
struct TemplateRef {
  std::shared_ptr<const TemplateData> data;
  explicit operator bool() const { return data != nullptr; }
};

// What a field reader may ask of the scene being loaded.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Runs `step` once every object of the scene exists (references are resolved then).
  virtual void Defer(std::function<bool(LoadContext&, std::string& error)> step) = 0;
  // Path from the root of the scene (or template) being loaded: "/Canvas/WinPanel". Only valid in
  // deferred steps. nullptr when absent.
  virtual SceneObject* ResolvePath(std::string_view path) = 0;
  virtual bool ResolveTemplate(std::string_view name, TemplateRef& out, std::string& error) = 0;
  // Scene data names only known fields; documents from outside (web answers) may carry more.
  virtual bool IgnoresUnknownFields() const { return false; }
};

// For values read outside a scene load (records, a field set at run time): nothing to defer to,
// no paths and no templates.
class DetachedContext : public LoadContext {
 public:
  void Defer(std::function<bool(LoadContext&, std::string&)>) override {}
  SceneObject* ResolvePath(std::string_view) override { return nullptr; }
  bool ResolveTemplate(std::string_view, TemplateRef&, std::string& error) override {
    error = "templates cannot be named here";
    return false;
  }
};

// Path of an object from its scene root, "/A/B/C", for dumps.
std::string PathOf(const SceneObject& object);

template <class T, class = void>
struct FieldTraits;  // Read(const Value&, T&, LoadContext&, std::string& error) -> bool;
                     // Write(const T&) -> Value

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<bool(void* owner, const Value&, LoadContext&, std::string& error)>
      read;  // empty: read-only
  std::function<Value(const void* owner)> write;
};

struct CallResult {
  bool ok = true;
  std::string error;
  Value result;
  static CallResult Fail(std::string e) { return {false, std::move(e), {}}; }
};

struct OpInfo {
  std::string name;
  std::vector<std::string> argTypes;
  std::function<CallResult(void* owner, std::span<const Value> args)> call;
  bool hostCallback = false;  // the host may call it (messages reach nothing else)
  size_t arity() const { return argTypes.size(); }
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  uint32_t kind = UINT32_MAX;  // its number among the registered types (set by the registry)
  std::function<std::unique_ptr<Component>()> create;  // components only
  // Whether the type has its own every-frame or after-every-frame step: the frame steps call only
  // those that do (true unless known otherwise).
  bool framed = true;
  bool afterFramed = true;
  bool firstRuns = true;                  // has a first-run step of its own
  std::function<void*(Component*)> self;  // component -> its most derived object
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Run on each component of the type once the scene (or template copy) holding it has loaded
  // and its references are resolved; a non-empty answer is a load error. Empty: no check.
  std::function<std::string(const Component&)> loadCheck;

  const FieldInfo* FindField(std::string_view n) const;
  const OpInfo* FindOp(std::string_view n, size_t arity) const;
  const OpInfo* FindOp(std::string_view n) const;  // any arity
  const OpInfo* FindHostCallback(std::string_view n, size_t arity) const;
};

// Converts a by-name call argument; numbers accept JSON numbers or numeric text.
template <class A>
bool ArgFromValue(const Value& v, A& out, std::string& error);

namespace detail {
// The hook is Component's own (empty) one. An override T hides from others reads as its own.
template <class T>
concept FrameFromBase = requires {
  requires std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
};
template <class T>
concept AfterFrameFromBase = requires {
  requires std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>;
};
template <class T>
concept FirstRunFromBase = requires {
  requires std::is_same_v<decltype(&T::OnFirstRun), void (Component::*)()>;
};
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Members of a base class of T are welcome (shared component bases).
  template <class M, class B>
  requires std::is_base_of_v<B, T> TypeBuilder& field(M B::*member, std::string name) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<M>::Name();
    f.read = [member](void* owner, const Value& v, LoadContext& ctx, std::string& error) {
      return FieldTraits<M>::Read(v, static_cast<T*>(owner)->*member, ctx, error);
    };
    f.write = [member](const void* owner) {
      return FieldTraits<M>::Write(static_cast<const T*>(owner)->*member);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A read-only value for dumps and the driver's `expect field` (static fields, derived state).
  template <class F>
  TypeBuilder& property(std::string name, F getter) {
    using R = std::decay_t<std::invoke_result_t<F, const T&>>;
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<R>::Name();
    f.write = [getter](const void* owner) {
      return FieldTraits<R>::Write(getter(*static_cast<const T*>(owner)));
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class R, class B, class... A>
  requires std::is_base_of_v<B, T> TypeBuilder& op(R (B::*fn)(A...), std::string name) {
    OpInfo o;
    o.name = std::move(name);
    (o.argTypes.push_back(FieldTraits<std::decay_t<A>>::Name()), ...);
    o.call = [fn, opName = o.name](void* owner, std::span<const Value> args) -> CallResult {
      if (args.size() != sizeof...(A))
        return CallResult::Fail(opName + " takes " + std::to_string(sizeof...(A)) +
                                " argument(s), got " + std::to_string(args.size()));
      return CallWith(fn, *static_cast<T*>(owner), args, std::index_sequence_for<A...>{});
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

  // Scene data the fields cannot judge alone (a name that clashes with another's): a non-empty
  // answer fails the load, naming the file and the object.
  template <class F>
  TypeBuilder& loadCheck(F check) {
    info_.loadCheck = [check](const Component& c) { return check(static_cast<const T&>(c)); };
    return *this;
  }

  // An operation that the host activity may call on the object by name (its messages reach no
  // other operation). Declared here, once, so no separate list can drift from the code.
  template <class R, class B, class... A>
  requires std::is_base_of_v<B, T> TypeBuilder& hostCallback(R (B::*fn)(A...), std::string name) {
    op(fn, std::move(name));
    info_.ops.back().hostCallback = true;
    return *this;
  }

 private:
  template <class R, class B, class... A, size_t... I>
  static CallResult CallWith(R (B::*fn)(A...), T& self,
                             [[maybe_unused]] std::span<const Value> args,
                             std::index_sequence<I...>) {
    std::tuple<std::decay_t<A>...> converted;
    std::string error;
    bool ok = (ArgFromValue(args[I], std::get<I>(converted), error) && ...);
    if (!ok) return CallResult::Fail(error);
    if constexpr (std::is_void_v<R>) {
      (self.*fn)(std::get<I>(converted)...);
      return {};
    } else {
      R r = (self.*fn)(std::get<I>(converted)...);
      return {true, {}, FieldTraits<std::decay_t<R>>::Write(r)};
    }
  }

  TypeInfo& info_;
};

class TypeRegistry {
 public:
  static TypeRegistry& Global();

  template <class T>
  const TypeInfo& Register(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    if constexpr (std::is_base_of_v<Component, T>) {
      info->create = [] { return std::unique_ptr<Component>(new T()); };
      info->self = [](Component* c) -> void* { return static_cast<T*>(c); };
      info->framed = !detail::FrameFromBase<T>;
      info->afterFramed = !detail::AfterFrameFromBase<T>;
      info->firstRuns = !detail::FirstRunFromBase<T>;
    }
    TypeBuilder<T> builder(*info);
    T::Describe(builder);
    return Add(std::move(info));
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  std::vector<const TypeInfo*> All() const;
  // Some registered type declares a host callback of that name.
  bool IsHostCallback(std::string_view name) const;

 private:
  const TypeInfo& Add(std::unique_ptr<TypeInfo> info);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, const TypeInfo*> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

// Registers a component type at start-up from its own file:
//   static plat::AutoRegister<gamemanager> registered("gamemanager");
template <class T>
struct AutoRegister {
  explicit AutoRegister(const char* name) { TypeRegistry::Global().Register<T>(name); }
};

// ---- Field traits for the simple kinds -------------------------------------------------------

bool ReadBool(const Value& v, bool& out, std::string& error);
bool ReadInt(const Value& v, int64_t& out, std::string& error);
bool ReadNumber(const Value& v, double& out, std::string& error);  // finite numbers only
bool ReadFloat(const Value& v, float& out, std::string& error);    // and within float range
bool ReadString(const Value& v, std::string& out, std::string& error);
bool ReadFloats(const Value& v, float* out, size_t count, std::string& error);
Value WriteFloats(const float* in, size_t count);
std::string ExpectedError(const char* expected, const Value& got);

template <>
struct FieldTraits<bool> {
  static const char* Name() { return "bool"; }
  static bool Read(const Value& v, bool& out, LoadContext&, std::string& e) {
    return ReadBool(v, out, e);
  }
  static Value Write(bool b) { return Value(b); }
};

template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static const char* Name() { return "int"; }
  static bool Read(const Value& v, I& out, LoadContext&, std::string& e) {
    int64_t x;
    if (!ReadInt(v, x, e)) return false;
    if (x < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
        x > static_cast<int64_t>(std::numeric_limits<I>::max())) {
      e = "integer out of range";
      return false;
    }
    out = static_cast<I>(x);
    return true;
  }
  static Value Write(I i) { return Value(static_cast<int64_t>(i)); }
};

template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static const char* Name() { return "float"; }
  static bool Read(const Value& v, F& out, LoadContext&, std::string& e) {
    if constexpr (std::is_same_v<F, float>) {
      return ReadFloat(v, out, e);
    } else {
      double d;
      if (!ReadNumber(v, d, e)) return false;
      out = static_cast<F>(d);
      return true;
    }
  }
  static Value Write(F f) { return Value(static_cast<double>(f)); }
};

template <>
struct FieldTraits<std::string> {
  static const char* Name() { return "string"; }
  static bool Read(const Value& v, std::string& out, LoadContext&, std::string& e) {
    return ReadString(v, out, e);
  }
  static Value Write(const std::string& s) { return Value(s); }
};

template <>
struct FieldTraits<Vec2> {
  static const char* Name() { return "vec2"; }
  static bool Read(const Value& v, Vec2& out, LoadContext&, std::string& e) {
    return ReadFloats(v, &out.x, 2, e);
  }
  static Value Write(const Vec2& p) { return WriteFloats(&p.x, 2); }
};

template <>
struct FieldTraits<Vec3> {
  static const char* Name() { return "vec3"; }
  static bool Read(const Value& v, Vec3& out, LoadContext&, std::string& e) {
    return ReadFloats(v, &out.x, 3, e);
  }
  static Value Write(const Vec3& p) { return WriteFloats(&p.x, 3); }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
  static const char* Name() { return "color"; }
  static bool Read(const Value& v, Color& out, LoadContext&, std::string& e);
  static Value Write(const Color& c);
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
  static const char* Name() { return "rotation"; }
  static bool Read(const Value& v, Quat& out, LoadContext&, std::string& e);
  static Value Write(const Quat& q);
};

// Object references: a path from the scene root ("/Canvas/WinPanel") or null.
template <>
struct FieldTraits<ObjectRef> {
  static const char* Name() { return "object"; }
  static bool Read(const Value& v, ObjectRef& out, LoadContext& ctx, std::string& e);
  static Value Write(const ObjectRef& r);
};

// Component references: the path of the object carrying it; the first component of the field's
// type on that object is taken.
bool ReadComponentRef(const Value& v, const std::type_info& type, const char* typeName,
                      std::function<void(ComponentId)> assign, LoadContext& ctx, std::string& e);
Value WriteComponentRef(ComponentId id);
Component* FirstComponentOfType(SceneObject& object, const std::type_info& type);

template <class T>
struct FieldTraits<Ref<T>> {
  static const char* Name() { return "component"; }
  static bool Read(const Value& v, Ref<T>& out, LoadContext& ctx, std::string& e) {
    Ref<T>* target = &out;
    return ReadComponentRef(
        v, typeid(T), "component", [target](ComponentId id) { *target = Ref<T>::FromId(id); }, ctx,
        e);
  }
  static Value Write(const Ref<T>& r) { return WriteComponentRef(r.id()); }
};

template <>
struct FieldTraits<TemplateRef> {
  static const char* Name() { return "template"; }
  static bool Read(const Value& v, TemplateRef& out, LoadContext& ctx, std::string& e);
  static Value Write(const TemplateRef& r);
};

template <>
struct FieldTraits<Sprite> {
  static const char* Name() { return "sprite"; }
  static bool Read(const Value& v, Sprite& out, LoadContext& ctx, std::string& e);
  static Value Write(const Sprite& s);
};

template <>
struct FieldTraits<SoundClip> {
  static const char* Name() { return "audio clip"; }
  static bool Read(const Value& v, SoundClip& out, LoadContext& ctx, std::string& e);
  static Value Write(const SoundClip& c);
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static const char* Name() { return "array"; }
  static bool Read(const Value& v, std::vector<E>& out, LoadContext& ctx, std::string& e) {
    if (!v.IsArray()) {
      e = ExpectedError("array", v);
      return false;
    }
    const auto& arr = v.AsArray();
    out.clear();
    out.resize(arr.size());  // sized before any deferred reference captures an element
    for (size_t i = 0; i < arr.size(); ++i) {
      if (!FieldTraits<E>::Read(arr[i], out[i], ctx, e)) {
        e = "[" + std::to_string(i) + "]: " + e;
        return false;
      }
    }
    return true;
  }
  static Value Write(const std::vector<E>& in) {
    Value::Array arr;
    for (const auto& x : in) arr.push_back(FieldTraits<E>::Write(x));
    return Value(std::move(arr));
  }
};

// Plain records (a sound-table entry): any type with a static Describe(TypeBuilder<R>&).
template <class R>
concept Record = !std::is_base_of_v<Component, R> && requires(TypeBuilder<R> & b) {
  R::Describe(b);
};

const TypeInfo& RecordInfo(std::type_index type, std::function<void(TypeInfo&)> build);
bool ReadRecord(const TypeInfo& info, void* owner, const Value& v, LoadContext& ctx,
                std::string& e);
Value WriteRecord(const TypeInfo& info, const void* owner);

template <Record R>
struct FieldTraits<R> {
  static const TypeInfo& Info() {
    return RecordInfo(typeid(R), [](TypeInfo& info) {
      TypeBuilder<R> b(info);
      R::Describe(b);
    });
  }
  static const char* Name() { return "record"; }
  static bool Read(const Value& v, R& out, LoadContext& ctx, std::string& e) {
    return ReadRecord(Info(), &out, v, ctx, e);
  }
  static Value Write(const R& r) { return WriteRecord(Info(), &r); }
};

template <class A>
bool ArgFromValue(const Value& v, A& out, std::string& error) {
  if constexpr (std::is_same_v<A, bool>) {
    if (v.IsString() && (v.AsString() == "true" || v.AsString() == "1")) return out = true, true;
    if (v.IsString() && (v.AsString() == "false" || v.AsString() == "0")) return out = false, true;
    if (v.IsInt()) return out = v.AsInt() != 0, true;
    return ReadBool(v, out, error);
  } else if constexpr (std::is_integral_v<A> || std::is_floating_point_v<A>) {
    Value n = v;
    if (v.IsString()) {
      std::string parseError;
      if (!Value::FromJson(v.AsString(), n, parseError) || !n.IsNumber()) {
        error = "expected a number, got \"" + v.AsString() + "\"";
        return false;
      }
    }
    struct NoContext : LoadContext {
      void Defer(std::function<bool(LoadContext&, std::string&)>) override {}
      SceneObject* ResolvePath(std::string_view) override { return nullptr; }
      bool ResolveTemplate(std::string_view, TemplateRef&, std::string&) override { return false; }
    } none;
    return FieldTraits<A>::Read(n, out, none, error);
  } else if constexpr (std::is_same_v<A, std::string>) {
    if (v.IsString()) return out = v.AsString(), true;
    out = v.ToJson();
    return true;
  } else {
    static_assert(sizeof(A) == 0,
                  "by-name operations take bool, integer, float or string arguments");
  }
}

}  // namespace plat
