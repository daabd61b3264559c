#pragma once

#include <string>
#include <string_view>

namespace talvane {

// A new file that replaces `target` only when Commit() succeeds: it is written beside the
// target under a unique name and renamed over it at the end, so a failed write never
// destroys an existing file. Not committed files are removed.
class ReplacingFile {
  public:
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Descriptor of the new file, negative when it could not be created.
    int handle() const { return m_handle; }
    bool WriteAll(std::string_view bytes);
    // Gives the new file the permissions of the one it replaces (or the usual ones), flushes
    // it to disk and renames it over the target.
    bool Commit();

  private:
    std::string m_target;
    std::string m_temporary;
    int m_handle = -1;
};

}  // namespace talvane
