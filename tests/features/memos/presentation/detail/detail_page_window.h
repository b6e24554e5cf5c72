#pragma once

#include "features/memos/presentation/detail/memo_detail_page.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QPointer>
#include <QWidget>

namespace orsel {
class RootStack;
}

namespace orsel::test {

// A shown window whose first route stands in for the inbox, with the services the memo screens
// find there; detail pages open over it.
struct DetailPageWindow {
    std::shared_ptr<MemoScreenServices> services;
    QWidget window;
    RootStack* stack = nullptr;
    QWidget* inbox = nullptr;
    QPointer<MemoDetailPage> page;

    explicit DetailPageWindow(Clock clock, QSize size = QSize(420, 720));
    ~DetailPageWindow();

    // Opens the page over the first route; page is set once it is shown.
    void open(MemoDetailPageSetup setup);
    [[nodiscard]] int depth() const;
    [[nodiscard]] QString currentMessage() const;
    template <typename T = QWidget> T* find(const QString& key) const
    {
        return page ? page->findChild<T*>(key) : nullptr;
    }
    // The widget with key in the open dialogs and sheets.
    [[nodiscard]] QWidget* findInOverlay(const QString& key) const;
};

// Clicks the middle of widget with the left button.
void clickCentre(QWidget* widget);

}  // namespace orsel::test
