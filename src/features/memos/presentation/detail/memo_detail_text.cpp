/*
 * Shows the memo's text in a browser view that never scrolls by itself and is always fitted to its
 * content. setMemoText() writes the text as plain and link runs, and fitHeight() turns the
 * document's height at the current width into a fixed widget height. The fit runs again after a
 * resize and when the layout reports a new document size. Clicked links go to openMemoLink()
 * instead of the view's own navigation.
 */
#include "features/memos/presentation/detail/memo_detail_text.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "features/memos/presentation/detail/detail_style.h"
#include "features/memos/presentation/shared/memo_link_parser.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>

#include <cmath>

namespace orsel {

MemoDetailText::MemoDetailText(MemoScreenServicesPtr services, QWidget* parent)
    : QTextBrowser(parent), m_services(std::move(services))
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    setObjectName(QStringLiteral("memoDetailContent"));
    setFrameShape(QFrame::NoFrame);
    // With both off, a click only emits anchorClicked; otherwise the view would try to load the
    // address as its own document.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse |
                            Qt::LinksAccessibleByKeyboard);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFont(appFont(style.textSize));
    // Page text, not an input box: the theme's rule for text boxes (border, padding, white ground)
    // reaches every QTextEdit under a screen, so this view takes all of it back, focused too.
    setStyleSheet(
        QStringLiteral("QTextBrowser, QTextBrowser:focus { background: transparent; border: none; padding: 0; "
                       "margin: 0; color: %1; }")
            .arg(cssColor(style.text)));
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        startWithoutWaiting(openMemoLink(this, m_services, url), QStringLiteral("Failed to open memo URL: "));
    });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MemoDetailText::fitHeight);
}

void MemoDetailText::setMemoText(const QString& text)
{
    // m_text starts out empty, so m_filled is what lets a first, empty text through to the fit.
    if (m_filled && text == m_text)
        return;
    m_filled = true;
    m_text = text;
    document()->clear();
    QTextCursor cursor(document());
    QTextCharFormat plain;
    plain.setForeground(color(kMemoDetailStyle.text));
    // Each run passes its format explicitly, since text inserted after a link would otherwise take
    // over the link's format.
    for (const MemoLinkPart& part : parseMemoLinks(text)) {
        if (!part.isLink()) {
            cursor.insertText(part.text, plain);
            continue;
        }
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(part.url->toString(QUrl::FullyEncoded));
        link.setForeground(color(kMemoDetailStyle.link));
        link.setFontUnderline(true);
        cursor.insertText(part.text, link);
    }
    fitHeight();
}

QSize MemoDetailText::sizeHint() const
{
    return QSize(QTextBrowser::sizeHint().width(), height());
}

// A minimum width of 0 lets the layout narrow the view freely; the text wraps and the height
// follows.
QSize MemoDetailText::minimumSizeHint() const
{
    return QSize(0, height());
}

void MemoDetailText::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

// setFixedHeight() causes a resize, which calls this method again. Setting the height only when it
// differs is what ends that loop.
void MemoDetailText::fitHeight()
{
    document()->setTextWidth(viewport()->width());
    // Whatever frame, border or padding a style gives the view lies around the viewport, so the
    // view is the text's height plus that, and every line stays in sight.
    const QMargins around = viewportMargins();
    const int chrome = height() - contentsRect().height() + around.top() + around.bottom();
    // Rounded up so that the last line is not cut: a document 40.2 high with a chrome of 4 gives
    // 45.
    const int wanted = static_cast<int>(std::ceil(document()->size().height())) + chrome;
    if (wanted != height())
        setFixedHeight(wanted);
}

}  // namespace orsel
