/*
 * Obtains a passphrase from the first line of a file or from the terminal, and wipes the copies it
 * has finished with. ReadPassphrase picks the source: a file name leads to FromFile, an empty one
 * to FromTerminal, which holds a Terminal object while it asks. The echo is turned off when that
 * object is built and put back when it is destroyed, also when an exception leaves the function.
 * Failures after something was read wipe it before they throw.
 */
#include "cli/Passphrase.h"

#include <fcntl.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/CliArguments.h"
#include "core/app/ExerciseKey.h"
#include "core/datafile/WholeFile.h"
#include "core/text/Printable.h"

namespace talvane::cli {

namespace {

// A passphrase file holds one line; a larger file is not one.
constexpr int64_t kMaxPassphraseFileBytes = 4096;

// The terminal of the process, with its echo off while it is open.
class Terminal {
  public:
    // m_restore becomes true only when the echo was really switched off, so it tells both that
    // asking is possible and that there are settings to put back. ECHONL still shows the line end,
    // which moves the cursor on although the typed characters stay hidden. TCSAFLUSH drops what
    // was typed before the change.
    Terminal() : m_fd(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)) {
        if (m_fd < 0)
            return;
        if (::tcgetattr(m_fd, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            quiet.c_lflag |= ECHONL;
            m_restore = ::tcsetattr(m_fd, TCSAFLUSH, &quiet) == 0;
        }
    }
    // The settings have to be restored before the descriptor is closed.
    ~Terminal() {
        if (m_restore)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // A terminal whose echo could not be turned off counts as not open, and no question is asked
    // on it.
    bool open() const { return m_fd >= 0 && m_restore; }

    // Writes `prompt` and reads one line; empty at the end of input or on an error.
    std::optional<std::string> ask(std::string_view prompt) {
        if (::write(m_fd, prompt.data(), prompt.size()) < 0)
            return std::nullopt;
        std::string line;
        // Read byte by byte up to the line end, so that nothing of a following line is consumed. A
        // line stops growing at kMaxPassphraseBytes + 1 characters, just enough to show that it is
        // too long, while the rest of it is still read away.
        for (;;) {
            char c = 0;
            const ssize_t got = ::read(m_fd, &c, 1);
            // A signal that interrupts the read is no end of input: try again.
            if (got < 0 && errno == EINTR)
                continue;
            // End of input before a line end discards what was typed so far; half a line is not an
            // answer.
            if (got <= 0) {
                WipePassphrase(line);
                return std::nullopt;
            }
            if (c == '\n')
                return line;
            // Past the limit the line is kept growing no further; PassphraseProblem refuses it.
            if (line.size() <= kMaxPassphraseBytes)
                line += c;
        }
    }

  private:
    int m_fd = -1;
    termios m_saved{};
    bool m_restore = false;
};

std::string FromFile(const std::string& file) {
    bool missing = false;
    std::string problem;
    std::optional<std::string> text =
        ReadWholeFile(file, kMaxPassphraseFileBytes, missing, problem);
    if (!text)
        throw FileError("cannot read the passphrase file " + Printable(file) + ": " + problem);
    // Without a line end, find gives npos and substr takes the whole text. A file written with CR
    // LF loses the CR too: "abc\r\n" gives "abc".
    std::string passphrase = text->substr(0, text->find('\n'));
    if (!passphrase.empty() && passphrase.back() == '\r')
        passphrase.pop_back();
    // The text read may hold more than the first line, so it is wiped as a whole once the
    // passphrase has been copied out.
    WipePassphrase(*text);
    return passphrase;
}

std::string FromTerminal(std::string_view purpose, bool confirm) {
    Terminal terminal;
    if (!terminal.open())
        throw UsageError(
            "a teacher's passphrase is needed, and there is no terminal to ask for it on: give "
            "--passphrase-file FILE");
    std::optional<std::string> first = terminal.ask(std::string(purpose) + ": ");
    if (!first)
        throw UsageError("no passphrase was typed");
    if (!confirm)
        return std::move(*first);
    // Checked before the second question, so that nobody repeats a passphrase that will be
    // refused.
    if (auto problem = PassphraseProblem(*first)) {
        WipePassphrase(*first);
        throw UsageError(*problem);
    }
    std::optional<std::string> again = terminal.ask("The same passphrase again: ");
    // No second answer counts as a difference.
    const bool same = again && *again == *first;
    if (again)
        WipePassphrase(*again);
    if (!same) {
        WipePassphrase(*first);
        throw UsageError("the two passphrases typed differ");
    }
    return std::move(*first);
}

}  // namespace

std::string ReadPassphrase(const std::string& file, std::string_view purpose, bool confirm) {
    std::string passphrase = file.empty() ? FromTerminal(purpose, confirm) : FromFile(file);
    // This check serves the file, whose passphrase has not been examined yet; one confirmed on the
    // terminal passes it a second time. Without `confirm` the passphrase is returned as it was
    // read.
    if (confirm) {
        if (auto problem = PassphraseProblem(passphrase)) {
            WipePassphrase(passphrase);
            throw UsageError(*problem);
        }
    }
    return passphrase;
}

// sodium_memzero is used because a compiler may drop a plain memset of memory that is not read
// again. It must run before clear(), which sets the size to 0.
void WipePassphrase(std::string& passphrase) {
    if (!passphrase.empty())
        sodium_memzero(passphrase.data(), passphrase.size());
    passphrase.clear();
}

void RefusePassphraseArgument() {
    throw UsageError(
        "--passphrase: a passphrase is never given as an argument, where others can read it; "
        "type it when asked, or give --passphrase-file FILE");
}

}  // namespace talvane::cli
