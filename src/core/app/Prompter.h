#pragma once

#include <string_view>

namespace talvane {

// Every modal warning and Yes/No question of the program goes through this interface: the
// window answers with message boxes, the command-line tool on its error stream, and tests
// with a scripted fake.
class Prompter {
  public:
    enum class Tone { Warning, Confirmation };
    enum class SaveChoice { Save, Discard, Cancel };

    virtual ~Prompter() = default;
    // A warning with an OK button.
    virtual void Warn(std::string_view text) = 0;
    // A question with Yes and No; true only for Yes.
    virtual bool Ask(std::string_view question, Tone tone) = 0;
    // A question with Save, Discard and Cancel, asked before unsaved work would be lost.
    // Where the choice cannot be offered, the answer is Cancel: nothing is lost.
    virtual SaveChoice AskSaveFirst(std::string_view question) {
        static_cast<void>(question);
        return SaveChoice::Cancel;
    }
};

}  // namespace talvane
