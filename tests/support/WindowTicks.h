#pragma once

#include <QPushButton>

#include "gui/app/MainWindow.h"

namespace talvane::testing {

// Ticks the window's sweep machine until nothing is left to do; returns the number of ticks.
inline int TickUntilIdle(TForm1& window) {
    int ticks = 0;
    do {
        window.Timer1Timer();
        ++ticks;
    } while (!window.controller().idle() && ticks < 20000);
    return ticks;
}

// "Do Sweep" clicked, and every tick until the machine is idle again.
inline void Sweep(TForm1& window) {
    window.bRecord->click();
    TickUntilIdle(window);
}

}  // namespace talvane::testing
