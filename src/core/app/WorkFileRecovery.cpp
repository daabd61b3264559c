/*
 * Finds work files left in a folder by programs that no longer hold their lock, words the question
 * about each one, and either loads its records into the experiment or deletes it.
 * FindLeftWorkFiles takes the lock as proof that no running program owns a file, then counts its
 * whole records while holding it. RecoverWorkFile reads the data file first and the conditions
 * beside it second, and deletes both only after that.
 */
#include "core/app/WorkFileRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <span>
#include <string_view>

#include "core/app/ConditionsFile.h"
#include "core/app/ExperimentFile.h"
#include "core/app/WorkFile.h"
#include "core/datafile/DataFile.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// Work files are "QEL" and six characters (WorkFile.cpp).
bool IsWorkFileName(std::string_view name) {
    // The exact length matters: "QELab12cd" passes, while its companion "QELab12cd.conditions" has
    // the same prefix but is too long, so it is never taken for a work file.
    return name.size() == 9 && name.starts_with("QEL");
}

// The records wholly in the open data file, from its header and length.
int WholeRecords(int fd, const std::string& path) {
    TFileHeader header;
    header.FileName = path;
    header.FileHandle = fd;
    ChannelTable channels{};
    const HeaderReadResult read =
        LoadFileHeader(header, std::span<TChannel>(channels.data(), 1), '.');
    if (read.Status != HeaderReadStatus::Ok && read.Status != HeaderReadStatus::Corrected)
        return 0;
    const int64_t length = FileLength(header);
    // The division drops a record cut short at the end. With a header of 512 bytes, records of
    // 1024 and a length of 3000, (3000 - 512) / 1024 gives 2, even if the header counts 3. A
    // record size of 0 gives no records instead of a division by zero.
    const int64_t whole =
        header.RecordSize > 0 ? (length - header.HeaderSize) / header.RecordSize : 0;
    return static_cast<int>(
        std::clamp<int64_t>(std::min<int64_t>(whole, header.NumRecords), 0, header.NumRecords));
}

std::string ReadSmallFile(const std::string& path) {
    std::string text;
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from waiting if the name is a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        // A chunk that would pass the limit is dropped whole and the text before it is kept.
        // ReadWorkConditions skips a last line this leaves incomplete.
        if (got <= 0 || static_cast<int64_t>(text.size()) + got > kMaxConditionsFileBytes)
            break;
        text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

}  // namespace

std::vector<LeftWorkFile> FindLeftWorkFiles(const std::string& folder) {
    std::vector<LeftWorkFile> left;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return left;
    const int at = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        if (!IsWorkFileName(entry->d_name))
            continue;
        const int fd = openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        // A running program holds its work file locked; only this user's files are looked at.
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            LeftWorkFile file;
            file.Path = (std::filesystem::path(folder) / entry->d_name).string();
            file.Records = WholeRecords(fd, file.Path);
            file.ChangedAt = status.st_mtime;
            if (file.Records > 0)
                left.push_back(std::move(file));
            else
                RemoveLeftWorkFile(file);
        }
        // Closing the descriptor also releases the lock taken above.
        close(fd);
    }
    closedir(listing);
    std::sort(left.begin(), left.end(), [](const LeftWorkFile& a, const LeftWorkFile& b) {
        return a.ChangedAt > b.ChangedAt;
    });
    return left;
}

std::string RecoverQuestion(const LeftWorkFile& left) {
    // Stays empty when the time cannot be converted.
    char when[64] = "";
    const time_t changed = static_cast<time_t>(left.ChangedAt);
    struct tm local {};
    if (localtime_r(&changed, &local) != nullptr)
        strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return "The Talvane did not end normally: its work file " + left.Path + " holds " +
           FormatInteger(left.Records) + (left.Records == 1 ? " record" : " records") +
           " (last changed " + when +
           ") that were never saved.\n\nRecover them? (No deletes them.)";
}

void RemoveLeftWorkFile(const LeftWorkFile& left) {
    unlink(left.Path.c_str());
    unlink(WorkConditionsPath(left.Path).c_str());
}

bool RecoverWorkFile(Experiment& experiment, SweepController& controller,
                     const LeftWorkFile& left) {
    if (!LoadExperimentFile(experiment, controller, left.Path))
        return false;
    // Must follow the load, which sets NumRecords: lines for records beyond that count are
    // ignored.
    experiment.Conditions = ReadWorkConditions(ReadSmallFile(WorkConditionsPath(left.Path)),
                                               experiment.FileHeader.NumRecords);
    experiment.NoteAllConditions();
    experiment.MarkRecovered();
    RemoveLeftWorkFile(left);
    return true;
}

}  // namespace talvane
