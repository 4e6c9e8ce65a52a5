#pragma once

#include <QObject>

// Quits the Qt event loop on SIGINT or SIGTERM, so the program ends through its clean stop.
// The handler only writes a byte to a pipe; the loop reads it.
void quit_event_loop_on_termination(QObject* parent);
