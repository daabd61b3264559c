#pragma once

#include <QPointer>
#include <QWidget>

#include "core/app/Prompter.h"

namespace talvane {

// Warnings and questions as modal message boxes over a window.
class QtPrompter : public Prompter {
  public:
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void Warn(std::string_view text) override;
    bool Ask(std::string_view question, Tone tone) override;
    SaveChoice AskSaveFirst(std::string_view question) override;

  private:
    QPointer<QWidget> m_parent;
};

}  // namespace talvane
