/*
 * Opens the path once and checks type and size on that descriptor before reading from it, so the
 * checks and the bytes concern the same file even if the name passes to another meanwhile. Every
 * failure leaves a reason in `problem` and an empty result, while an empty regular file succeeds
 * with an empty string.
 */
#include "core/datafile/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace talvane {

std::optional<std::string> ReadWholeFile(const std::string& path, int64_t maxBytes, bool& missing,
                                         std::string& problem) {
    missing = false;
    // Not blocking: a FIFO put in its place cannot hang the program.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        missing = errno == ENOENT;
        problem = std::string("it cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> text;
    if (fstat(fd, &status) != 0) {
        problem = std::string("it cannot be read: ") + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = "it is not a regular file";
    } else if (status.st_size > maxBytes) {
        // The shift rounds down to whole units: a limit of 65536 reads as 64 KiB, one of 1572864
        // as 1 MiB.
        problem = maxBytes >= (int64_t{1} << 20)
                      ? "it is larger than " + std::to_string(maxBytes >> 20) + " MiB"
                      : "it is larger than " + std::to_string(maxBytes >> 10) + " KiB";
    } else {
        std::string bytes(static_cast<size_t>(status.st_size), '\0');
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n =
                pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            // End of file here means the file shrank after its size was taken; the count below
            // then differs and the partial text is dropped.
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got == bytes.size())
            text = std::move(bytes);
        else
            problem = "it cannot be read whole";
    }
    close(fd);
    return text;
}

}  // namespace talvane
