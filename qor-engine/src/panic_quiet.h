// Quiet panics: while a PanicQuiet lives on a thread, the panics of that thread are not handed to the panic hook
// (panic.h). For work done ahead of its use on a worker thread: a failure there is met again, and reported, where
// the work is needed.
#pragma once

class PanicQuiet {
 public:
  PanicQuiet();
  ~PanicQuiet();
  PanicQuiet(const PanicQuiet&) = delete;
  PanicQuiet& operator=(const PanicQuiet&) = delete;
};
