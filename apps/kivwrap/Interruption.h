#ifndef KIV_APPS_KIVWRAP_INTERRUPTION_H_
#define KIV_APPS_KIVWRAP_INTERRUPTION_H_

// SIGINT, SIGTERM and SIGHUP end a run at its next edit unit, on the path of a failed run: the
// handler only notes the signal, and the frame loop and the end of the run look at the note.
// A blocked read or write is not restarted, so that a run waiting on a pipe stops too.
void catch_interruptions();

// The signal that asked the run to stop, 0 while none has.
int interruption_signal();

#endif
