// Framework hot paths: the frame loop's walk, one scheduler frame over many waiting routines and
// over routines whose waits fire (beside a bare C++20 resume, their floor),
// a pool hand-out and give-back, and a state switch. Each reports heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/UpdateManager.h"
#include "game/framework/Coroutine.h"
#include "game/framework/ObjectPool.h"
#include "support/CountingAllocator.h"

namespace {

// The frame loop with its frame phase callable from here.
class BenchUpdateManager : public ORVEX::Manager::UpdateManager {
 public:
  void Start() { OnStart(); }
  void Frame() { OnFrame(); }
};

struct Ticker : IUpdate {
  void GameUpdate() override { benchmark::DoNotOptimize(++ticks); }
  int ticks = 0;
};

void BM_UpdateManagerFrameWalk(benchmark::State& state) {
  engine::World world;
  auto* um = world.CreateObject("[UpdateManager]")->AddComponent<BenchUpdateManager>();
  um->Start();
  std::vector<Ticker> tickers(static_cast<size_t>(state.range(0)));
  for (Ticker& t : tickers) um->Regist(&t, UpdateMode::Update);
  um->Frame();
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) um->Frame();
  EMBER_COUNT_ALLOCS_END(state);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateManagerFrameWalk)->Arg(1)->Arg(10)->Arg(1000);

engine::Routine WaitsForever() {
  // 1e9 less 0.02 is still 1e9 in 32-bit floats: the wait never ends.
  ORVEX::Coroutine::WaitForSeconds wait(1e9f);
  co_yield &wait;
}

void BM_CoroutineFrameWaitingRoutines(benchmark::State& state) {
  engine::World world;
  auto& cm = ORVEX::Coroutine::CoroutineManager::Instance();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) cm.Start(WaitsForever());
  cm.UpdateCoroutine();  // first steps: every routine now waits
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) cm.UpdateCoroutine();
  EMBER_COUNT_ALLOCS_END(state);
  // Seconds per routine (shown with an SI prefix, "n" for nanoseconds).
  state.counters["per_routine"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoroutineFrameWaitingRoutines)->Arg(10000);

engine::Routine FiresEveryFrame() {
  // Under one scheduler step: each tick ends the wait, so the routine resumes and offers it again.
  ORVEX::Coroutine::WaitForSeconds wait(0.01f);
  for (;;) co_yield &wait;
}

// Walks over state.range(0) routines made by `make`, kept by their handles; with
// `startsPerWalk`, a walk runs after that many starts (spreading the routines' waits over the
// walks), else once all have started.
void WalkStartedRoutines(benchmark::State& state, engine::Routine (*make)(), int startsPerWalk) {
  engine::World world;
  auto& cm = ORVEX::Coroutine::CoroutineManager::Instance();
  const int n = static_cast<int>(state.range(0));
  std::vector<std::shared_ptr<ORVEX::Coroutine::Coroutine>> started;
  for (int i = 0; i < n; ++i) {
    started.push_back(cm.Start(make()));
    if (startsPerWalk > 0 && i % startsPerWalk == 0) cm.UpdateCoroutine();
  }
  cm.UpdateCoroutine();
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) cm.UpdateCoroutine();
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["per_routine"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (auto& c : started) cm.Stop(c);
  cm.UpdateCoroutine();
}

void BM_CoroutineFrameFiringWaits(benchmark::State& state) { WalkStartedRoutines(state, &FiresEveryFrame, 0); }
BENCHMARK(BM_CoroutineFrameFiringWaits)->Arg(10000);

engine::Routine WaitsTenSecondsAgainAndAgain() {
  // 501 scheduler steps a wait (ten seconds in 32-bit steps of 0.02): a long wait that ends.
  ORVEX::Coroutine::WaitForSeconds wait(10.0f);
  for (;;) co_yield &wait;
}

// Routines on long waits that do end, each resumed once every 501 walks; a walk after every 20
// starts spreads the resumes over the walks.
void BM_CoroutineFrameLongWaits(benchmark::State& state) {
  WalkStartedRoutines(state, &WaitsTenSecondsAgainAndAgain, static_cast<int>(state.range(0)) / 501 + 1);
}
BENCHMARK(BM_CoroutineFrameLongWaits)->Arg(10000);

// The floor of both: a bare C++20 coroutine that does nothing but suspend, resumed once per frame
// each, from a plain list of handles.
struct BareTask {
  struct promise_type {
    BareTask get_return_object() { return {engine::co::coroutine_handle<promise_type>::from_promise(*this)}; }
    engine::co::suspend_always initial_suspend() noexcept { return {}; }
    engine::co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  engine::co::coroutine_handle<promise_type> handle;
};

BareTask SuspendsForever() {
  for (;;) co_await engine::co::suspend_always{};
}

void BM_BareCoroutineResume(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<engine::co::coroutine_handle<BareTask::promise_type>> handles;
  for (int i = 0; i < n; ++i) handles.push_back(SuspendsForever().handle);
  for (auto _ : state)
    for (auto h : handles) h.resume();
  state.counters["per_routine"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (auto h : handles) h.destroy();
}
BENCHMARK(BM_BareCoroutineResume)->Arg(10000);

void BM_ObjectPoolHandOutAndGiveBack(benchmark::State& state) {
  engine::World world;
  auto& pools = ORVEX::Manager::ObjectPool::Instance();
  engine::SceneObject* src = world.CreateObject("Fire");
  pools.Destory(pools.Instantiate(src));
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    engine::SceneObject* fire = pools.Instantiate(src);
    benchmark::DoNotOptimize(fire);
    pools.Destory(fire);
  }
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_ObjectPoolHandOutAndGiveBack);

struct Listener {
  void Hit() { benchmark::DoNotOptimize(++hits); }
  int hits = 0;
};

void BM_GameManagerSwitchTenActions(benchmark::State& state) {
  engine::World world;
  auto& gm = ORVEX::Manager::GameManager::Instance();
  std::vector<Listener> listeners(10);
  for (Listener& l : listeners)
    gm.RegistStateAction(GameState::Ready, ORVEX::Manager::GameManager::StateAction::Bind<&Listener::Hit>(&l));
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) gm.Switch(GameState::Ready);
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_GameManagerSwitchTenActions);

}  // namespace
