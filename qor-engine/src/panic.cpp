#include "panic.h"

#include <atomic>
#include <cstdio>

namespace {
void default_hook(const std::string& message) { std::fprintf(stderr, "panic: %s\n", message.c_str()); }
std::atomic<PanicHook> g_hook{default_hook};
}  // namespace

PanicHook panic_set_hook(PanicHook hook) { return g_hook.exchange(hook ? hook : default_hook); }

void qor_panic(std::string message) {
  g_hook.load()(message);
  throw Panic(std::move(message));
}
