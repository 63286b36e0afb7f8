// The module object, its city lookup and its registration.
#include "regional_policy/area_ad_mgr.h"

#include <algorithm>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/data/json_record.h"
#include "platform/log/log.h"
#include "platform/web/web.h"

namespace regional_policy {

const std::array<std::string_view, 18> AreaAdMgr::kRestrictedCities = {
    "北京市", "上海市", "广州市", "深圳市", "重庆市", "南京市", "厦门市", "杭州市", "西安市",
    "武汉市", "合肥市", "成都市", "长沙市", "福州市", "东莞市", "天津市", "苏州市", "郑州市"};

AreaAdMgr* AreaAdMgr::Ins() {
  plat::Engine& e = plat::engine();
  if (AreaAdMgr* found = e.FindFirst<AreaAdMgr>()) return found;
  plat::SceneObject& holder = e.CreateObject("AreaAdMgr");
  AreaAdMgr& created = holder.Add<AreaAdMgr>();
  e.MarkPersistent(holder);
  return &created;
}

void AreaAdMgr::CreateInstance() {
  RequestAdress();
  RequestSpecialDay();
}

void AreaAdMgr::RequestAdress() {
  if (!禁区判断) StartRoutine(CityRequestRoutine());
  // Set even when the request fails: one request per module object.
  禁区判断 = true;
}

void AreaAdMgr::ELog(std::string_view, plat::ObjectRef) {}

plat::Routine AreaAdMgr::CityRequestRoutine() {
  std::string endpoint = plat::settings::Get("geo.endpoint");
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  // The player's location goes over verified HTTPS only.
  if (!endpoint.starts_with("https://")) {
    plat::log::Error("Failed to get city address: " +
                     std::string(endpoint.empty()
                                     ? "no geolocation endpoint is set (geo.endpoint)"
                                     : "the geolocation endpoint is not an https address"));
    co_return;
  }
  plat::web::GetOptions options;
  options.caBundle = plat::settings::Get("geo.ca_bundle");
  options.timeoutSeconds = std::max(1, plat::settings::GetInt("geo.timeout_seconds", 15));
  std::shared_ptr<plat::web::Request> request = plat::web::Get(endpoint + "/getIp", options);
  // The wait holds a plain pointer: the routine's own reference keeps the request alive.
  plat::web::Request* pending = request.get();
  co_await plat::WaitUntil([pending] { return pending->done(); });

  if (!request->error().empty()) {
    plat::log::Error("Failed to get city address: " + request->error());
    co_return;
  }
  AddressResponseBody body;
  std::string error;
  if (!plat::data::ReadJsonRecord(request->text(), body, error)) {
    plat::log::EngineError("AreaAdMgr: unreadable geolocation answer: " + error);
    co_return;
  }
  plat::log::Info(body.data.city);
  是禁区 = std::find(kRestrictedCities.begin(), kRestrictedCities.end(), body.data.city) !=
           kRestrictedCities.end();
}

void AreaAdMgr::Describe(plat::TypeBuilder<AreaAdMgr>& t) {
  t.field(&AreaAdMgr::是禁区, "是禁区");
  t.op(&AreaAdMgr::CreateInstance, "CreateInstance");
  t.op(&AreaAdMgr::RequestAdress, "RequestAdress");
  t.op(&AreaAdMgr::RequestSpecialDay, "RequestSpecialDay");
  t.property("禁区判断", [](const AreaAdMgr& m) { return m.禁区判断; });
  t.property("gotSpecialDayInfo", [](const AreaAdMgr& m) { return m.gotSpecialDayInfo; });
  t.property("specialDayCount",
             [](const AreaAdMgr&) { return static_cast<int>(specialDayList.specialDays.size()); });
  t.property("bjNow", [](const AreaAdMgr&) { return bjNow(); });
  t.property("InFreeTime", [](const AreaAdMgr&) { return InFreeTime(); });
  t.property("IsWeekend", [](const AreaAdMgr&) { return IsWeekend(); });
  t.property("IsWorkDay", [](const AreaAdMgr& m) { return m.IsWorkDay(); });
}

namespace {

plat::AutoRegister<AreaAdMgr> registered("AreaAdMgr");

// Starts the module once, at the app's first frame, when the publisher's endpoint is configured.
// Builds and test runs without one leave it dormant; clients may still start it through Ins.
class PolicyStarter final : public plat::EngineSystem {
 public:
  void BeginFrame() override {
    if (started_) return;
    started_ = true;
    if (!plat::settings::Get("geo.endpoint").empty()) AreaAdMgr::Ins()->CreateInstance();
  }

 private:
  bool started_ = false;
};

plat::SystemInstaller installer([](plat::Engine& e) {
  e.AddSystem(std::make_unique<PolicyStarter>());
});

}  // namespace

}  // namespace regional_policy
