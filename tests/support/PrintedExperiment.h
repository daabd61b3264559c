#pragma once

#include <cstdint>
#include <functional>

#include <QtTest>

#include "core/app/Experiment.h"
#include "core/datafile/DataFile.h"
#include "core/display/ChannelView.h"
#include "support/FakePrompter.h"

namespace talvane::testing {

// An experiment with a work file holding records, as the window would have it.
struct PrintedExperiment {
    FakePrompter prompter;
    Experiment experiment{prompter, '.'};
    ChannelViews views;  // the display's, as a new experiment leaves them

    PrintedExperiment() {
        float duration = 0.012f;
        experiment.NewExperiment(duration);
        experiment.SnapshotDefaults();
        experiment.Channel[0].UnitsPerLevel = 0.0732421875f;
        for (ChannelView& view : views)
            view = DefaultChannelView(experiment.FileHeader.NumSamples);
    }

    // Stores a record whose sample i is level(i) and lists it for display.
    void AddRecord(const std::function<int(int)>& level) {
        TFileHeader& header = experiment.FileHeader;
        for (int i = 0; i < header.NumSamples; ++i) {
            experiment.SweepBuffer[i] = static_cast<int16_t>(level(i));
        }
        TRecordHeader record;
        record.Status = "ACCEPTED";
        record.RecType = "TEST";
        record.SampleInterval = 1e-5f;
        record.ChannelVoltageRange = {0.15f, 0.15f};
        int n = header.NumRecords + 1;
        record.Number = static_cast<float>(n);
        QVERIFY(SaveRecord(header, record, n, experiment.SweepBuffer));
        header.NumRecords = n;
        experiment.DisplayedRecords.UpdateDisplayedRecords(n);
    }
};

}  // namespace talvane::testing
