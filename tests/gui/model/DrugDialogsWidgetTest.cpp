/*
 * Exercises the dialogs for drug and ion concentrations: what they show, what they accept as typed
 * and when the model changes. The drug tests mostly call prepare and apply directly, and two go
 * through the blocking EditDrug with an action queued beforehand. The ion tests show the dialog
 * without blocking and click its buttons. Typed text is left without Enter in many places on
 * purpose, since accepting the dialog must read the fields as they stand. Comparing whole models
 * also catches changes to values a dialog should leave alone.
 */
#include <functional>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/model/Drugs.h"
#include "core/model/Model.h"
#include "gui/model/TSetDrugFrm.h"
#include "gui/model/TSetIonsFrm.h"
#include "support/FakePrompter.h"

using talvane::DrugInfo;
using talvane::Drugs;
using talvane::TModel;
using talvane::TSetDrugFrm;
using talvane::TSetIonsFrm;

namespace {

// Returns a separate model on each call, so a test may alter its copy freely.
TModel NormalPreparation() {
    TModel model;
    talvane::SetModelDefaults(model);
    return model;
}

// The position in the table matters: the tests tie entry 0 to TubConc, entry 1 to TTXConc and
// entry 4 to DAPConc.
const DrugInfo& Tubocurarine() {
    return Drugs()[0];
}
const DrugInfo& Diaminopyridine() {
    return Drugs()[4];
}

// Replaces a field's text the way a user does: select everything, type.
void Retype(QLineEdit* field, const QString& text) {
    // With the whole text selected the first key replaces it; otherwise the typing would be
    // inserted into the old value and its unit.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Runs `action` on the modal dialog once its event loop has started.
void OnModalDialog(std::function<void(QWidget*)> action) {
    // Must be called before the blocking call that opens the dialog, as the timer fires in that
    // dialog's event loop. The action is captured by value because this function has returned by
    // then. A failed check in the action leaves the action alone, not the test.
    QTimer::singleShot(0, [action] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog != nullptr);
        action(dialog);
    });
}

}  // namespace

// Holds no members: a test builds its own dialog and model, so the order of the tests does not
// matter.
class DrugDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void drugDialogHasItsControls();
    void drugOkStoresTypedValueWithoutEnter();
    void drugOkWithoutEditingKeepsTheValue();
    void drugEntryIsLimited_data();
    void drugEntryIsLimited();
    void drugEditDrugStoresOnOk();
    void drugEditDrugCancelKeepsTheValue();

    void ionDialogHasItsControls();
    void ionDialogShowsTheNormalComposition();
    void ionEnterRecomputesWithoutTouchingTheModel();
    void ionOkStoresTypedValues();
    void ionCancelKeepsTheModel();
    void ionResetToNormalThenCancelKeepsNormalComposition();
    void ionOkWithZeroPotassiumWarnsAndStaysOpen();
    void ionClickOnAReadOnlyFieldTakesTheTypingAwayFromTheLastField();
};

void DrugDialogsTest::drugDialogHasItsControls() {
    TSetDrugFrm dialog;
    QCOMPARE(dialog.windowTitle(), QString("Set Concentration"));
    QVERIFY(dialog.findChild<QGroupBox*>("GroupBox1") != nullptr);
    auto* lbDrug = dialog.findChild<QLabel*>("lbDrug");
    QVERIFY(lbDrug != nullptr);
    // The label carries its own name until prepare puts in the drug's.
    QCOMPARE(lbDrug->text(), QString("lbDrug"));
    QCOMPARE(lbDrug->font().family(), QString("Arial"));
    QVERIFY(lbDrug->font().bold());
    QCOMPARE(lbDrug->font().pixelSize(), 19);
    QCOMPARE(dialog.findChild<QLabel*>("Concentration")->text(), QString("Concentration"));
    QCOMPARE(dialog.findChild<talvane::TValidatedEdit*>("edConc")->text(), QString(" 0 M"));
    QCOMPARE(dialog.findChild<QPushButton*>("bOK")->text(), QString("OK"));
    QCOMPARE(dialog.findChild<QPushButton*>("bCancel")->text(), QString("Cancel"));
}

void DrugDialogsTest::drugOkStoresTypedValueWithoutEnter() {
    TSetDrugFrm dialog;
    TModel model = NormalPreparation();
    model.DAPConc = 1e-4f;
    dialog.prepare(model, Diaminopyridine());
    QCOMPARE(dialog.lbDrug->text(), QString("3,4-diaminopyridine"));
    QCOMPARE(dialog.edConc->text(), QString(" 0.0001 M"));

    // A three-digit exponent, the form the field itself displays, has to be readable as input too.
    Retype(dialog.edConc, "2.5E-007");
    dialog.apply(model, Diaminopyridine());
    QCOMPARE(model.DAPConc, 2.5e-7f);
    // The drug passed to apply decides which concentration is written; the others stay.
    QCOMPARE(model.TubConc, 0.0f);
}

void DrugDialogsTest::drugOkWithoutEditingKeepsTheValue() {
    TSetDrugFrm dialog;
    TModel model = NormalPreparation();
    model.TubConc = 5e-7f;
    const TModel before = model;
    dialog.prepare(model, Tubocurarine());
    QCOMPARE(dialog.lbDrug->text(), QString("Tubocurarine"));
    QCOMPARE(dialog.edConc->text(), QString(" 5E-007 M"));
    dialog.apply(model, Tubocurarine());
    // The displayed 5E-007 must lead back to exactly the same float, or this comparison fails.
    QVERIFY(model == before);
}

// Entries are limited to 0 to 1 M: 5 becomes 1 and -2 becomes 0. Text that is no number falls back
// to the concentration held before.
void DrugDialogsTest::drugEntryIsLimited_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("stored");
    QTest::addColumn<QString>("afterEnter");
    QTest::newRow("above 1 M") << "5" << 1.0f << " 1 M";
    QTest::newRow("negative") << "-2" << 0.0f << " 0 M";
    QTest::newRow("no number keeps the value") << "abc" << 5e-7f << " 5E-007 M";
}

void DrugDialogsTest::drugEntryIsLimited() {
    QFETCH(QString, typed);
    QFETCH(float, stored);
    QFETCH(QString, afterEnter);
    TSetDrugFrm dialog;
    TModel model = NormalPreparation();
    model.TubConc = 5e-7f;
    dialog.prepare(model, Tubocurarine());

    Retype(dialog.edConc, typed);
    // Applied before Enter is pressed, so the limits must hold for raw text as well. Enter
    // afterwards shows the limited value in the field.
    dialog.apply(model, Tubocurarine());
    QCOMPARE(model.TubConc, stored);

    QTest::keyClick(dialog.edConc, Qt::Key_Return);
    QCOMPARE(dialog.edConc->text(), afterEnter);
}

void DrugDialogsTest::drugEditDrugStoresOnOk() {
    TSetDrugFrm dialog;
    TModel model = NormalPreparation();
    OnModalDialog([](QWidget* shown) {
        auto* edConc = shown->findChild<QLineEdit*>("edConc");
        QCOMPARE(edConc->text(), QString(" 0 M"));
        Retype(edConc, "1e-7");
        // Enter rewrites the entry as it is read, then applies it as OK does.
        QTest::keyClick(edConc, Qt::Key_Return);
        // The field can still be read after Enter has accepted the dialog, because the dialog
        // object lives in the test function.
        QCOMPARE(edConc->text(), QString(" 1E-007 M"));
    });
    // Returns true although the action never clicks OK: Enter alone closed the dialog.
    QVERIFY(dialog.EditDrug(model, Drugs()[1]));
    QCOMPARE(model.TTXConc, 1e-7f);
}

void DrugDialogsTest::drugEditDrugCancelKeepsTheValue() {
    TSetDrugFrm dialog;
    TModel model = NormalPreparation();
    model.TubConc = 5e-7f;
    const TModel before = model;
    OnModalDialog([](QWidget* shown) {
        Retype(shown->findChild<QLineEdit*>("edConc"), "1e-3");
        // The typed 1e-3 is a valid entry, so it is Cancel that keeps it out of the model.
        shown->findChild<QPushButton*>("bCancel")->click();
    });
    QVERIFY(!dialog.EditDrug(model, Tubocurarine()));
    QVERIFY(model == before);
}

namespace {

// Members are initialised in declaration order, so `dialog` has to come last: it is built from the
// three above. `model` and `defaults` start equal but are separate objects, which lets a test
// change one and reset it from the other.
struct IonDialogFixture {
    TModel model = NormalPreparation();
    TModel defaults = NormalPreparation();
    talvane::testing::FakePrompter prompter;
    TSetIonsFrm dialog{model, defaults, prompter};
};

// The order is external, internal and potential for Na, K and Cl, then external Ca and Mg.
// kNormalTexts must keep the same order.
QStringList FieldTexts(const TSetIonsFrm& dialog) {
    QStringList texts;
    for (QLineEdit* field : {dialog.edNaCout, dialog.edNaCin, dialog.EdNaVRev, dialog.edKCout,
                             dialog.EdKCin, dialog.EdKVRev, dialog.EdClCOut, dialog.EdClCin,
                             dialog.EdClVRev, dialog.edCaCout, dialog.EdMgCout}) {
        texts << field->text();
    }
    return texts;
}

const QStringList kNormalTexts = {" 145.0 mM",  " 12.0 mM",   " 63.0 mV ", " 5.0 mM",
                                  " 140.0 mM",  " -84.2 mV ", " 110.0 mM", " 4.0 mM",
                                  " -83.7 mV ", " 2.0 mM",    " 1.0 mM"};

}  // namespace

void DrugDialogsTest::ionDialogHasItsControls() {
    IonDialogFixture f;
    QCOMPARE(f.dialog.windowTitle(), QString("Set Ion Concentrations"));
    QStringList labels;
    for (QLabel* label : f.dialog.GroupBox1->findChildren<QLabel*>()) {
        labels << label->text();
    }
    QCOMPARE(labels, (QStringList{"External", "Internal", "V.Rev", "Na", "K", "Cl", "Ca", "Mg"}));
    QCOMPARE(f.dialog.findChild<QPushButton*>("bDefault")->text(), QString("Reset to Normal "));
    QCOMPARE(f.dialog.findChild<QPushButton*>("bOK")->text(), QString("OK"));
    QCOMPARE(f.dialog.findChild<QPushButton*>("bCancel")->text(), QString("Cancel"));

    QStringList readOnly;
    QStringList tabOrder;
    // The focus chain is a ring that also contains widgets Tab never stops at. Starting at bOK and
    // walking until it comes round again visits the ring once; a do loop is needed because start
    // and end are the same widget.
    QWidget* widget = f.dialog.bOK;
    do {
        // Tests the Tab bit, which combined policies such as StrongFocus also contain.
        if (widget->focusPolicy() & Qt::TabFocus) {
            tabOrder << widget->objectName();
        }
        if (auto* field = qobject_cast<QLineEdit*>(widget); field && field->isReadOnly()) {
            readOnly << field->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != f.dialog.bOK);
    QCOMPARE(tabOrder, (QStringList{"bOK", "bCancel", "edNaCout", "edNaCin", "EdNaVRev", "edKCout",
                                    "EdKCin", "EdKVRev", "EdClCOut", "EdClCin", "EdClVRev",
                                    "edCaCout", "EdMgCout", "bDefault"}));
    // These six fields appear in the Tab order too: they refuse changes but can still take the
    // focus.
    QCOMPARE(readOnly,
             (QStringList{"edNaCin", "EdNaVRev", "EdKCin", "EdKVRev", "EdClCin", "EdClVRev"}));
}

void DrugDialogsTest::ionDialogShowsTheNormalComposition() {
    IonDialogFixture f;
    f.model.ClIn = 4;
    f.dialog.show();
    QCOMPARE(FieldTexts(f.dialog), kNormalTexts);

    // After a sweep chloride is in equilibrium; the next showing reflects it.
    f.dialog.hide();
    // Changed while hidden, so the new text proves that the fields are filled again at the next
    // show.
    f.model.ClIn = 3.92857f;
    f.dialog.show();
    QCOMPARE(f.dialog.EdClCin->text(), QString(" 3.9 mM"));
    // The potential is worked out from the rounded 3.9 on display: 25.27 * ln(3.9 / 110) = -84.4.
    // The unrounded 3.92857 has the same ratio to 110 as 5 to 140 and would give -84.2.
    QCOMPARE(f.dialog.EdClVRev->text(), QString(" -84.4 mV "));
}

void DrugDialogsTest::ionEnterRecomputesWithoutTouchingTheModel() {
    IonDialogFixture f;
    const TModel before = f.model;
    f.dialog.show();

    Retype(f.dialog.edNaCout, "150");
    QTest::keyClick(f.dialog.edNaCout, Qt::Key_Return);
    QCOMPARE(f.dialog.edNaCout->text(), QString(" 150.0 mM"));
    // 25.27 * ln(150 / 12) = 63.8.
    QCOMPARE(f.dialog.EdNaVRev->text(), QString(" 63.8 mV "));

    Retype(f.dialog.edKCout, "20");
    // Key_Enter is the keypad's key and must act like Key_Return.
    QTest::keyClick(f.dialog.edKCout, Qt::Key_Enter);
    QCOMPARE(f.dialog.EdKVRev->text(), QString(" -49.2 mV "));

    Retype(f.dialog.EdClCOut, "55");
    QTest::keyClick(f.dialog.EdClCOut, Qt::Key_Return);
    QCOMPARE(f.dialog.EdClVRev->text(), QString(" -66.2 mV "));

    // A comma is taken as the decimal separator and rewritten as a point.
    Retype(f.dialog.edCaCout, "1,5");
    QTest::keyClick(f.dialog.edCaCout, Qt::Key_Return);
    QCOMPARE(f.dialog.edCaCout->text(), QString(" 1.5 mM"));

    // A potassium concentration of 0 has no reversal potential.
    Retype(f.dialog.edKCout, "0");
    QTest::keyClick(f.dialog.edKCout, Qt::Key_Return);
    QCOMPARE(f.dialog.edKCout->text(), QString(" 0.0 mM"));
    // The logarithm of 0 / 140 does not exist, so the field is left empty instead of showing a
    // number.
    QCOMPARE(f.dialog.EdKVRev->text(), QString());

    // Here Enter recomputes without accepting, unlike in the drug dialog, where it acts as OK.
    QVERIFY(f.dialog.isVisible());
    QVERIFY(f.model == before);
}

void DrugDialogsTest::ionOkStoresTypedValues() {
    IonDialogFixture f;
    // Starts from the full model, so the final comparison also demands that internal chloride and
    // the other values stay as they were.
    TModel expected = f.model;
    expected.NaOut = 150;
    expected.KOut = 20;
    expected.ClOut = 55;
    expected.CaOut = 1.5f;
    expected.MgOut = 4;
    f.dialog.show();
    Retype(f.dialog.edNaCout, "150");
    Retype(f.dialog.edKCout, "20");
    Retype(f.dialog.EdClCOut, "55");
    Retype(f.dialog.edCaCout, "1,5");
    // The unit may be typed along with the number.
    Retype(f.dialog.EdMgCout, "4 mM");

    f.dialog.bOK->click();
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(f.model == expected);
    QVERIFY(f.prompter.warnings.empty());
}

void DrugDialogsTest::ionCancelKeepsTheModel() {
    IonDialogFixture f;
    const TModel before = f.model;
    f.dialog.show();
    Retype(f.dialog.edNaCout, "150");
    QTest::keyClick(f.dialog.edNaCout, Qt::Key_Return);
    // One entry was confirmed with Enter and this one was not; Cancel has to drop both.
    Retype(f.dialog.edKCout, "20");

    f.dialog.bCancel->click();
    QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
    QVERIFY(f.model == before);

    // Shown again, the dialog forgets what was typed.
    f.dialog.show();
    QCOMPARE(FieldTexts(f.dialog), kNormalTexts);
}

void DrugDialogsTest::ionResetToNormalThenCancelKeepsNormalComposition() {
    IonDialogFixture f;
    // The six ion values are moved away from normal so that the reset has work to do, internal
    // chloride included.
    f.model.NaOut = 100;
    f.model.KOut = 10;
    f.model.ClOut = 55;
    f.model.ClIn = 3.92857f;
    f.model.CaOut = 4;
    f.model.MgOut = 0;
    f.model.TubConc = 5e-7f;
    f.dialog.show();
    QCOMPARE(f.dialog.edNaCout->text(), QString(" 100.0 mM"));

    // Reset writes the normal composition into the model at once and leaves the dialog open; the
    // Cancel that follows does not take it back.
    f.dialog.bDefault->click();
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(FieldTexts(f.dialog), kNormalTexts);
    f.dialog.bCancel->click();

    TModel expected = f.defaults;
    // The drug concentration is no part of the ion composition, so the reset must leave it.
    expected.TubConc = 5e-7f;
    QVERIFY(f.model == expected);
}

void DrugDialogsTest::ionOkWithZeroPotassiumWarnsAndStaysOpen() {
    IonDialogFixture f;
    const TModel before = f.model;
    f.dialog.show();
    Retype(f.dialog.edNaCout, "150");
    // Zero can be typed and is turned down when OK is clicked, not on entry.
    Retype(f.dialog.edKCout, "0");

    f.dialog.bOK->click();
    QCOMPARE(f.prompter.warnings,
             std::vector<std::string>{"The external K+ concentration must be above 0 mM."});
    QVERIFY(f.dialog.isVisible());
    // The sodium entry of 150 was valid, yet it is not stored either: OK stores all the fields or
    // none.
    QVERIFY(f.model == before);

    // Mended, the entry is accepted.
    Retype(f.dialog.edKCout, "5");
    f.dialog.bOK->click();
    QVERIFY(!f.dialog.isVisible());
    // The 150 typed before the warning was still in its field and is stored now.
    QCOMPARE(f.model.NaOut, 150.0f);
    // Still the single warning from the first attempt; the second OK added none.
    QCOMPARE(f.prompter.warnings.size(), std::size_t{1});
}

// A click on an internal concentration or a potential, which cannot be changed, takes the
// focus there: what is typed next goes into neither that field nor the one left.
void DrugDialogsTest::ionClickOnAReadOnlyFieldTakesTheTypingAwayFromTheLastField() {
    IonDialogFixture f;
    f.dialog.show();
    f.dialog.activateWindow();
    // Qt reports a focus widget just for an active window, so the checks below need the activation
    // to have happened.
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    const QStringList shown = FieldTexts(f.dialog);
    for (QLineEdit* readOnly : {f.dialog.edNaCin, f.dialog.EdKVRev, f.dialog.EdClCin}) {
        // Starts from an editable field, so that focus left behind by the click would show up as
        // 99 typed into it.
        f.dialog.edNaCout->setFocus();
        QTest::mouseClick(readOnly, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), readOnly);
        // Sent to whatever holds the focus, as a real keyboard would, and not to the clicked field
        // directly.
        QTest::keyClicks(QApplication::focusWidget(), "99");
        QCOMPARE(FieldTexts(f.dialog), shown);
    }
}

QTEST_MAIN(DrugDialogsTest)
#include "DrugDialogsWidgetTest.moc"
