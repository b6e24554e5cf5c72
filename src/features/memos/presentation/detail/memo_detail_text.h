#pragma once

#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QTextBrowser>

namespace orsel {

// The memo's text on the detail page: selectable, with its web addresses as links that open in
// the browser. The text is inserted as plain runs, never read as markup; the view is as tall as
// its text and leaves scrolling to the page.
class MemoDetailText final : public QTextBrowser {
    Q_OBJECT

public:
    explicit MemoDetailText(MemoScreenServicesPtr services, QWidget* parent = nullptr);

    // The same text keeps the selection.
    void setMemoText(const QString& text);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    MemoScreenServicesPtr m_services;
    QString m_text;
    bool m_filled = false;
};

}  // namespace orsel
