/*
 * Hands each panic's message to the process-wide hook unless a PanicQuiet lives on the calling
 * thread, then always throws Panic; hooks swap atomically, quiet counts are per thread.
 */
#include "panic.h"
#include "panic_quiet.h"

#include <atomic>
#include <cstdio>

namespace {
void default_hook(const std::string& message) { std::fprintf(stderr, "panic: %s\n", message.c_str()); }
std::atomic<PanicHook> g_hook{default_hook};
thread_local int t_quiet = 0;  // how many PanicQuiet live on this thread
}  // namespace

PanicHook panic_set_hook(PanicHook hook) { return g_hook.exchange(hook ? hook : default_hook); }

PanicQuiet::PanicQuiet() { ++t_quiet; }
PanicQuiet::~PanicQuiet() { --t_quiet; }

void qor_panic(std::string message) {
  if (t_quiet == 0) g_hook.load()(message);
  throw Panic(std::move(message));
}
