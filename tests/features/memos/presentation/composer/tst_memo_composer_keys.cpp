/*
 * Checks decideComposerKey against a table, without a window or a running input method. Each row
 * of enterTable_data gives the parts of one key event, two flags for the state of the input
 * method, and the decision expected. enterTable packs the inputs into a ComposerKeyPress and
 * compares the answer. Of the rows here only a fresh, unmodified Return outside a composition
 * submits.
 */
#include "features/memos/presentation/composer/memo_composer_keys.h"

#include <QTest>

using namespace orsel;

// Lets the enum travel through addColumn and QFETCH, which store cells by meta type. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(orsel::ComposerKeyDecision)

class TestMemoComposerKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enterTable_data();
    void enterTable();
};

void TestMemoComposerKeys::enterTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("composing");
    QTest::addColumn<bool>("justCommitted");
    QTest::addColumn<ComposerKeyDecision>("expected");

    const int press = QEvent::KeyPress;
    const auto send = ComposerKeyDecision::submit;
    const auto pass = ComposerKeyDecision::passOn;
    QTest::newRow("plain enter") << press << false << int(Qt::Key_Return) << 0 << false << false << send;
    QTest::newRow("shift") << press << false << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false << pass;
    QTest::newRow("control") << press << false << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << false
                             << pass;
    QTest::newRow("alt") << press << false << int(Qt::Key_Return) << int(Qt::AltModifier) << false << false << pass;
    QTest::newRow("meta") << press << false << int(Qt::Key_Return) << int(Qt::MetaModifier) << false << false << pass;
    QTest::newRow("keypad enter") << press << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << false
                                  << pass;
    // The keypad flag alone turns a Return into passOn, even when the key is not Key_Enter.
    QTest::newRow("keypad flag on return")
        << press << false << int(Qt::Key_Return) << int(Qt::KeypadModifier) << false << false << pass;
    const auto end = ComposerKeyDecision::endComposition;
    QTest::newRow("during composition") << press << false << int(Qt::Key_Return) << 0 << true << false << end;
    // A running composition outranks the modifiers: Shift with Return is passOn when idle, but
    // endComposition here.
    QTest::newRow("shift during composition")
        << press << false << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true << false << end;
    QTest::newRow("keypad enter during composition")
        << press << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << false << end;
    // composing is already false at this point, so justCommitted alone separates this row from
    // "plain enter", which submits.
    QTest::newRow("enter the input method delivers after its commit")
        << press << false << int(Qt::Key_Return) << 0 << false << true << end;
    // The commit flag matters for the enter key only; a letter typed right after a commit still
    // passes on.
    QTest::newRow("other key after a commit") << press << false << int(Qt::Key_A) << 0 << false << true << pass;
    // A held Return must not submit again with each repeat.
    QTest::newRow("repeat") << press << true << int(Qt::Key_Return) << 0 << false << false << pass;
    QTest::newRow("release") << int(QEvent::KeyRelease) << false << int(Qt::Key_Return) << 0 << false << false << pass;
    QTest::newRow("other key") << press << false << int(Qt::Key_A) << 0 << false << false << pass;
}

void TestMemoComposerKeys::enterTable()
{
    QFETCH(int, type);
    QFETCH(bool, autoRepeat);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, composing);
    QFETCH(bool, justCommitted);
    QFETCH(ComposerKeyDecision, expected);
    // The table carries Qt's enums as int, so they are turned back here.
    const ComposerKeyPress pressEvent{static_cast<QEvent::Type>(type),           autoRepeat, key,
                                      Qt::KeyboardModifiers::fromInt(modifiers), composing,  justCommitted};
    QCOMPARE(decideComposerKey(pressEvent), expected);
}

QTEST_GUILESS_MAIN(TestMemoComposerKeys)
#include "tst_memo_composer_keys.moc"
