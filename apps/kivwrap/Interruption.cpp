#include "apps/kivwrap/Interruption.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile sig_atomic_t g_signal = 0;

extern "C" void note_signal(int signal) {
  if (g_signal == 0) g_signal = signal;
}

}  // namespace

void catch_interruptions() {
  struct sigaction action = {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // a signal ignored from the start (a run under nohup) stays ignored
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int interruption_signal() { return g_signal; }
