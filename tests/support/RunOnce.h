#pragma once
// Runs a start-up once per test program, the first time a test asks for it:
// libraries fill tables and register classes that the tests then share.
// Each lambda has a type of its own, so each call site keeps its own flag.
//
//   inline void StartTextsForTests() { RunOnce([] { PlotConstStartup(); }); }

template <class F>
void RunOnce(F Start) {
  [[maybe_unused]] static const bool Done = (Start(), true);
}
