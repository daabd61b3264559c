#include "core/datafile/ReplacingFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace talvane {

namespace {

mode_t NewFileMode(const std::string& path) {
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : m_target(std::move(target)) {
    std::filesystem::path path(m_target);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    m_handle = mkostemp(pattern.data(), O_CLOEXEC);
    if (m_handle >= 0)
        m_temporary = pattern;
}

ReplacingFile::~ReplacingFile() {
    if (m_handle >= 0)
        close(m_handle);
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
}

bool ReplacingFile::WriteAll(std::string_view bytes) {
    if (m_handle < 0)
        return false;
    while (!bytes.empty()) {
        ssize_t written = write(m_handle, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (m_handle < 0)
        return false;
    bool ok = fchmod(m_handle, NewFileMode(m_target)) == 0 && fsync(m_handle) == 0;
    ok = close(m_handle) == 0 && ok;
    m_handle = -1;
    if (ok && rename(m_temporary.c_str(), m_target.c_str()) == 0) {
        m_temporary.clear();
        return true;
    }
    return false;
}

}  // namespace talvane
