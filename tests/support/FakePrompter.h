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

    SaveChoice AskSaveFirst(std::string_view question) override {
        questions.emplace_back(question);
        if (saveChoices.empty() && !answers.empty()) {
            // A scripted Yes ends without saving, as it ends when nothing is unsaved.
            const bool yes = answers.front();
            answers.pop_front();
            return yes ? SaveChoice::Discard : SaveChoice::Cancel;
        }
        if (saveChoices.empty())
            return SaveChoice::Cancel;
        SaveChoice choice = saveChoices.front();
        saveChoices.pop_front();
        return choice;
    }

    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    std::deque<bool> answers;  // true for Yes
    // Answers to AskSaveFirst; when it runs out, the next of `answers` (Yes: Discard), then
    // Cancel.
    std::deque<SaveChoice> saveChoices;
    // Runs while a warning is shown, as the events a modal message box lets through would.
    std::function<void()> whileWarning;
};

}  // namespace talvane::testing
