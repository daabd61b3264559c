#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace talvane {

// The one writer of every output file (saved experiments, their conditions, exports). The
// bytes go first to a file of its own (handle()), which may be written at any offset; only
// Commit() puts them where `target` says, so a failed or abandoned write changes nothing.
//
// Where the bytes go depends on what `target` names:
//  - a regular file, or a name not yet taken: a new file with a unique name in the same
//    folder, renamed over the target by Commit(). A replaced file keeps its permissions but
//    never a set-user-ID, set-group-ID or sticky bit (and, where the process may set them, its
//    owner and group). Commit() works in the folder opened at the start and replaces exactly
//    the entry checked then: when another entry has taken the name meanwhile (a link swapped
//    in), or the file belongs to another user in a sticky folder (such as /tmp), nothing is
//    replaced. A new file that an interrupted save of the same name left behind (no writer
//    holds it, unchanged for a minute) is removed.
//  - a symbolic link, or a chain of them, dangling or not: the file at the end of the chain,
//    replaced as above in its own folder; the links stay as they are. A link that another
//    user planted in a shared sticky folder (such as /tmp) is not followed.
//  - a FIFO or a character device (a terminal, /dev/null): the bytes are written straight into
//    it by Commit(), and a failed write (/dev/full) is reported. A FIFO that no program is
//    reading is refused at once instead of waited for.
//  - a folder, a block device or a socket: refused.
// A refused or failed target leaves handle() negative or Commit() false, and error() says why
// in words for the user.
class ReplacingFile {
  public:
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Descriptor of the file the bytes go to until Commit(); negative when the target is
    // refused or nothing could be created for it.
    int handle() const { return m_handle; }
    // Appends at the current position; false (with error()) when a byte could not be written.
    bool WriteAll(std::string_view bytes);
    // Puts the bytes in place: renames the new file over the target after flushing it to disk,
    // or writes them into the FIFO or device. True only when all of them arrived.
    bool Commit();

    // Whether the target is a FIFO or a device that the bytes stream into (no file is kept).
    bool writesIntoStream() const { return m_streamHandle >= 0; }
    // The regular file that Commit() replaces or creates: the target with its links followed.
    // Empty for a stream or a refused target.
    const std::string& finalPath() const { return m_final; }
    // Why the target was refused or a write failed; empty while nothing went wrong.
    const std::string& error() const { return m_error; }

  private:
    void OpenStream(const std::string& path, bool fifo);
    void CreateBeside(const std::string& path);
    bool CommitStream();
    bool CommitReplacement();
    bool Fail(std::string why);

    struct FileIdentity {
        dev_t Device;
        ino_t Inode;
    };

    std::string m_target;
    std::string m_final;
    std::string m_finalName;                 // in m_folder
    std::string m_temporary;                 // in m_folder
    std::optional<FileIdentity> m_replaces;  // the entry found under the name at the start
    int m_folder = -1;
    std::string m_error;
    int m_handle = -1;
    int m_streamHandle = -1;
};

}  // namespace talvane
