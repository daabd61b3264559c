#include <QLocale>
#include <QTest>
#include <vector>

#include "gui/controls/SweepCountEdit.h"
#include "gui/controls/TRangeEdit.h"
#include "gui/controls/TValidatedEdit.h"

using namespace talvane;

namespace {

// Replaces a field's text the way a user does: select everything, type.
void Retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
}

// The record-number field of the main window, showing record 3 of 7.
void SetUpRecordNumber(TRangeEdit& edit) {
    edit.SetNumberFormat(QStringLiteral("%.0f /%.0f"));
    edit.SetLoLimit(1);
    edit.SetHiLimit(7);
    edit.SetLoValue(3);
    edit.SetHiValue(7);
}

// The display-duration field: seconds shown in milliseconds.
void SetUpDuration(TValidatedEdit& edit) {
    edit.SetUnits(QStringLiteral("ms"));
    edit.SetScale(1000);
    edit.SetNumberFormat(QStringLiteral("%.4g"));
    edit.SetValue(0.012f);
}

}  // namespace

class EntryEditTest : public QObject {
    Q_OBJECT

    // The key handling both fields share, given a field showing `shown` and a text `typed`
    // that it shows as `applied` after Enter.
    static void CheckKeyHandling(TEntryEdit& edit, const QString& shown, const QString& typed,
                                 const QString& applied) {
        std::vector<int> seen;
        bool swallowEnter = true;
        edit.OnKeyPress = [&](int& key) {
            seen.push_back(key);
            if (key == kEnterKey && swallowEnter)
                key = 0;
        };
        QCOMPARE(edit.text(), shown);
        Retype(&edit, typed);
        QCOMPARE(edit.text(), typed);  // typing changes only the text; no key is refused
        QCOMPARE(seen.size(), size_t(typed.size()));
        QCOMPARE(seen.front(), int(typed.at(0).unicode()));

        QTest::keyClick(&edit, Qt::Key_Return);  // swallowed by the owner
        QCOMPARE(seen.back(), kEnterKey);
        QCOMPARE(edit.text(), typed);

        swallowEnter = false;
        QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(seen.back(), kEnterKey);
        QCOMPARE(edit.text(), applied);

        QTest::keyClick(&edit, Qt::Key_Left);  // a key without a character
        QCOMPARE(seen.back(), -int(Qt::Key_Left));
    }

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void validatedEditAppliesTheTypedNumberOnEnter() {
        TValidatedEdit edit;
        SetUpDuration(edit);
        CheckKeyHandling(edit, QStringLiteral(" 12 ms"), QStringLiteral("abc 20"),
                         QStringLiteral(" 20 ms"));
        QCOMPARE(edit.Value(), 0.02f);
    }

    void rangeEditAppliesTheTypedRangeOnEnter() {
        TRangeEdit edit;
        SetUpRecordNumber(edit);
        CheckKeyHandling(edit, QStringLiteral(" 3 /7 "), QStringLiteral("9-2"),
                         QStringLiteral(" 2 /7 "));
        QCOMPARE(edit.LoValue(), 2.0f);
    }

    // Reading a value parses what is typed but leaves the text as typed.
    void readingAValueLeavesTheTypedText() {
        TValidatedEdit duration;
        SetUpDuration(duration);
        Retype(&duration, QStringLiteral("30"));
        QCOMPARE(duration.Value(), 0.03f);
        QCOMPARE(duration.text(), QStringLiteral("30"));

        TRangeEdit record;
        SetUpRecordNumber(record);
        Retype(&record, QStringLiteral("5"));
        QCOMPARE(record.LoValue(), 5.0f);
        QCOMPARE(record.HiValue(), 5.0f);
        QCOMPARE(record.text(), QStringLiteral("5"));
    }

    // Scale, units and format rewrite the text from the value, not from what is typed.
    void settingsRewriteTheTextFromTheValue() {
        TValidatedEdit edit;
        SetUpDuration(edit);
        Retype(&edit, QStringLiteral("99"));
        edit.SetUnits(QStringLiteral("s"));
        QCOMPARE(edit.text(), QStringLiteral(" 12 s"));
        edit.SetScale(1);
        QCOMPARE(edit.text(), QStringLiteral(" 0.012 s"));
        edit.SetNumberFormat(QStringLiteral("%.1f"));
        QCOMPARE(edit.text(), QStringLiteral(" 0.0 s"));
    }

    void theLocalesSeparatorIsReadAndWritten() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(LocaleDecimalSeparator(), ',');
        TValidatedEdit edit;
        edit.SetValue(2.5f);
        QCOMPARE(edit.text(), QStringLiteral(" 2,5 "));
        Retype(&edit, QStringLiteral("0.75"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.text(), QStringLiteral(" 0,75 "));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(LocaleDecimalSeparator(), '.');
    }

    // What the QSpinBox did to "2.5" (25) and "5000" (500) cannot happen.
    void sweepCountKeepsWhatWasTyped() {
        TValidatedEdit edit;
        SetUpSweepCountEdit(edit);
        QCOMPARE(edit.text(), QStringLiteral(" 1 "));
        QVERIFY2(edit.toolTip().contains(QStringLiteral("1 to 1000")), qPrintable(edit.toolTip()));
        QCOMPARE(SweepCount(edit), 1);

        Retype(&edit, QStringLiteral("2.5"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.text(), QStringLiteral(" 2 "));
        QCOMPARE(SweepCount(edit), 2);

        Retype(&edit, QStringLiteral("5000"));
        QCOMPARE(SweepCount(edit), 1000);  // read without Enter
        QCOMPARE(edit.text(), QStringLiteral("5000"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.text(), QStringLiteral(" 1000 "));
    }
};

QTEST_MAIN(EntryEditTest)
#include "EntryEditWidgetTest.moc"
