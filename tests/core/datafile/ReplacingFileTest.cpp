/*
 * Saves through ReplacingFile onto a real file system and checks what is on disk before, during
 * and after the commit. Small helpers set up a starting state, run a whole save in one call and
 * read back contents, names, modes and links. Tests that have to look between WriteAll and Commit
 * hold the object themselves, often in an inner block, so that its destructor has run before the
 * final checks. Regular targets are expected to be replaced through a new file beside them, while
 * pipes and devices are written into. Some cases depend on the user running them, because
 * ownership and folder permissions act differently for the superuser.
 */
#include "core/datafile/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/TestFiles.h"

namespace talvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string Text(const std::string& path) {
    const std::vector<uint8_t> bytes = testing::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

void Put(const std::string& path, const std::string& text) {
    testing::WriteBytes(path, {text.begin(), text.end()});
}

// Result and error text are copied out together, since the ReplacingFile that gave them is
// destroyed when Write returns.
struct Outcome {
    bool Written = false;
    std::string Error;
};

Outcome Write(const std::string& path, const std::string& text) {
    ReplacingFile file(path);
    // A failed WriteAll skips Commit, so the error handed back then is the one WriteAll left.
    const bool written = file.WriteAll(text) && file.Commit();
    return {written, file.error()};
}

// Lists one level of the folder, dot files included, so a leftover temporary file shows up in
// comparisons.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no fixed order; sorting lets tests compare against a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

bool IsLink(const std::string& path) {
    // symlink_status looks at the name itself. Plain status would follow the link and report on
    // its target.
    return fs::is_symlink(fs::symlink_status(path));
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    // Drops the file type but keeps the set-user-ID, set-group-ID and sticky bits along with the
    // nine permission bits.
    return status.st_mode & 07777;
}

class ReplacingFileTest : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(ReplacingFileTest, ANewFileAppearsOnlyAtCommitAndAReplacedOneKeepsItsPermissions) {
    const std::string path = dir.file("out.csv");
    Put(path, "old");
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so a mode that
    // was not carried over would be noticed.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    {
        ReplacingFile file(path);
        ASSERT_TRUE(file.WriteAll("new text"));
        EXPECT_EQ(Text(path), "old");
        EXPECT_EQ(Names(dir.path()).size(), 2u);  // the new file waits beside the old one
        ASSERT_TRUE(file.Commit()) << file.error();
        EXPECT_EQ(file.finalPath(), path);
    }
    EXPECT_EQ(Text(path), "new text");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.csv"});

    // Abandoned before Commit: nothing changes, nothing is left behind.
    {
        ReplacingFile file(path);
        ASSERT_TRUE(file.WriteAll("never"));
    }
    EXPECT_EQ(Text(path), "new text");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.csv"});
}

TEST_F(ReplacingFileTest, ALinkIsWrittenThroughToItsTargetAndStays) {
    const std::string target = dir.file("target.csv");
    const std::string link = dir.file("link.csv");
    Put(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    // The link text is relative, so it resolves from the folder holding the link, not from the
    // working directory.
    fs::create_symlink("target.csv", link);

    const Outcome outcome = Write(link, "through the link");
    ASSERT_TRUE(outcome.Written) << outcome.Error;
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(Text(target), "through the link");
    EXPECT_EQ(ModeOf(target), 0604u);
}

TEST_F(ReplacingFileTest, ADanglingLinkCreatesItsTarget) {
    const std::string link = dir.file("link.csv");
    fs::create_symlink(dir.file("made.csv"), link);
    const Outcome outcome = Write(link, "made");
    ASSERT_TRUE(outcome.Written) << outcome.Error;
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(Text(dir.file("made.csv")), "made");
}

TEST_F(ReplacingFileTest, AChainOfRelativeLinksIsFollowedFromEachLinksOwnFolder) {
    fs::create_directories(dir.file("sub"));
    fs::create_directories(dir.file("real"));
    Put(dir.file("real/c.csv"), "old");
    fs::create_symlink("sub/b.csv", dir.file("a.csv"));
    // Resolved from sub, this reaches real/c.csv. Resolved from the folder of a.csv, the same text
    // would climb out of the temporary folder, so the test fails if the first link's folder is
    // used throughout.
    fs::create_symlink("../real/c.csv", dir.file("sub/b.csv"));
    {
        ReplacingFile file(dir.file("a.csv"));
        ASSERT_TRUE(file.WriteAll("end of the chain"));
        // The new file is made in the target's own folder, so that the rename stays there.
        EXPECT_EQ(Names(dir.file("real")).size(), 2u);
        ASSERT_TRUE(file.Commit()) << file.error();
        // Both sides are made canonical because the resolved path may be spelled differently, for
        // instance with a "sub/.." in it, and still name the same file.
        EXPECT_EQ(fs::canonical(file.finalPath()), fs::canonical(dir.file("real/c.csv")));
    }
    EXPECT_EQ(Text(dir.file("real/c.csv")), "end of the chain");
    EXPECT_TRUE(IsLink(dir.file("a.csv")));
    EXPECT_TRUE(IsLink(dir.file("sub/b.csv")));
    EXPECT_EQ(Names(dir.file("real")), std::vector<std::string>{"c.csv"});
}

// Targets that are refused: nothing is written and error() says why.
struct RefusedCase {
    // Becomes the last part of the test's name, so it must be unique and hold no spaces or
    // punctuation.
    const char* Name;
    // A plain function pointer, so the lambdas in the table cannot capture; they get the folder as
    // an argument.
    void (*Make)(const TempDir& dir);  // makes dir/target
    const char* Reason;
};

class RefusedTargetTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTargetTest, NothingIsWrittenAndTheReasonIsGiven) {
    TempDir dir;
    GetParam().Make(dir);
    // Taken after Make, because some cases add a second entry, such as "folder" or "other", that
    // must still be there unchanged.
    const std::vector<std::string> before = Names(dir.path());
    ReplacingFile file(dir.file("target"));
    // The refusal already shows after construction, before any byte is offered.
    EXPECT_LT(file.handle(), 0);
    EXPECT_FALSE(file.WriteAll("x"));
    EXPECT_FALSE(file.Commit());
    // Read after both calls have failed, so this also checks that they keep the first reason.
    EXPECT_NE(file.error().find(GetParam().Reason), std::string::npos) << file.error();
    EXPECT_EQ(Names(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTargetTest,
    ::testing::Values(
        RefusedCase{"Folder", [](const TempDir& d) { fs::create_directories(d.file("target")); },
                    "target is a folder"},
        RefusedCase{"LinkToAFolder",
                    [](const TempDir& d) {
                        fs::create_directories(d.file("folder"));
                        // The expected text names "folder", not "target": the message speaks of
                        // what the link leads to.
                        fs::create_symlink("folder", d.file("target"));
                    },
                    "folder is a folder"},
        RefusedCase{"LinkLoop",
                    [](const TempDir& d) {
                        fs::create_symlink("other", d.file("target"));
                        fs::create_symlink("target", d.file("other"));
                    },
                    "Too many levels of symbolic links"},
        RefusedCase{"FifoWithoutReader",
                    [](const TempDir& d) { ASSERT_EQ(mkfifo(d.file("target").c_str(), 0600), 0); },
                    "target is a FIFO that no program is reading"},
        RefusedCase{
            "MissingFolder",
            [](const TempDir& d) { fs::create_symlink("missing/file.csv", d.file("target")); },
            "No such file or directory"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.Name; });

TEST_F(ReplacingFileTest, AReadOnlyFolderRefusesTheNewFileAndKeepsTheOldOne) {
    const std::string folder = dir.file("locked");
    fs::create_directories(folder);
    Put(folder + "/kept.csv", "old");
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // The superuser may write to any folder; /proc/self takes no new file from anyone.
    const std::string target =
        access(folder.c_str(), W_OK) == 0 ? "/proc/self/talvane-test.csv" : folder + "/kept.csv";
    const Outcome outcome = Write(target, "new");
    // Restored before the checks, since removing kept.csv later needs write permission on its
    // folder.
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(outcome.Written);
    EXPECT_NE(outcome.Error.find("no new file can be made in the folder"), std::string::npos)
        << outcome.Error;
    EXPECT_EQ(Text(folder + "/kept.csv"), "old");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"kept.csv"});
}

TEST_F(ReplacingFileTest, AFifoWithAReaderReceivesEveryByte) {
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer that the same thread has yet to create.
    // The reader must come first, as a FIFO nobody reads is refused.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // More than a pipe holds, so that the writer has to wait for the reader.
    std::string text;
    // Numbered lines make a lost or reordered piece visible. The loop ends after the line "51851",
    // at 300002 bytes; a Linux pipe holds 65536 by default.
    for (int i = 0; text.size() < 300000; ++i)
        text += std::to_string(i) + "\n";

    ReplacingFile file(fifo);
    ASSERT_GE(file.handle(), 0) << file.error();
    EXPECT_TRUE(file.writesIntoStream());
    // From here reads wait for data. Left non-blocking, a read from an empty pipe would return -1
    // and end the loop below early.
    ASSERT_EQ(fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK), 0);
    std::string received;
    // Started once the writer is open: with no writer, read returns 0 at once, which the loop
    // takes for the end.
    std::thread reading([&] {
        char chunk[4096];
        ssize_t got;
        while ((got = read(reader, chunk, sizeof chunk)) > 0)
            received.append(chunk, static_cast<size_t>(got));
    });
    ASSERT_TRUE(file.WriteAll(text));
    EXPECT_TRUE(file.Commit()) << file.error();
    // The reader stops when the write end closes. The object is still alive here, so Commit has to
    // have closed it, or this join would never return. After it, received can be read without a
    // race.
    reading.join();
    close(reader);
    EXPECT_EQ(received, text);
    struct stat status {};
    // lstat checks the name itself: it must still be the pipe and not a regular file put in its
    // place.
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(ReplacingFileTest, AFifoWhoseReaderLeavesReportsTheFailureWithoutEndingTheProcess) {
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ReplacingFile file(fifo);
    ASSERT_GE(file.handle(), 0) << file.error();
    // The reader leaves after the open succeeded and before any bytes are sent, so the failure can
    // only come from writing.
    close(reader);
    // Succeeds with no reader left, so a text this short is not sent until Commit, where the error
    // appears.
    ASSERT_TRUE(file.WriteAll("nobody reads this"));
    // By default, writing to a pipe without readers raises SIGPIPE, which ends the process.
    // Reaching this check at all is part of the test.
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(file.error().find("Broken pipe"), std::string::npos) << file.error();
}

TEST_F(ReplacingFileTest, DevicesAreWrittenIntoAndAFullOneReportsIt) {
    // Through a link, which stays: a device is never replaced by a file.
    const std::string link = dir.file("null");
    fs::create_symlink("/dev/null", link);
    Outcome outcome = Write(link, "discarded");
    EXPECT_TRUE(outcome.Written) << outcome.Error;
    EXPECT_TRUE(IsLink(link));

    // Linux fails every write to /dev/full with ENOSPC, which gives a full disk without filling
    // one.
    outcome = Write("/dev/full", "no room");
    EXPECT_FALSE(outcome.Written);
    EXPECT_NE(outcome.Error.find("No space left on device"), std::string::npos) << outcome.Error;
    struct stat status {};
    ASSERT_EQ(stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(ReplacingFileTest, ALinkPlantedByAnotherUserInASharedStickyFolderIsNotFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a link to another user here";
    const std::string shared = dir.file("tmp");
    fs::create_directories(shared);
    // World-writable with the sticky bit, the mode /tmp usually has.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    Put(dir.file("victim"), "precious");
    const std::string link = shared + "/report.csv";
    fs::create_symlink(dir.file("victim"), link);
    // lchown changes the link's owner; chown would follow it and give away the victim file
    // instead.
    ASSERT_EQ(lchown(link.c_str(), 4242, 4242), 0);

    const Outcome outcome = Write(link, "overwritten");
    EXPECT_FALSE(outcome.Written);
    EXPECT_NE(outcome.Error.find("another user"), std::string::npos) << outcome.Error;
    EXPECT_EQ(Text(dir.file("victim")), "precious");
}

// What is written is never a program that runs as another user: the set-user-ID, set-group-ID
// and sticky bits of a replaced file are not carried, its other permissions are.
TEST_F(ReplacingFileTest, AReplacedFileKeepsItsPermissionsButNoSpecialBits) {
    const std::string path = dir.file("out.qel");
    // The expected mode is the old one with its top octal digit cleared: 06755 gives 0755 and
    // 02640 gives 0640, while 0604 stays as it is.
    for (const auto& [before, after] :
         {std::pair<mode_t, mode_t>{06755, 0755}, {01644, 0644}, {02640, 0640}, {0604, 0604}}) {
        Put(path, "old");
        // Set after Put, because writing to a file can clear its set-ID bits.
        ASSERT_EQ(chmod(path.c_str(), before), 0);
        const Outcome outcome = Write(path, "new");
        ASSERT_TRUE(outcome.Written) << outcome.Error;
        EXPECT_EQ(ModeOf(path), after) << std::oct << before;
    }
}

// The commit replaces the entry that was checked, or nothing: a link swapped in while the
// bytes were written is not written through, and another user's file in a shared sticky
// folder is not replaced.
TEST_F(ReplacingFileTest, TheCommitReplacesOnlyTheEntryChecked) {
    const std::string path = dir.file("out.qel");
    Put(path, "old");
    Put(dir.file("victim"), "precious");
    {
        ReplacingFile file(path);
        ASSERT_TRUE(file.WriteAll("new"));
        fs::create_symlink(dir.file("victim"), dir.file("swap"));
        // create_symlink fails on a name that exists, so the link is made as "swap" and renamed
        // over the path in one step.
        fs::rename(dir.file("swap"), path);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.error(), path + " changed while it was being written; it was not replaced");
    }
    EXPECT_TRUE(IsLink(path));
    EXPECT_EQ(Text(dir.file("victim")), "precious");
    // Neither "swap" nor the uncommitted new file may remain.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"out.qel", "victim"}));

    // The half above needs no privilege, so the skip comes here and not at the start of the test.
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a file to another user here";
    const std::string shared = dir.file("tmp");
    fs::create_directories(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string theirs = shared + "/e.qel";
    Put(theirs, "theirs");
    ASSERT_EQ(chown(theirs.c_str(), 4242, 4242), 0);
    const Outcome outcome = Write(theirs, "mine");
    EXPECT_FALSE(outcome.Written);
    EXPECT_EQ(outcome.Error,
              theirs + " belongs to another user in a shared folder; it was not replaced");
    EXPECT_EQ(Text(theirs), "theirs");
    EXPECT_EQ(Names(shared), std::vector<std::string>{"e.qel"});
}

// A new file left by a save that was killed is removed by the next save of that name; one
// that a save still writes, or that changed lately, is not.
TEST_F(ReplacingFileTest, ANewFileLeftByAKilledSaveGoesAtTheNextSave) {
    const std::string path = dir.file("e.qel");
    const auto backdate = [](const std::string& file) {
        // Leaves the access time alone and sets the modification time an hour back.
        const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    // A dot, the target's name, a dot and six characters: the pattern by which a leftover is
    // matched to its target.
    Put(dir.file(".e.qel.Ab12Cd"), "left by a killed save");
    backdate(dir.file(".e.qel.Ab12Cd"));
    Put(dir.file(".e.qel.Xy34Zw"), "just now");
    Put(dir.file(".other.qel.Ab12Cd"), "another name's");
    backdate(dir.file(".other.qel.Ab12Cd"));
    // Stays open to the end of the test, standing for a save in progress whose new file must
    // survive the second save.
    ReplacingFile writing(path);
    ASSERT_GE(writing.handle(), 0);
    std::string held;
    for (const std::string& name : Names(dir.path())) {
        // Finds the new file of the open save by leaving out the two planted under the same
        // prefix.
        if (name.starts_with(".e.qel.") && name != ".e.qel.Ab12Cd" && name != ".e.qel.Xy34Zw")
            held = name;
    }
    ASSERT_FALSE(held.empty());
    // Made as old as the leftover, so its age cannot be what keeps it; that it is still being
    // written must be.
    backdate(dir.file(held));

    const Outcome outcome = Write(path, "saved");
    ASSERT_TRUE(outcome.Written) << outcome.Error;
    // Of the planted files just .e.qel.Ab12Cd is gone: the others are in use, recent or for
    // another target.
    std::vector<std::string> kept{held, ".e.qel.Xy34Zw", ".other.qel.Ab12Cd", "e.qel"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Names(dir.path()), kept);
}

}  // namespace
}  // namespace talvane
