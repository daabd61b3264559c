#include "core/app/WorkFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/app/ConditionsFile.h"
#include "core/datafile/Json.h"

namespace talvane {

std::string TemporaryFolder() {
    const char* folder = getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? std::string(folder) : std::string("/tmp");
}

std::string WorkConditionsPath(const std::string& workFilePath) {
    return workFilePath + ".conditions";
}

bool WorkFile::Create() {
    Remove();
    std::string pattern = (std::filesystem::path(TemporaryFolder()) / "QELXXXXXX").string();
    // mkstemp creates the file exclusively with mode 0600, so no other user can have placed
    // or can open a file of that name.
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // Held while this program has the file open; the kernel lets it go when the program ends,
    // however it ends.
    flock(fd, LOCK_EX | LOCK_NB);
    m_handle = fd;
    m_path = pattern;
    // The name is as unique as the work file's: it is created, never opened if it exists.
    m_conditions = open(WorkConditionsPath(m_path).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    return true;
}

void WorkFile::Remove() {
    if (m_handle >= 0) {
        close(m_handle);
        unlink(m_path.c_str());
    }
    if (m_conditions >= 0) {
        close(m_conditions);
        unlink(WorkConditionsPath(m_path).c_str());
    }
    m_handle = -1;
    m_conditions = -1;
    m_path.clear();
}

void WorkFile::NoteConditions(int n, const RecordConditions& conditions) {
    if (m_conditions < 0)
        return;
    JsonValue line = JsonValue::Object();
    line.set("record", JsonValue::Integer(n));
    const JsonValue members = ConditionsToJson(conditions);
    for (size_t i = 0; i < members.keys().size(); ++i)
        line.set(members.keys()[i], members.items()[i]);
    // JSON needs no line ends outside its strings, and strings hold none raw.
    std::string text = WriteJson(line);
    std::replace(text.begin(), text.end(), '\n', ' ');
    text.back() = '\n';
    // One write per record: a crash leaves at most the last line cut short.
    const ssize_t written = write(m_conditions, text.data(), text.size());
    static_cast<void>(written);
}

RecordConditionsList ReadWorkConditions(const std::string& text, int count) {
    RecordConditionsList list;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const JsonParseResult parsed = ParseJson(line, ConditionsEntryValues());
        if (!parsed.Value || parsed.Value->kind() != JsonValue::Kind::Object)
            continue;
        const JsonValue* record = parsed.Value->find("record");
        const std::optional<long long> n = record ? record->asInteger() : std::nullopt;
        if (!n || *n < 1 || *n > count)
            continue;
        std::string problem;
        if (const std::optional<RecordConditions> c = ConditionsFromJson(*parsed.Value, problem))
            list.Set(static_cast<int>(*n), *c);
    }
    return list;
}

}  // namespace talvane
