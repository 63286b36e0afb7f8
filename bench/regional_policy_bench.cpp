// IsWorkDay as a client would call it: it reads the device clock and searches the holiday table.
// Listed dates near the table's end are the longest search; unlisted dates search it all.
#include <benchmark/benchmark.h>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "regional_policy/area_ad_mgr.h"

namespace {

void IsWorkDayAt(benchmark::State& state, const char* iso) {
  plat::Engine e;
  regional_policy::AreaAdMgr* mgr = regional_policy::AreaAdMgr::Ins();
  mgr->RequestSpecialDay();
  int64_t ms = 0;
  plat::clock::ParseIso8601(iso, ms);
  plat::clock::SetNowUtcMs(ms);
  plat::clock::SetZone("UTC+8");
  for (auto _ : state) benchmark::DoNotOptimize(mgr->IsWorkDay());
}

void BM_IsWorkDay_FirstEntry(benchmark::State& s) {
  IsWorkDayAt(s, "2024-01-01T10:00:00+08:00");
}
void BM_IsWorkDay_LastEntry(benchmark::State& s) {
  IsWorkDayAt(s, "2024-10-12T10:00:00+08:00");
}
void BM_IsWorkDay_Unlisted(benchmark::State& s) {
  IsWorkDayAt(s, "2025-03-05T10:00:00+08:00");
}
BENCHMARK(BM_IsWorkDay_FirstEntry);
BENCHMARK(BM_IsWorkDay_LastEntry);
BENCHMARK(BM_IsWorkDay_Unlisted);

}  // namespace

BENCHMARK_MAIN();
