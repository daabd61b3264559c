/*
 * Test scaffolding for the analysis windows. Run drives the real sweep state machine to completion
 * with recording fakes in place of a window, and the free functions read back and check the files
 * that exports write.
 */
#pragma once

#include <QFile>
#include <QWidget>
#include <QXmlStreamReader>
#include <QtTest>

#include "core/app/Experiment.h"
#include "core/app/RecordingSweepView.h"
#include "core/app/SweepController.h"
#include "core/model/FakeSweepInputs.h"
#include "support/FakePrompter.h"

namespace talvane::testing {

// A run of real sweeps: the sweep state machine with a window that draws nothing.
struct Run {
    explicit Run(char separator = '.')
        : experiment(prompter, separator), controller(experiment, view, view, inputs) {
        controller.StartUp();
        tickUntilIdle();
    }
    // Ticks at least once, so a request just made gets its first step before idle() is asked. It
    // gives up silently after 5000 ticks.
    void tickUntilIdle() {
        int ticks = 0;
        do {
            controller.Tick();
        } while (!controller.idle() && ++ticks < 5000);
    }
    void sweeps(int count, StimulusMode mode) {
        inputs.Mode = mode;
        for (int i = 0; i < count; ++i) {
            // A failed check returns from this function only; the caller carries on with too few
            // records.
            QVERIFY(controller.RequestSweep());
            tickUntilIdle();
        }
    }

    // Members are built in this order: experiment takes prompter, and controller takes experiment,
    // view and inputs.
    FakePrompter prompter;
    Experiment experiment;
    RecordingSweepView view;
    FakeSweepInputs inputs;
    SweepController controller;
};

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool ParsesAsSvg(const QByteArray& bytes) {
    QXmlStreamReader reader(bytes);
    bool sawSvg = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QStringLiteral("svg"))
            sawSvg = true;
    }
    return sawSvg && !reader.hasError();
}

// With TALVANE_SCREENSHOT_DIR set, saves what `widget` shows there for a person to look at.
inline void SaveShot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("TALVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}

}  // namespace talvane::testing
