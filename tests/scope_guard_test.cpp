// Tests of the scope guard that gives back what a run took: its step runs once, on
// every way out of the scope, and guards made one after another run the other way
// round, so that what was taken last is given back first.
#include "scope_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Leaves its scope early when `early` is set, else at its end, after the guard made
// first has taken its mark and the second its own; the steps note their order in
// `steps`.
int guarded(bool early, std::string &steps) {
  const scope_guard first{[&steps] { steps += "1"; }};
  if (early)
    return 1;
  const scope_guard second{[&steps] { steps += "2"; }};
  steps += "body ";
  return 2;
}

TEST(ScopeGuard, RunsItsStepOnceOnEveryWayOut) {
  std::string steps;
  EXPECT_EQ(guarded(true, steps), 1);
  EXPECT_EQ(steps, "1") << "an early return";
  steps.clear();
  EXPECT_EQ(guarded(false, steps), 2);
  EXPECT_EQ(steps, "body 21") << "the end of the scope: the second guard first";
}

TEST(ScopeGuard, RunsNothingBeforeItsScopeEnds) {
  int runs = 0;
  {
    const scope_guard counting{[&runs] { ++runs; }};
    EXPECT_EQ(runs, 0);
  }
  EXPECT_EQ(runs, 1);
}

} // namespace
