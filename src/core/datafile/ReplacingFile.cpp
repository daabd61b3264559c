#include "core/datafile/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

namespace talvane {

namespace {

// Links followed before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

std::string ErrorText(int error) {
    return std::strerror(error);
}

// A file without a name for the bytes bound for a stream: memory where the system has
// memfd_create, else a new temporary file removed as soon as it is open (WebAssembly).
int AnonymousFile() {
#if defined(__EMSCRIPTEN__)
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvane-output.XXXXXX").string();
    const int handle = mkostemp(pattern.data(), O_CLOEXEC);
    if (handle >= 0)
        unlink(pattern.c_str());
    return handle;
#else
    return memfd_create("talvane-output", MFD_CLOEXEC);
#endif
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The permissions a new file gets: those of the file it replaces, or the usual ones. Never the
// set-user-ID, set-group-ID or sticky bit: what this program writes is no program to run.
mode_t NewFileMode(const struct stat* existing) {
    if (existing != nullptr)
        return existing->st_mode & 0777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Whether the symbolic link `link` (with its lstat) may be followed: not when it lies in a
// sticky folder that everyone may write to and belongs neither to this user nor to the
// folder's owner (the rule the kernel applies with fs.protected_symlinks).
bool MayFollow(const std::string& link, const struct stat& linkStatus) {
    struct stat folder {};
    if (stat(FolderOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || linkStatus.st_uid == geteuid() || linkStatus.st_uid == folder.st_uid;
}

bool IsStream(mode_t mode) {
    return S_ISFIFO(mode) || S_ISCHR(mode);
}

// While it lives, a write to a pipe whose reader has gone fails with EPIPE instead of ending
// the process; a SIGPIPE raised meanwhile is consumed.
class PipeSignalHeld {
  public:
    PipeSignalHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&m_pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
    bool m_wasPending = false;
};

// Writes every byte, resuming after partial writes; 0 or the errno of the failure.
int WriteEvery(int fd, const char* data, size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        data += written;
        count -= static_cast<size_t>(written);
    }
    return 0;
}

// A new file of ours that no writer holds any more and that has not changed for this long
// was left by a save that was killed: it is removed at the next save of the same name.
constexpr time_t kStaleSeconds = 60;

// Removes from `folder` the new files ".NAME.XXXXXX" that an interrupted save of `name` left:
// this user's regular files that no living writer holds locked (each writer holds its own
// until it is renamed or removed) and that have not changed lately.
void RemoveStaleNewFiles(int folder, const std::string& name) {
    const std::string prefix = "." + name + ".";
    const int listed = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (listing == nullptr) {
        if (listed >= 0)
            close(listed);
        return;
    }
    const int at = dirfd(listing);
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        const std::string_view entryName(entry->d_name);
        if (entryName.size() != prefix.size() + 6 || !entryName.starts_with(prefix))
            continue;
        const int fd = openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        const bool ours = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                          status.st_uid == geteuid() && now - status.st_mtime > kStaleSeconds;
        if (ours && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the same file under that name: it is the one checked.
            struct stat named {};
            if (fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_ino == status.st_ino && named.st_dev == status.st_dev) {
                unlinkat(at, entry->d_name, 0);
            }
        }
        close(fd);
    }
    closedir(listing);
}

// A new file of mode 0600 with a unique name made from `stem` and six random characters, in
// the open folder; its descriptor, or -1 with errno.
int CreateUnique(int folder, const std::string& stem, std::string& name) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr size_t kRandomLetters = 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomLetters];
        if (getentropy(random, sizeof random) != 0)
            return -1;
        name = stem;
        for (unsigned char r : random)
            name += kLetters[r % kLetters.size()];
        const int fd =
            openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : m_target(std::move(target)) {
    if (m_target.empty()) {
        Fail("no file name was given");
        return;
    }
    std::string path = m_target;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                CreateBeside(path);
            } else {
                Fail(path + ": " + ErrorText(errno));
            }
            return;
        }
        if (S_ISREG(status.st_mode)) {
            CreateBeside(path);
            return;
        }
        if (IsStream(status.st_mode)) {
            OpenStream(path, S_ISFIFO(status.st_mode));
            return;
        }
        if (S_ISDIR(status.st_mode)) {
            Fail(path + " is a folder");
            return;
        }
        if (!S_ISLNK(status.st_mode)) {
            Fail(path + (S_ISBLK(status.st_mode) ? " is a block device (a disk)" : " is a socket") +
                 ", not a file");
            return;
        }
        if (links == kMaxLinks) {
            Fail(m_target + ": " + ErrorText(ELOOP));
            return;
        }
        if (!MayFollow(path, status)) {
            Fail(path +
                 " is a symbolic link that another user put in a shared folder; it is "
                 "not followed");
            return;
        }
        // Links of /proc (such as /dev/stdout) may name a pipe or a terminal that has no path:
        // those are opened through the link itself.
        struct stat end {};
        if (stat(path.c_str(), &end) == 0 && IsStream(end.st_mode)) {
            OpenStream(path, S_ISFIFO(end.st_mode));
            return;
        }
        std::vector<char> text(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 2);
        const ssize_t length = readlink(path.c_str(), text.data(), text.size());
        if (length < 0 || static_cast<size_t>(length) >= text.size()) {
            Fail(path + ": the symbolic link cannot be read");
            return;
        }
        const std::filesystem::path next(std::string(text.data(), static_cast<size_t>(length)));
        path = next.is_absolute() ? next.string() : (FolderOf(path) / next).string();
    }
}

ReplacingFile::~ReplacingFile() {
    if (m_handle >= 0)
        close(m_handle);
    if (m_streamHandle >= 0)
        close(m_streamHandle);
    if (!m_temporary.empty())
        unlinkat(m_folder, m_temporary.c_str(), 0);
    if (m_folder >= 0)
        close(m_folder);
}

bool ReplacingFile::Fail(std::string why) {
    if (m_error.empty())
        m_error = std::move(why);
    return false;
}

void ReplacingFile::CreateBeside(const std::string& path) {
    const std::string folder = FolderOf(path);
    // Everything happens in the folder as opened now, whatever its name comes to mean later.
    m_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        Fail("no new file can be made in the folder " + folder + ": " + ErrorText(errno));
        return;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    struct stat checked {};
    if (fstatat(m_folder, name.c_str(), &checked, AT_SYMLINK_NOFOLLOW) == 0) {
        m_replaces = FileIdentity{checked.st_dev, checked.st_ino};
    } else if (errno != ENOENT) {
        Fail(path + ": " + ErrorText(errno));
        return;
    }
    RemoveStaleNewFiles(m_folder, name);
    m_handle = CreateUnique(m_folder, "." + name + ".", m_temporary);
    if (m_handle < 0 && errno == ENAMETOOLONG)
        m_handle = CreateUnique(m_folder, ".talvane.", m_temporary);
    if (m_handle < 0) {
        m_temporary.clear();
        Fail("no new file can be made in the folder " + folder + ": " + ErrorText(errno));
        return;
    }
    // Held until the file is renamed or removed: a lock that outlives no writer tells a
    // later save that a file left behind is stale.
    flock(m_handle, LOCK_EX | LOCK_NB);
    m_final = path;
    m_finalName = name;
}

void ReplacingFile::OpenStream(const std::string& path, bool fifo) {
    // Not blocking: a FIFO without a reader fails (ENXIO) instead of hanging the program.
    m_streamHandle = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_streamHandle < 0) {
        Fail(fifo && errno == ENXIO ? path + " is a FIFO that no program is reading"
                                    : path + ": " + ErrorText(errno));
        return;
    }
    m_handle = AnonymousFile();
    if (m_handle < 0)
        Fail("no room for the bytes to be written: " + ErrorText(errno));
}

bool ReplacingFile::WriteAll(std::string_view bytes) {
    if (m_handle < 0)
        return Fail("nothing can be written");
    if (int error = WriteEvery(m_handle, bytes.data(), bytes.size()); error != 0)
        return Fail(ErrorText(error));
    return true;
}

bool ReplacingFile::Commit() {
    if (m_handle < 0)
        return Fail("nothing can be written");
    return writesIntoStream() ? CommitStream() : CommitReplacement();
}

bool ReplacingFile::CommitStream() {
    const int flags = fcntl(m_streamHandle, F_GETFL);
    if (flags < 0 || fcntl(m_streamHandle, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Fail(ErrorText(errno));
    const off_t size = lseek(m_handle, 0, SEEK_END);
    if (size < 0)
        return Fail(ErrorText(errno));
    PipeSignalHeld held;
    std::vector<char> chunk(65536);
    for (off_t at = 0; at < size;) {
        const ssize_t got = pread(m_handle, chunk.data(), chunk.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return Fail(ErrorText(got < 0 ? errno : EIO));
        if (int error = WriteEvery(m_streamHandle, chunk.data(), static_cast<size_t>(got));
            error != 0) {
            return Fail(ErrorText(error));
        }
        at += got;
    }
    const int closed = close(m_streamHandle);
    m_streamHandle = -1;
    close(m_handle);
    m_handle = -1;
    // A device that takes no more (a full disk behind it) may only say so when it is closed.
    if (closed != 0 && errno != EINTR)
        return Fail(ErrorText(errno));
    return true;
}

bool ReplacingFile::CommitReplacement() {
    // The entry replaced is exactly the one checked when the writer was made: a regular file
    // (the same one), or none.
    struct stat existing {};
    const bool present =
        fstatat(m_folder, m_finalName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    const bool same = present ? m_replaces && S_ISREG(existing.st_mode) &&
                                    m_replaces->Device == existing.st_dev &&
                                    m_replaces->Inode == existing.st_ino
                              : !m_replaces && errno == ENOENT;
    if (!same)
        return Fail(m_final + " changed while it was being written; it was not replaced");
    const bool replacing = present;
    struct stat folder {};
    if (replacing && fstat(m_folder, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
        existing.st_uid != geteuid()) {
        return Fail(m_final + " belongs to another user in a shared folder; it was not replaced");
    }
    const mode_t mode = NewFileMode(replacing ? &existing : nullptr);
    if (replacing && (existing.st_uid != geteuid() || existing.st_gid != getegid())) {
        // The owner and group are kept where this process may set them (the superuser, or a
        // group of this user). A change of owner clears the set-id bits, so the mode is set
        // after it.
        const bool kept = fchown(m_handle, existing.st_uid, existing.st_gid) == 0 ||
                          fchown(m_handle, static_cast<uid_t>(-1), existing.st_gid) == 0;
        // Otherwise the new file is this user's, as any file this user writes.
        static_cast<void>(kept);
    }
    bool ok = fchmod(m_handle, mode) == 0;
    if (!ok)
        Fail(m_final + ": " + ErrorText(errno));
    if (ok && fsync(m_handle) != 0)
        ok = Fail(m_final + ": " + ErrorText(errno));
    const int closed = close(m_handle);
    m_handle = -1;
    if (ok && closed != 0)
        ok = Fail(m_final + ": " + ErrorText(errno));
    if (ok && renameat(m_folder, m_temporary.c_str(), m_folder, m_finalName.c_str()) != 0)
        ok = Fail(m_final + " cannot be replaced: " + ErrorText(errno));
    if (!ok)
        return false;
    m_temporary.clear();
    // The new name reaches the disk too.
    fsync(m_folder);
    return true;
}

}  // namespace talvane
