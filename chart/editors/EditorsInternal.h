#pragma once
// Private to chart/editors: small helpers its units share.

// Runs Fn when the scope ends, also when an exception leaves it: restores a
// flag, a cursor or a clip whatever happens in between.
template <class F>
struct TFinally {
  F Fn;
  ~TFinally() { Fn(); }
};
template <class F>
TFinally(F) -> TFinally<F>;
