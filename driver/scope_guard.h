// A step that runs when a scope ends, whichever way it ends: what a run took (the input
// file, a block of memory) is given back on every path out of it, however many returns
// the run has.
#pragma once

// scope_guard runs its step, a function object taking nothing, once, as the guard goes
// out of scope. It is neither copied nor moved, so that no other object runs the step
// again. A plain template with no library behind it: the program links the C library
// alone.
template <typename Step> class scope_guard {
public:
  explicit scope_guard(Step step) : step_(step) {}
  scope_guard(const scope_guard &) = delete;
  scope_guard &operator=(const scope_guard &) = delete;
  ~scope_guard() { step_(); }

private:
  Step step_;
};
