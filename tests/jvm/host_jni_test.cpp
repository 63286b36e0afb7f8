// The jni host backend against a JVM in this process and the Java stand-in host. One JVM per
// process: the first test starts it and it is never destroyed.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>

#include "host/adss.h"
#include "host/host_switches.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"

namespace {

// Finds the JVM already running in this process and returns the calling thread's JNIEnv. The
// result is null when no JVM exists yet or when this thread is not attached to it.
JNIEnv* Env() {
  JavaVM* vm = nullptr;
  jsize n = 0;
  if (JNI_GetCreatedJavaVMs(&vm, 1, &n) != JNI_OK || n == 0) return nullptr;
  JNIEnv* env = nullptr;
  vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  return env;
}

// Each test gets a new engine and backend, but the JVM and the Java host's static state outlive
// it. SetUp therefore installs the host and empties its record, and TearDown uninstalls it again.
class JniHost : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::log::SetPrintToStderr(false);
    plat::ui::RegisterTypes();
    plat::settings::Set("host.jni.classpath", TOYHUNT_HOST_JAR);
    auto backend = plat::host::MakeBackend("jni");
    ASSERT_NE(backend, nullptr);
    engine.AddSystem(std::make_unique<plat::host::HostSystem>(std::move(backend)));
    // Looked up only after the backend is in place, because the first test has no JVM before that.
    env = Env();
    ASSERT_NE(env, nullptr);
    host = env->FindClass("com/toyhunt/standin/StandInHost");
    ASSERT_NE(host, nullptr);
    Static("install");
    // Throws away what is already recorded, so a test compares only its own calls.
    TakeCalls();
  }
  void TearDown() override {
    // gtest runs TearDown even when an ASSERT in SetUp failed, so either pointer may still be null
    // here.
    if (env && host) Static("uninstall");
    if (auto* h = engine.system<plat::host::HostSystem>()) h->SetBackend(nullptr);
  }

  // Calls a static Java method that takes nothing and returns nothing. The ASSERT leaves only this
  // helper, so the calling test carries on after a failure.
  void Static(const char* name) {
    env->CallStaticVoidMethod(host, env->GetStaticMethodID(host, name, "()V"));
    ASSERT_FALSE(env->ExceptionCheck());
  }
  // Returns the calls recorded since the last take, one per line, with a call's name and strings
  // separated by \x1f. The characters are copied before their release, after which c is no longer
  // valid.
  std::string TakeCalls() {
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(
        host, env->GetStaticMethodID(host, "takeCalls", "()Ljava/lang/String;")));
    const char* c = env->GetStringUTFChars(s, nullptr);
    std::string out = c;
    env->ReleaseStringUTFChars(s, c);
    env->DeleteLocalRef(s);
    return out;
  }
  // Has Java deliver the message from a thread of its own, then waits, so a test can run the next
  // frame and expect the message in it.
  void SendFromJavaThread(const std::string& o, const std::string& m, const std::string& v) {
    jmethodID id = env->GetStaticMethodID(
        host, "sendFromThread", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    jstring jo = env->NewStringUTF(o.c_str()), jm = env->NewStringUTF(m.c_str()),
            jv = env->NewStringUTF(v.c_str());
    env->CallStaticVoidMethod(host, id, jo, jm, jv);
    env->DeleteLocalRef(jo);
    env->DeleteLocalRef(jm);
    env->DeleteLocalRef(jv);
    Static("awaitAnswers");
  }

  plat::Engine engine;
  JNIEnv* env = nullptr;
  jclass host = nullptr;
};

TEST_F(JniHost, CallsReachTheJavaHostByName) {
  plat::host::Call("ShowAD_YS");
  plat::host::Call("StartGame");
  plat::host::Call("SetEmail", "邮箱", "setEmail", "-1");
  EXPECT_EQ(TakeCalls(), "ShowAD_YS\nStartGame\nSetEmail\x1f邮箱\x1fsetEmail\x1f-1");
  // The game's own calls go the same way.
  game::ADSS::Ins()->CleanPackageData();
  game::ADSS::RegisterHostSwitch("SetPolicy", "Policy", "setPolicy", "");
  // An empty argument is still passed, which is why the line ends in a separator.
  EXPECT_EQ(TakeCalls(), "CleanPackageData\nSetPolicy\x1fPolicy\x1fsetPolicy\x1f");
}

TEST_F(JniHost, FailedCallsAreDroppedAndTheNextStillWorks) {
  plat::host::Call("NoSuchMethod");
  EXPECT_FALSE(env->ExceptionCheck());
  plat::host::Call("SetEmail");                 // exists only with three strings
  plat::host::Call("MoreGame", "a", "b", "c");  // exists only without arguments
  plat::host::Call("");
  plat::host::Call("Broken");  // throws inside Java
  EXPECT_FALSE(env->ExceptionCheck());
  plat::host::Call("SetZhuXiao", std::string("bad\xff\xfe utf-8"), "setZhuXiao", "-1");
  plat::host::Call("Policy");
  // The four calls with no matching method leave no line. Broken was entered before it threw, and
  // each of the two invalid bytes became one U+FFFD.
  EXPECT_EQ(TakeCalls(),
            "Broken\nSetZhuXiao\x1f"
            "bad\uFFFD\uFFFD utf-8\x1fsetZhuXiao\x1f-1\nPolicy");
}

// A native thread has no JNIEnv until it is attached to the JVM. The join makes sure its call is
// recorded before Policy.
TEST_F(JniHost, CallsFromAnotherThreadAttachIt) {
  std::thread other([] { plat::host::Call("StartGame"); });
  other.join();
  plat::host::Call("Policy");
  EXPECT_EQ(TakeCalls(), "StartGame\nPolicy");
}

// Calls made while no host is installed are lost, not queued: after the second install only
// GameExit shows up.
TEST_F(JniHost, NoActivityDropsTheCall) {
  Static("uninstall");
  plat::host::Call("ShowAD_JL");
  plat::host::Call("SetEmail", "a", "b", "c");
  EXPECT_FALSE(env->ExceptionCheck());
  Static("install");
  plat::host::Call("GameExit");
  EXPECT_EQ(TakeCalls(), "GameExit");
}

TEST_F(JniHost, JavaThreadMessagesArriveOnTheMainThreadNextFrame) {
  int runs = 0;
  std::thread::id ranOn;
  auto& bridge = engine.CreateObject("ADSS").Add<game::ADSS>();
  bridge.rewardCallback = [&] {
    ++runs;
    ranOn = std::this_thread::get_id();
  };
  bridge.ShowAD_JL();  // the stand-in pays out from its own thread
  Static("awaitAnswers");
  EXPECT_EQ(TakeCalls(), "ShowAD_JL");
  // The answer has been given by now, but the callback waits for a frame. It then runs on this
  // thread, so runs and ranOn need no lock.
  EXPECT_EQ(runs, 0);
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  auto& title = engine.CreateObject("标题");
  auto& label = title.Add<plat::Text>();
  title.Add<game::GameName>().EmailNum = &label;
  SendFromJavaThread("标题", "setEmail", "玩具猎人");
  EXPECT_EQ(label.text, "");
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(label.text, "玩具猎人");

  // Only the game's host callbacks are reachable.
  SendFromJavaThread("标题", "SetActiveFlag", "false");
  engine.RunFrame(1.0 / 60);
  EXPECT_TRUE(title.activeFlag());
}

}  // namespace
