#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/app/Prompter.h"

namespace talvane::testing {

// Records every warning and question; questions are answered from a script, No when it runs
// out.
class FakePrompter : public Prompter {
  public:
    void Warn(std::string_view text) override {
        warnings.emplace_back(text);
        if (whileWarning)
            whileWarning();
    }
    bool Ask(std::string_view question, Tone) override {
        questions.emplace_back(question);
        if (answers.empty())
            return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    std::deque<bool> answers;  // true for Yes
    // Runs while a warning is shown, as the events a modal message box lets through would.
    std::function<void()> whileWarning;
};

}  // namespace talvane::testing
