#include "core/app/Annotations.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/app/ExperimentFile.h"
#include "core/app/SweepSession.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

TEST(AnnotationsTest, ANoteShowsWithoutItsPaddingAndIsStoredAsTyped) {
    struct Case {
        std::string Stored, Shown;
    };
    const Case cases[] = {
        {std::string(16, ' '), ""},
        {"TTX 0.2uM       ", "TTX 0.2uM"},
        {"  indented      ", "  indented"},
        {std::string("zeros\0\0\0", 8), "zeros"},
        {"sixteen chars ok", "sixteen chars ok"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownNote(c.Stored), c.Shown) << '"' << c.Stored << '"';
    EXPECT_EQ(StoredNote("first note, longer than 16"), "first note, long");
    EXPECT_EQ(StoredNote("short"), "short");
}

TEST(AnnotationsTest, TheHintAndBlanksSayNothing) {
    EXPECT_FALSE(SaysSomething(""));
    EXPECT_FALSE(SaysSomething("   "));
    EXPECT_FALSE(SaysSomething(" Put Name/Group/Experiment info. here "));
    EXPECT_TRUE(SaysSomething("Group 4"));
    EXPECT_TRUE(SaysSomething(" Put Name/Group/Experiment info. here, group 4"));
}

// The window at start-up, with a folder for experiment files.
class AnnotationsSessionTest : public testing::SweepSession {
  protected:
    // What typing into "Comments" does: the change handler copies the text into the header.
    void TypeComment(const std::string& text) {
        view.identLine = text;
        experiment.FileHeader.IdentLine = text;
        experiment.FileHeader.HeaderChanged = true;
    }

    // An experiment file of one record whose comment line is `comment` and whose note is blank.
    std::string SavedExperiment(const std::string& name, const std::string& comment) {
        testing::HeadlessSession other;
        other.experiment.FileHeader.IdentLine = comment;
        other.Sweep();
        const std::string path = dir.file(name);
        EXPECT_TRUE(SaveExperimentAs(other.experiment, path));
        return path;
    }

    std::string HeaderOfWorkFile() {
        const auto bytes = testing::ReadBytes(experiment.FileHeader.FileName);
        return {bytes.begin(), bytes.begin() + std::min<size_t>(512, bytes.size())};
    }

    testing::TempDir dir;
};

// The "Comments" box and the file header's identification line agree at all times, and a
// comment the student typed is not replaced by nothing.
TEST_F(AnnotationsSessionTest, TheCommentLineAndItsBoxAgreeThroughNewExperimentAndLoad) {
    EXPECT_EQ(experiment.FileHeader.IdentLine, "");
    EXPECT_EQ(view.identLine, "");

    TypeComment("Group 4");
    Sweep();
    prompter.answers = {true};
    ASSERT_TRUE(experiment.ConfirmDiscardUnsaved());
    controller.NewExperiment();
    TickUntilIdle();
    EXPECT_EQ(experiment.FileHeader.IdentLine, "Group 4");
    EXPECT_EQ(view.identLine, "Group 4");
    EXPECT_NE(HeaderOfWorkFile().find("\r\nID=Group 4\r\n"), std::string::npos);

    // A new sweep length starts a new work file: the comment goes on.
    inputs.DisplayDuration = 0.02f;
    Sweep();
    EXPECT_EQ(experiment.FileHeader.NumSamples, 1792);
    EXPECT_EQ(experiment.FileHeader.IdentLine, "Group 4");

    // A file without a comment of its own keeps the student's.
    ASSERT_TRUE(
        LoadExperimentFile(experiment, controller,
                           SavedExperiment("plain.qel", " Put Name/Group/Experiment info. here ")));
    TickUntilIdle();
    EXPECT_EQ(experiment.FileHeader.IdentLine, "Group 4");
    EXPECT_EQ(view.identLine, "Group 4");

    // A file with its own comment brings it.
    ASSERT_TRUE(LoadExperimentFile(experiment, controller,
                                   SavedExperiment("group7.qel", "Group 7, Ca 0.5 mM")));
    TickUntilIdle();
    EXPECT_EQ(experiment.FileHeader.IdentLine, "Group 7, Ca 0.5 mM");
    EXPECT_EQ(view.identLine, "Group 7, Ca 0.5 mM");
    controller.Tick();  // the header reaches the work file at an idle tick
    EXPECT_NE(HeaderOfWorkFile().find("\r\nID=Group 7, Ca 0.5 mM\r\n"), std::string::npos);
}

// A loaded note of 16 blanks shows as an empty box: a note typed into it is stored as typed,
// not after 16 blanks.
TEST_F(AnnotationsSessionTest, ANoteTypedAfterALoadedBlankNoteIsStoredAsTyped) {
    ASSERT_TRUE(LoadExperimentFile(experiment, controller, SavedExperiment("blank.qel", "")));
    TickUntilIdle();
    ASSERT_EQ(experiment.CurrentRecord.Header.Ident, std::string(16, ' '));
    EXPECT_EQ(view.annotation, "");

    view.annotation += "TTX 0.2uM";  // typed after what the box shows
    Sweep();
    const std::optional<Record> record = experiment.ReadRecord(2);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Header.Ident, "TTX 0.2uM       ");
    EXPECT_EQ(view.annotation, "TTX 0.2uM");
}

}  // namespace
}  // namespace talvane
