#pragma once

#include <string>

namespace talvane {

// The experiment's temporary data file: a new, uniquely named file with the prefix "QEL" in
// the temporary folder, readable and writable by its owner only, deleted when the experiment
// ends.
class WorkFile {
  public:
    WorkFile() = default;
    ~WorkFile() { Remove(); }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // Closes and deletes the current file, then creates a new one. False when it could not be
    // created; the handle is then negative.
    bool Create();
    // Closes and deletes the file, if any.
    void Remove();

    int handle() const { return m_handle; }
    const std::string& path() const { return m_path; }

  private:
    int m_handle = -1;
    std::string m_path;
};

// The temporary folder: $TMPDIR when set, else the system's.
std::string TemporaryFolder();

}  // namespace talvane
