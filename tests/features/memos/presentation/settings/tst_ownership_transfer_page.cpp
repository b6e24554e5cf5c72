/*
 * Checks the combo box in which a space's next owner is chosen by grabbing its pixels from a page
 * with one space and two candidates. Each case builds its own ShownPage, waits for the window to
 * be exposed and then finds the box by object name. The theme is applied once to the application
 * before the cases run and to each page as a style sheet, so the colours looked for in the grabs
 * are the theme's.
 */
#include "drawn_box_look.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "features/memos/presentation/settings/ownership_transfer_page.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// The page as the navigator shows it: the theme's palette and font, its style sheet on the route.
struct ShownPage {
    OwnershipTransferPage page;

    ShownPage()
        : page({AccountDeletionOwnedSpace(QStringLiteral("s1"), QStringLiteral("우리 집 🏠"),
                                          {AccountDeletionCandidate(QStringLiteral("u2"), QStringLiteral("민지")),
                                           AccountDeletionCandidate(QStringLiteral("u3"), QStringLiteral("<b>준</b>"))})})
    {
        applyThemeStyleSheet(&page);
        page.resize(420, 720);
        page.show();
    }
    // The object name ends in the id of the space, here the s1 given to the constructor.
    [[nodiscard]] QComboBox* choice() const { return page.findChild<QComboBox*>(QStringLiteral("ownershipSuccessor-s1")); }
};

}  // namespace

class TestOwnershipTransferPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void memberChoicePromptsUntilAMemberIsChosen();
    void memberChoiceIsDrawnLikeTheInputs();
};

void TestOwnershipTransferPage::initTestCase()
{
    // qApp is set by now because QTEST_MAIN creates the application before it runs the test
    // object.
    applyAppTheme(*qApp, buildAppTheme());
}

void TestOwnershipTransferPage::memberChoicePromptsUntilAMemberIsChosen()
{
    ShownPage f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    QComboBox* choice = f.choice();
    QVERIFY(choice);
    // Qt uses index -1 for no current item, and the placeholder is drawn in that state.
    QCOMPARE(choice->currentIndex(), -1);
    QVERIFY(!choice->placeholderText().isEmpty());
    const QRect box = choice->geometry();
    // The prompt is drawn as a hint, lighter than a choice (whose softened edges pass through
    // every grey, the hint's too).
    const QImage empty = choice->parentWidget()->grab(box).toImage();
    QVERIFY(drawsColourIn(empty, empty.rect(), colors::kInputHint));
    QVERIFY(!drawsColourIn(empty, empty.rect(), colors::kOnSurface));

    choice->setCurrentIndex(0);
    const QImage chosen = choice->parentWidget()->grab(box).toImage();
    QVERIFY(drawsColourIn(chosen, chosen.rect(), colors::kOnSurface));
}

void TestOwnershipTransferPage::memberChoiceIsDrawnLikeTheInputs()
{
    ShownPage f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    QCOMPARE(drawnBoxLook(f.choice()), lineEditLookInPlaceOf(f.choice()));
}

QTEST_MAIN(TestOwnershipTransferPage)
#include "tst_ownership_transfer_page.moc"
