#pragma once
// Deferred termination: steps that a request to end the program must not cut half-way. A
// request that the window thread cannot take in time ends the process from the signal reader's
// thread (Application); that thread first waits for a running deferral to end. Plain C++ (no
// Qt), so that the list files and their fuzz targets can use it.

// Defers the end of the process for as long as it lives (a critical section): a list file
// being rewritten in place, which a cut would leave short.
class TTerminationDeferral {
public:
    TTerminationDeferral();
    ~TTerminationDeferral();
    TTerminationDeferral(const TTerminationDeferral&) = delete;
    TTerminationDeferral& operator=(const TTerminationDeferral&) = delete;
};

// Whether a request to end the program has come. Any thread may ask; a wait that could hold up
// the start (the sound server's answer) gives up when it has, so the program ends in order.
bool EndRequested();
// Said by the thread that reads the requests.
void NoteEndRequested();

// Waits for the deferral that is running, if any, and keeps others from starting: for the
// moment just before the process ends. Never called on the thread that runs the steps.
void EndTerminationDeferrals();
