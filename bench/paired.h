// One figure of ours beside its peer's, measured in the same repetition so
// that a busy machine slows both alike: ours as the iteration's time, the
// peer's as the counter peer_ms. A thrown error skips the benchmark with
// its message.
#pragma once

#include <benchmark/benchmark.h>

#include <exception>

namespace vorlix::bench {

template <typename Ours, typename Peer>
void Paired(benchmark::State& state, Ours ours, Peer peer) {
  double peerSeconds = 0;
  try {
    for (auto _ : state) {
      state.SetIterationTime(ours());
      peerSeconds += peer();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["peer_ms"] = 1000 * peerSeconds / static_cast<double>(state.iterations());
}

}  // namespace vorlix::bench
