// The main of the library's benchmarks: the library's local address list
// is loopback only, so no benchmark sends a packet beyond this host.
#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Never outside loopback, whatever the caller's environment says.
  setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
