/* What the entry points share within the runtime support. */
#pragma once

/* Runs the C++ static initialisers, after which atexit registers with this module. */
void KrMsvcStartModule(void);
/* Runs this thread's thread_local destructors, then what atexit registered, newest first. */
void KrMsvcEndModule(void);
/* Runs the thread_local destructors that the calling thread registered. */
void KrMsvcEndThread(void);
