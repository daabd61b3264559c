#include "core/app/WorkFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace talvane {

std::string TemporaryFolder() {
    const char* folder = getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? std::string(folder) : std::string("/tmp");
}

bool WorkFile::Create() {
    Remove();
    std::string pattern = (std::filesystem::path(TemporaryFolder()) / "QELXXXXXX").string();
    // mkstemp creates the file exclusively with mode 0600, so no other user can have placed
    // or can open a file of that name.
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_handle = fd;
    m_path = pattern;
    return true;
}

void WorkFile::Remove() {
    if (m_handle >= 0) {
        close(m_handle);
        unlink(m_path.c_str());
    }
    m_handle = -1;
    m_path.clear();
}

}  // namespace talvane
