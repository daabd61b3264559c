#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace talvane::testing {

// Closes every open modal dialog, innermost first, so that a failed check cannot leave a test
// blocked in exec().
inline void CloseModalDialogs() {
    for (int i = 0; i < 10; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        dialog->reject();
    }
}

// Runs `act` on the modal widget of type T as soon as it is open, from the event loop of the
// exec() that shows it.
template <typename T>
void WhenModalOpens(std::function<void(T*)> act, int attemptsLeft = 200) {
    QTimer::singleShot(attemptsLeft == 200 ? 0 : 10,
                       [act = std::move(act), attemptsLeft]() mutable {
                           if (T* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
                               act(widget);
                               if (QTest::currentTestFailed())
                                   CloseModalDialogs();
                           } else if (attemptsLeft > 0) {
                               WhenModalOpens<T>(std::move(act), attemptsLeft - 1);
                           } else {
                               CloseModalDialogs();
                               QFAIL("the expected modal dialog did not open");
                           }
                       });
}

// Types `name` into a file dialog's name box, in `folder`, and presses Enter.
inline void TypeFileName(QFileDialog* dialog, const QString& folder, const QString& name) {
    dialog->setDirectory(folder);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace talvane::testing
