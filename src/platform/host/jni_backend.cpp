// The Android host: void methods of the current host activity, called through JNI. The activity is
// the static field com.toyhunt.player.GamePlayer.currentActivity (declared as java.lang.Object);
// the host's messages come in through the native method GamePlayer.nativeSendMessage(String,
// String, String), registered here. Protocol: docs/host-protocol.md.
//
// Every failure (no activity, no such method, a Java exception, a JNI error) is cleared and the
// call is dropped: the game never learns about it. On a desktop build the backend starts a JVM in
// this process (class path from the setting host.jni.classpath, else the stand-in host jar of the
// build); one JVM per process, created once and never destroyed. The desktop opens libjvm only
// then (the JDK's, found at build time), so runs with another host do not carry it.
#include <memory>

#include "platform/host/backends.h"
#include "platform/log/log.h"

#ifdef TOYHUNT_HAVE_JNI

#include <jni.h>

#include <mutex>
#include <string>

#ifndef __ANDROID__
#include <dlfcn.h>
#endif

#include "platform/core/settings.h"

#ifndef TOYHUNT_HOST_JAR
#define TOYHUNT_HOST_JAR ""
#endif
#ifndef TOYHUNT_LIBJVM
#define TOYHUNT_LIBJVM "libjvm.so"
#endif

namespace plat::host {
namespace {

constexpr const char* kPlayerClass = "com/toyhunt/player/GamePlayer";
constexpr const char* kActivityField = "currentActivity";
constexpr const char* kActivityType = "Ljava/lang/Object;";
constexpr const char* kMessageEntry = "nativeSendMessage";
constexpr const char* kThreeStrings = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

std::mutex gVmMutex;
JavaVM* gVm = nullptr;
jclass gPlayerClass = nullptr;  // global reference, kept for the process

// Releases one local reference when the scope ends, whatever path leaves it.
class LocalRef {
 public:
  LocalRef(JNIEnv* env, jobject obj) : env_(env), obj_(obj) {}
  ~LocalRef() {
    if (obj_) env_->DeleteLocalRef(obj_);
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  jobject get() const { return obj_; }
  explicit operator bool() const { return obj_ != nullptr; }

 private:
  JNIEnv* env_;
  jobject obj_;
};

// True when a Java exception was pending; it is cleared and dropped.
bool Failed(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// UTF-8 to UTF-16 by hand: NewStringUTF wants modified UTF-8 and misbehaves on invalid input.
std::u16string ToUtf16(const std::string& s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    size_t len = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 0;
    if (len == 0 || i + len > s.size()) {
      ++i;
    } else {
      cp = len == 1 ? b : b & (0x7F >> len);
      bool ok = true;
      for (size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 0x2) ok = false;
        cp = (cp << 6) | (c & 0x3F);
      }
      static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
        ++i;
      } else {
        i += len;
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string FromJava(JNIEnv* env, jstring s) {
  if (!s) return {};
  jsize n = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) {
    Failed(env);
    return {};
  }
  std::string out;
  for (jsize i = 0; i < n; ++i) {
    char32_t c = chars[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 &&
        chars[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  env->ReleaseStringChars(s, chars);
  return out;
}

jstring ToJava(JNIEnv* env, const std::string& s) {
  std::u16string u = ToUtf16(s);
  jstring j =
      env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
  if (Failed(env)) return nullptr;
  return j;
}

// The host's message entry; called on any Java thread.
void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring objectName, jstring method,
                               jstring value) {
  Post(FromJava(env, objectName), FromJava(env, method), FromJava(env, value));
}

// Keeps the player class and registers the message entry; on the thread that can see app classes.
bool BindPlayerClass(JNIEnv* env) {
  if (gPlayerClass) return true;
  LocalRef cls(env, env->FindClass(kPlayerClass));
  if (Failed(env) || !cls) return false;
  JNINativeMethod entry{const_cast<char*>(kMessageEntry), const_cast<char*>(kThreeStrings),
                        reinterpret_cast<void*>(&NativeSendMessage)};
  if (env->RegisterNatives(static_cast<jclass>(cls.get()), &entry, 1) != JNI_OK || Failed(env))
    return false;
  gPlayerClass = static_cast<jclass>(env->NewGlobalRef(cls.get()));
  return gPlayerClass != nullptr;
}

// A thread this file attached is detached when it ends; the VM refuses threads that exit attached.
struct AttachedThread {
  bool attached = false;
  ~AttachedThread() {
    if (attached && gVm) gVm->DetachCurrentThread();
  }
};
thread_local AttachedThread tAttached;

JNIEnv* CurrentEnv() {
  if (!gVm) return nullptr;
  JNIEnv* env = nullptr;
  jint r = gVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (r == JNI_OK) return env;
  if (r != JNI_EDETACHED) return nullptr;
  if (gVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  tAttached.attached = true;
  return env;
}

#ifndef __ANDROID__
// The two entry points the desktop needs, from libjvm opened at run time; kept open for the
// process, as the VM is.
struct JvmEntries {
  jint (*createdVms)(JavaVM**, jsize, jsize*) = nullptr;
  jint (*createVm)(JavaVM**, void**, void*) = nullptr;
};

bool OpenJvm(JvmEntries& jvm, std::string& error) {
  void* lib = dlopen(TOYHUNT_LIBJVM, RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    const char* why = dlerror();  // names the file and the reason
    error = std::string("cannot open libjvm: ") + (why ? why : TOYHUNT_LIBJVM);
    return false;
  }
  jvm.createdVms = reinterpret_cast<decltype(jvm.createdVms)>(dlsym(lib, "JNI_GetCreatedJavaVMs"));
  jvm.createVm = reinterpret_cast<decltype(jvm.createVm)>(dlsym(lib, "JNI_CreateJavaVM"));
  if (jvm.createdVms && jvm.createVm) return true;
  error = std::string(TOYHUNT_LIBJVM) + " lacks the JNI invocation functions";
  return false;
}

bool StartDesktopVm(std::string& error) {
  JvmEntries jvm;
  if (!OpenJvm(jvm, error)) return false;
  JavaVM* vms[1];
  jsize count = 0;
  if (jvm.createdVms(vms, 1, &count) == JNI_OK && count > 0) {
    gVm = vms[0];
    return true;
  }
  std::string classPath =
      "-Djava.class.path=" + settings::Get("host.jni.classpath", TOYHUNT_HOST_JAR);
  JavaVMOption options[1];
  options[0].optionString = classPath.data();
  options[0].extraInfo = nullptr;
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = 1;
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JNIEnv* env = nullptr;
  if (jvm.createVm(&gVm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    gVm = nullptr;
    error = "the Java VM did not start";
    return false;
  }
  return true;
}

// A desktop run has no activity: put the stand-in host (setting host.jni.activity, a class with a
// no-argument constructor; empty for none) in the player's field.
void InstallDesktopActivity(JNIEnv* env) {
  std::string name = settings::Get("host.jni.activity", "com/toyhunt/standin/StandInHost");
  if (name.empty()) return;
  for (char& c : name)
    if (c == '.') c = '/';
  jfieldID field = env->GetStaticFieldID(gPlayerClass, kActivityField, kActivityType);
  if (Failed(env) || !field) return;
  LocalRef current(env, env->GetStaticObjectField(gPlayerClass, field));
  if (Failed(env) || current) return;
  LocalRef cls(env, env->FindClass(name.c_str()));
  if (Failed(env) || !cls) {
    log::EngineError("jni host: no activity class " + name + " on the class path");
    return;
  }
  jmethodID ctor = env->GetMethodID(static_cast<jclass>(cls.get()), "<init>", "()V");
  if (Failed(env) || !ctor) return;
  LocalRef activity(env, env->NewObject(static_cast<jclass>(cls.get()), ctor));
  if (Failed(env) || !activity) return;
  env->SetStaticObjectField(gPlayerClass, field, activity.get());
  Failed(env);
}
#endif

class JniBackend : public Backend {
 public:
  void Call(const std::string& method) override {
    CallLater(method, "()V", [](JNIEnv* env, jobject activity, jmethodID id) {
      env->CallVoidMethod(activity, id);
    });
  }

  void Call(const std::string& method, const std::string& a, const std::string& b,
            const std::string& c) override {
    CallLater(method, kThreeStrings, [&](JNIEnv* env, jobject activity, jmethodID id) {
      LocalRef ja(env, ToJava(env, a));
      LocalRef jb(env, ToJava(env, b));
      LocalRef jc(env, ToJava(env, c));
      if (!ja || !jb || !jc) return;
      env->CallVoidMethod(activity, id, ja.get(), jb.get(), jc.get());
    });
  }

 private:
  template <class Fn>
  static void CallLater(const std::string& method, const char* signature, Fn call) {
    std::lock_guard lock(gVmMutex);
    JNIEnv* env = CurrentEnv();
    if (!env || !gPlayerClass) return;
    if (Failed(env)) return;  // never call on with an exception left over
    LocalRef player(env, env->NewLocalRef(gPlayerClass));
    if (!player) return;
    auto cls = static_cast<jclass>(player.get());
    jfieldID field = env->GetStaticFieldID(cls, kActivityField, kActivityType);
    if (Failed(env) || !field) return;
    LocalRef activity(env, env->GetStaticObjectField(cls, field));
    if (Failed(env) || !activity) return;
    LocalRef activityClass(env, env->GetObjectClass(activity.get()));
    if (Failed(env) || !activityClass) return;
    jmethodID id =
        env->GetMethodID(static_cast<jclass>(activityClass.get()), method.c_str(), signature);
    if (Failed(env) || !id) return;
    call(env, activity.get(), id);
    Failed(env);
  }
};

}  // namespace

std::unique_ptr<Backend> MakeJniBackend() {
  std::lock_guard lock(gVmMutex);
  std::string error;
#ifndef __ANDROID__
  if (!gVm && !StartDesktopVm(error)) {
    log::EngineError("jni host: " + error);
    return nullptr;
  }
#endif
  JNIEnv* env = CurrentEnv();
  if (!env) {
    log::EngineError("jni host: no Java VM in this process");
    return nullptr;
  }
  if (!BindPlayerClass(env)) {
    log::EngineError(std::string("jni host: the player class ") + kPlayerClass + " cannot be used");
    return nullptr;
  }
#ifndef __ANDROID__
  InstallDesktopActivity(env);
#endif
  return std::make_unique<JniBackend>();
}

}  // namespace plat::host

// The Android player loads the game library: keep the VM and bind the player class on this thread,
// which sees the app's classes.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  std::lock_guard lock(plat::host::gVmMutex);
  plat::host::gVm = vm;
  if (JNIEnv* env = plat::host::CurrentEnv()) plat::host::BindPlayerClass(env);
  return JNI_VERSION_1_6;
}

#else

namespace plat::host {
std::unique_ptr<Backend> MakeJniBackend() {
  log::EngineError("jni host: this build has no JNI");
  return nullptr;
}
}  // namespace plat::host

#endif
