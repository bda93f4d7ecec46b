// A tiny library for the run-time loading tests.
extern "C" int LvProbeAnswer() { return 42; }
