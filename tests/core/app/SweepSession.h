#pragma once

#include <gtest/gtest.h>

#include "core/app/Experiment.h"
#include "core/app/RecordingSweepView.h"
#include "core/app/SweepController.h"
#include "core/model/FakeSweepInputs.h"
#include "support/FakePrompter.h"

namespace talvane::testing {

// The window at start-up, without a display: a new experiment, the defaults taken, full
// ranges, the first redisplay done.
struct HeadlessSession {
    HeadlessSession() : experiment(prompter, '.'), controller(experiment, view, view, inputs) {
        controller.StartUp();
        TickUntilIdle();
    }

    // Ticks until nothing is left to do (at least one tick); returns the number of ticks.
    int TickUntilIdle() {
        int ticks = 0;
        do {
            controller.Tick();
            ++ticks;
        } while (!controller.idle() && ticks < 20000);
        return ticks;
    }

    // "Do Sweep" and every tick until the machine is idle again.
    int Sweep() {
        EXPECT_TRUE(controller.RequestSweep());
        return TickUntilIdle();
    }

    FakePrompter prompter;
    Experiment experiment;
    RecordingSweepView view;
    FakeSweepInputs inputs;
    SweepController controller;
};

// A test on such a session.
class SweepSession : public ::testing::Test, protected HeadlessSession {};

}  // namespace talvane::testing
