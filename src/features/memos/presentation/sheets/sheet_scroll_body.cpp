#include "features/memos/presentation/sheets/sheet_scroll_body.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orsel {

namespace {

// Asks for the whole height of its content: a sheet sized to its content then scrolls only where
// the window is lower than that. QScrollArea's own hint stops at 24 lines of text, which cut a
// sheet taller than that behind a scroll bar in a window that had room for all of it.
class ContentHighScrollArea final : public QScrollArea {
public:
    explicit ContentHighScrollArea(QWidget* parent) : QScrollArea(parent) {}

    void setContent(QWidget* content)
    {
        setWidget(content);
        // The content grows or shrinks inside the viewport, out of the sheet's layout's sight.
        content->installEventFilter(this);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        QSize hint = content->sizeHint().expandedTo(content->minimumSizeHint());
        if (content->hasHeightForWidth() && viewport()->width() > 0)
            hint.setHeight(content->heightForWidth(viewport()->width()));
        return hint + QSize(frame, frame);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

SheetScrollBody addSheetScrollBody(QWidget* sheet, const QString& scrollName)
{
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new ContentHighScrollArea(sheet);
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    auto* content = new QWidget(scroll);
    scroll->setContent(content);
    // The sheet's surface is the ground; the scroll area would paint its own over it.
    content->setAutoFillBackground(false);
    return SheetScrollBody{outer, content};
}

}  // namespace orsel
