// The city lookup against a local HTTPS server started by the test: a throwaway CA and server
// certificate are made with openssl, the server is Python's http.server behind ssl, on loopback
// only, and it exits by itself after a minute.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/log/log.h"
#include "platform/web/web.h"
#include "regional_policy/area_ad_mgr.h"

// POSIX leaves the declaration of environ to the program. Start hands it to posix_spawnp so that
// python3 gets this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using regional_policy::AreaAdMgr;

const char* kServerScript = R"py(
import http.server, os, ssl, sys, threading, time
folder, lifetime = sys.argv[1], float(sys.argv[2])
routes = {
    "/chengdu/getIp": (200, '{"code":0,"data":{"city":"成都市","province":"四川省"}}'),
    "/beijing/getIp": (200, '{"code":0,"data":{"city":"北京"}}'),
    "/notjson/getIp": (200, "<html>busy</html>"),
    "/nodata/getIp": (200, '{"code":0}'),
    "/nocity/getIp": (200, '{"code":0,"data":{"province":"四川省"}}'),
    "/missing/getIp": (404, "no such page"),
    "/broken/getIp": (500, '{"data":{"city":"成都市"}}'),
}
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(folder, "hits.log"), "a") as f:
            f.write(self.path + "\n")
        if self.path.startswith("/silent/"):
            time.sleep(lifetime)
            return
        code, body = routes.get(self.path, (404, "no route"))
        data = body.encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
server.socket = ctx.wrap_socket(server.socket, server_side=True)
threading.Timer(lifetime, lambda: os._exit(0)).start()
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
)py";

// Owns a temporary folder and the Python child process. Start must have returned true before the
// addresses are used. If it fails before the spawn, pid_ is still -1 and the destructor only
// removes the folder.
class GeoServer {
 public:
  // On failure the comma expressions store the reason in error and then return false.
  bool Start(std::string& error) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/toyhunt_geo_XXXXXX";
    if (!mkdtemp(tmpl)) return error = "mkdtemp failed", false;
    dir_ = tmpl;
    std::ofstream(dir_ / "server.py") << kServerScript;
    // The client connects by IP address, so the certificate has to carry that address for the host
    // check. Each unnamed stream closes at the end of its statement, so the files are complete
    // before openssl and python3 read them.
    std::ofstream(dir_ / "ext.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    const std::string d = dir_.string();
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The order matters: the last command signs the server's request with the CA key from the
    // first. The second CA signs nothing and serves as a bundle that cannot verify the server.
    // -nodes leaves the keys without a passphrase, which nobody would be there to type.
    const std::string cmds[] = {
        "openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + d +
            "/ca.pem -days 2 -subj /CN=TestGeoCA",
        "openssl req -x509" + ec + " -keyout " + d + "/other.key -out " + d +
            "/other.pem -days 2 -subj /CN=OtherCA",
        "openssl req" + ec + " -keyout " + d + "/server.key -out " + d +
            "/server.csr -subj /CN=127.0.0.1",
        "openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
            "/ca.key -CAcreateserial -out " + d + "/server.pem -days 2 -extfile " + d + "/ext.cnf",
    };
    for (const std::string& c : cmds)
      if (std::system((c + " >/dev/null 2>&1").c_str()) != 0) return error = "failed: " + c, false;

    std::string script = d + "/server.py", lifetime = "60";
    char* argv[] = {const_cast<char*>("python3"), script.data(), const_cast<char*>(d.c_str()),
                    lifetime.data(), nullptr};
    if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv, environ) != 0)
      return error = "python3 did not start", false;
    // Bounded wait for the server to publish its port.
    for (int i = 0; i < 200 && !fs::exists(dir_ / "port"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The wait above ends after at most 200 x 25 ms = 5 s. If the file is still absent, the read
    // fails and Start reports it.
    std::ifstream in(dir_ / "port");
    if (!(in >> port_)) return error = "the server did not start", false;
    return true;
  }

  // The child is waited for before its folder goes, so it leaves no zombie and cannot write there
  // during the removal. The error_code overload keeps a failed removal from throwing out of the
  // destructor.
  ~GeoServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  std::string Base(const std::string& route) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + route;
  }
  std::string CaFile() const { return (dir_ / "ca.pem").string(); }
  std::string OtherCaFile() const { return (dir_ / "other.pem").string(); }
  // Without a log file the first read fails and the count is 0.
  int Hits() const {
    std::ifstream in(dir_ / "hits.log");
    std::string line;
    int n = 0;
    while (std::getline(in, line)) ++n;
    return n;
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A loopback port with nobody listening.
int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, so bind picks a free one, and getsockname is needed
  // to learn which. The socket never listens and is closed before the number is returned.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

bool Logged(plat::log::Level level, const std::string& text) {
  for (const auto& l : plat::log::Captured())
    if (l.level == level && l.text == text) return true;
  return false;
}

// Looks at error lines only and returns a copy, which stays valid after the capture is cleared.
std::optional<plat::log::Line> LoggedStartingWith(const std::string& prefix) {
  for (const auto& l : plat::log::Captured())
    if (l.level == plat::log::Level::Error && l.text.starts_with(prefix)) return l;
  return std::nullopt;
}

// The certificates and the server are made once for the whole suite because they are slow to set
// up, while each test gets its own engine. Log and settings are shared by the process, so SetUp
// resets the ones used here.
class CityLookup : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new GeoServer;
    // A failed start is only remembered here. SetUp then fails each test with the stored reason
    // instead of using a null server.
    if (!server_->Start(setupError_)) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(server_, nullptr) << setupError_;
    plat::web::Install(*e_);
    plat::log::SetPrintToStderr(false);
    plat::log::ClearCapture();
    plat::settings::Set("geo.ca_bundle", server_->CaFile());
    plat::settings::Set("geo.timeout_seconds", "20");
  }
  void TearDown() override { plat::log::SetPrintToStderr(true); }

  // Frames of 1/60 s until pred holds or `seconds` of real time have passed.
  bool RunUntil(const std::function<bool()>& pred, double seconds = 10) {
    // The limit is in real time because the request goes over a real socket, whatever the engine's
    // clock says. A frame runs before each check. With a predicate that is always false, this
    // simply runs frames for the given time.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      e_->RunFrame(1.0 / 60);
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Starts the module against a route and waits for its answer (a log line of either kind).
  AreaAdMgr* Lookup(const std::string& endpoint) {
    // The endpoint has to be set before CreateInstance starts the request. The capture must also
    // be empty by then, or the wait below would end on an old line.
    plat::settings::Set("geo.endpoint", endpoint);
    AreaAdMgr* mgr = AreaAdMgr::Ins();
    mgr->CreateInstance();
    EXPECT_TRUE(RunUntil([] { return !plat::log::Captured().empty(); }))
        << "no answer from " << endpoint;
    return mgr;
  }

  // Held in an optional so that a test can destroy the engine early and watch the shutdown.
  std::optional<plat::Engine> e_{std::in_place};
  static inline GeoServer* server_ = nullptr;
  static inline std::string setupError_;
};

TEST_F(CityLookup, RestrictedCitySetsTheFlag) {
  AreaAdMgr* mgr = Lookup(server_->Base("chengdu"));
  // The logged line is exactly the city from the reply, with nothing around it.
  EXPECT_TRUE(Logged(plat::log::Level::Info, "成都市"));
  EXPECT_TRUE(mgr->是禁区);
}

TEST_F(CityLookup, AnswersThatDoNotNameARestrictedCity) {
  // All four replies have status 200, so none may log the failure line. A missing "data" or "city"
  // gives an empty city line. For the reply that is not JSON, it is enough that some line arrives
  // without the failure prefix.
  struct Case {
    const char* route;
    const char* infoLine;  // nullptr: no city line
  } cases[] = {{"beijing", "北京"}, {"nodata", ""}, {"nocity", ""}, {"notjson", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    // Without this, the line from the previous route would end the wait at once.
    plat::log::ClearCapture();
    // A fresh module object for each answer: one request per object.
    auto& holder = e_->CreateObject(std::string("geo_") + c.route);
    auto& mgr = holder.Add<AreaAdMgr>();
    plat::settings::Set("geo.endpoint", server_->Base(c.route));
    mgr.CreateInstance();
    ASSERT_TRUE(RunUntil([] { return !plat::log::Captured().empty(); }));
    EXPECT_FALSE(mgr.是禁区);
    if (c.infoLine) {
      EXPECT_TRUE(Logged(plat::log::Level::Info, c.infoLine));
    }
    EXPECT_FALSE(LoggedStartingWith("Failed to get city address: ").has_value());
  }
}

TEST_F(CityLookup, SecondStartSendsNoSecondRequest) {
  // The server is shared by the suite and its log keeps growing, so only the difference counts.
  int before = server_->Hits();
  AreaAdMgr* mgr = Lookup(server_->Base("chengdu"));
  ASSERT_TRUE(mgr->是禁区);
  mgr->CreateInstance();
  mgr->RequestAdress();
  // Gives a wrongly sent second request half a second to reach the server before the hits are
  // counted.
  RunUntil([] { return false; }, 0.5);
  EXPECT_EQ(server_->Hits(), before + 1);
  EXPECT_EQ(plat::log::Captured().size(), 1u);
}

TEST_F(CityLookup, FailuresLogTheErrorAndLeaveTheFlagFalse) {
  // The reply of "broken" names a restricted city, but status 500 must keep it from counting. An
  // empty errorStart matches any text, so for the closed port only the presence of a detail is
  // checked. The fourth case reaches a working server but trusts the wrong CA. The last two are
  // refused for the address itself.
  struct Case {
    std::string endpoint, caBundle, errorStart;
  } cases[] = {
      {server_->Base("missing"), server_->CaFile(), "HTTP status 404"},
      {server_->Base("broken"), server_->CaFile(), "HTTP status 500"},
      {"https://127.0.0.1:" + std::to_string(ClosedPort()), server_->CaFile(), ""},
      {server_->Base("chengdu"), server_->OtherCaFile(), "SSL certificate problem"},
      {"http://127.0.0.1:" + std::to_string(ClosedPort()), "",
       "the geolocation endpoint is not an https address"},
      {"", "", "no geolocation endpoint is set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint + " with " + c.caBundle);
    plat::log::ClearCapture();
    plat::settings::Set("geo.ca_bundle", c.caBundle);
    plat::settings::Set("geo.endpoint", c.endpoint);
    // A new object for each case, because one that already had its answer would send nothing more.
    auto& mgr = e_->CreateObject("geo").Add<AreaAdMgr>();
    mgr.CreateInstance();
    ASSERT_TRUE(RunUntil([] { return !plat::log::Captured().empty(); }));
    const std::optional<plat::log::Line> line = LoggedStartingWith("Failed to get city address: ");
    ASSERT_TRUE(line.has_value());
    std::string detail = line->text.substr(std::string("Failed to get city address: ").size());
    EXPECT_FALSE(detail.empty());
    EXPECT_TRUE(detail.starts_with(c.errorStart)) << detail;
    EXPECT_FALSE(mgr.是禁区);
    EXPECT_EQ(plat::log::Captured().size(), 1u);
  }
}

TEST_F(CityLookup, SilentServerDoesNotStopTheFrames) {
  // Replaces the 20 s from SetUp, so that the time-out comes well within the 15 s wait at the end.
  plat::settings::Set("geo.timeout_seconds", "2");
  AreaAdMgr* mgr = AreaAdMgr::Ins();
  plat::settings::Set("geo.endpoint", server_->Base("silent"));
  mgr->CreateInstance();
  // With a 2 ms pause per frame, half a second has room for far more than 20 frames. A request
  // that blocked the frame loop would leave only a few.
  uint64_t start = e_->frameCount();
  RunUntil([] { return false; }, 0.5);
  EXPECT_GT(e_->frameCount() - start, 20u);  // frames went on while the request waited
  EXPECT_TRUE(plat::log::Captured().empty());
  EXPECT_FALSE(mgr->是禁区);
  // The request's own time-out ends it with the error line.
  ASSERT_TRUE(RunUntil([] { return !plat::log::Captured().empty(); }, 15));
  // The time-out is reported like any other failure, and the flag stays false.
  EXPECT_TRUE(LoggedStartingWith("Failed to get city address: ").has_value());
  EXPECT_FALSE(mgr->是禁区);
}

TEST_F(CityLookup, ShutdownWithARequestInFlightReturns) {
  // A long time-out: ending the engine must cancel the worker rather than wait for the server.
  plat::settings::Set("geo.timeout_seconds", "600");
  plat::settings::Set("geo.endpoint", server_->Base("silent"));
  AreaAdMgr::Ins()->CreateInstance();
  // Gives the worker time to get its request under way before the engine is destroyed.
  RunUntil([] { return false; }, 0.3);
  auto before = std::chrono::steady_clock::now();
  e_.reset();
  // 10 s is far below both the 600 s time-out and the 60 s for which the server stays silent, so
  // only a cancelled request can pass.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  // A request cancelled by the shutdown logs nothing, not even the failure line.
  EXPECT_TRUE(plat::log::Captured().empty());
}

// Runs without the fixture: Ins only creates the object, and with no CreateInstance call no server
// is needed.
TEST(AreaAdMgrAccess, InsTwiceCreatesOneObject) {
  plat::Engine e;
  AreaAdMgr* first = AreaAdMgr::Ins();
  AreaAdMgr* second = AreaAdMgr::Ins();
  EXPECT_EQ(first, second);
  int named = 0;
  // Each comparison adds 0 or 1, so this counts the roots with that name.
  for (plat::SceneObject* root : e.Roots()) named += root->name() == "AreaAdMgr";
  EXPECT_EQ(named, 1);
  // The object must be marked persistent by Ins itself, since nothing else here does it.
  EXPECT_TRUE(e.IsPersistent(first->object()));
  EXPECT_EQ(e.FindAll<AreaAdMgr>().size(), 1u);
}

}  // namespace
