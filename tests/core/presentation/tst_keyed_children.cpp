/*
 * Checks that a keyed list of child widgets can be updated without disturbing the rows whose keys
 * stay. Every table row builds a list from the keys in "before", puts the user in the middle of
 * typing in its last row, then updates to "after". Two counters in the callbacks show which rows
 * were created and which were only refreshed, and the typing row must keep its identity, text,
 * cursor and focus.
 */
#include "core/presentation/keyed_children.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace orsel;

class TestKeyedChildren : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsChildrenWhoseKeysStay_data();
    void keepsChildrenWhoseKeysStay();
};

void TestKeyedChildren::keepsChildrenWhoseKeysStay_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("reordered") << QStringList{"active-1", "active-2", "active-3"}
                               << QStringList{"active-3", "active-2", "active-1"};
    QTest::newRow("one removed, one added") << QStringList{"active-1", "active-2"} << QStringList{"new-9", "active-2"};
    QTest::newRow("Korean and emoji keys")
        << QStringList{"active-메모", "active-🐶"} << QStringList{"active-🐶", "active-메모", "done-🐶"};
    // The second active-2 is dropped, so the result is active-2, active-1, with one row created
    // and one kept.
    QTest::newRow("duplicate keys shown once")
        << QStringList{"active-1"} << QStringList{"active-2", "active-2", "active-1"};
}

void TestKeyedChildren::keepsChildrenWhoseKeysStay()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QWidget container;
    auto* layout = new QVBoxLayout(&container);
    auto* heading = new QWidget;
    layout->addWidget(heading);
    // The 1 is where the keyed rows start in the layout; the heading at index 0 must stay
    // untouched.
    KeyedChildren children(layout, 1);
    int created = 0;
    const auto create = [&created](const QString& key) {
        ++created;
        auto* edit = new QLineEdit;
        edit->setText(QStringLiteral("row ") + key);
        return edit;
    };
    int refreshed = 0;
    const auto refresh = [&refreshed](QWidget*, const QString&) { ++refreshed; };
    children.update(before, create);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));

    // The user is typing in the last row, which survives the update.
    const QString typingKey = before.last();
    auto* typing = qobject_cast<QLineEdit*>(children.find(typingKey));
    QVERIFY(typing);
    typing->setFocus();
    typing->setText(QStringLiteral("입력 중 ✍"));
    typing->setCursorPosition(2);
    QPointer<QWidget> keep = typing;
    // QPointer turns null when its widget is deleted, which is how the end of the test sees the
    // deletion.
    QPointer<QWidget> removed;
    for (const QString& key : before) {
        if (!after.contains(key))
            removed = children.find(key);
    }

    // Forget the rows built by the first update, so that the count covers the second one alone.
    created = 0;
    children.update(after, create, refresh);
    // The expected order is that of first appearance, with later duplicates left out.
    QStringList unique;
    for (const QString& key : after) {
        if (!unique.contains(key))
            unique << key;
    }
    QCOMPARE(children.keys(), unique);
    QCOMPARE(layout->itemAt(0)->widget(), heading);
    for (int i = 0; i < unique.size(); ++i) {
        QWidget* child = layout->itemAt(i + 1)->widget();
        QCOMPARE(child->objectName(), unique.at(i));
        QCOMPARE(child, children.find(unique.at(i)));
    }
    int kept = 0;
    for (const QString& key : unique)
        kept += before.contains(key) ? 1 : 0;
    // For "one removed, one added" there are two unique keys and one kept, so one creation and one
    // refresh.
    QCOMPARE(created, unique.size() - kept);
    QCOMPARE(refreshed, kept);
    if (after.contains(typingKey)) {
        QCOMPARE(children.find(typingKey), keep.data());
        QCOMPARE(typing->text(), QStringLiteral("입력 중 ✍"));
        QCOMPARE(typing->cursorPosition(), 2);
        QCOMPARE(QApplication::focusWidget(), typing);
    }
    // A dropped row is hidden at once but deleted later, so the check needs event-loop turns. When
    // no key was dropped, the pointer is null and this is skipped.
    if (removed) {
        QVERIFY(removed->isHidden());
        QTRY_VERIFY(!removed);
    }
}

QTEST_MAIN(TestKeyedChildren)
#include "tst_keyed_children.moc"
