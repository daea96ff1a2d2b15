// The process runs with umask 077 so that all it and WebKit create is the
// person's alone. Programs it starts for the person (a browser, a mail
// program, the process after a restart) and files the person saves outside
// the data folder get the umask the person started it with instead.
#pragma once

#include <sys/types.h>

namespace shell {

/** Remembers the umask the process was started with, then sets 077. Called once, first thing. */
void make_own_files_private();

/** The umask remembered by `make_own_files_private`; the current one before that. */
mode_t person_umask();

/**
 * Gives the remembered umask back to the calling process. Async-signal-safe:
 * meant for a child's setup between fork and exec.
 */
void give_person_umask_back();

}  // namespace shell
