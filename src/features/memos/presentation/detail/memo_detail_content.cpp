/*
 * Builds one scrolling column and refills it for each memo. The constructor lays out text,
 * checklist and action holder once; setMemo then updates the text, creates or drops the gallery,
 * and matches the checklist rows to the items by key. The item action belongs to the page, which
 * lends it through placeItemAction and takes it back when it is pinned elsewhere.
 */
#include "features/memos/presentation/detail/memo_detail_content.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/keyed_children.h"
#include "features/memos/presentation/detail/detail_style.h"
#include "features/memos/presentation/detail/memo_detail_labels.h"
#include "features/memos/presentation/detail/memo_detail_text.h"
#include "features/memos/presentation/detail/memo_detail_widgets.h"
#include "features/memos/presentation/photos/memo_photo_gallery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orsel {

MemoDetailContent::MemoDetailContent(MemoScreenServicesPtr services, QWidget* parent)
    : QScrollArea(parent), m_services(std::move(services))
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    setObjectName(QStringLiteral("memoDetailScroll"));
    setFrameShape(QFrame::NoFrame);
    // The column follows the width of the viewport, so long text has to wrap; with the horizontal
    // bar off, wider content could not be reached.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumHeight(style.scrollLeastHeight);
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("memoDetailColumn"));
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(style.contentPadding, style.contentTopPadding, style.contentPadding,
                                 style.contentBottomPadding);
    m_layout->setSpacing(0);

    m_text = new MemoDetailText(m_services, m_column);
    m_layout->addWidget(m_text);

    m_checklist = new QWidget(m_column);
    auto* checklist = new QVBoxLayout(m_checklist);
    checklist->setContentsMargins(0, style.sectionGap, 0, 0);
    checklist->setSpacing(0);
    checklist->addWidget(detailDivider(m_checklist));
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, style.checklistHeadingTop, 0, style.checklistHeadingBottom);
    auto* title = new QLabel(m_checklist);
    title->setTextFormat(Qt::PlainText);
    title->setText(QStringLiteral("항목"));
    title->setFont(appFont(style.sectionTitleSize, QFont::Bold));
    setTextColor(title, style.text);
    heading->addWidget(title, 1);
    m_progress = new QLabel(m_checklist);
    m_progress->setObjectName(QStringLiteral("memoDetailItemProgress"));
    m_progress->setTextFormat(Qt::PlainText);
    m_progress->setFont(appFont(style.progressSize, QFont::DemiBold));
    setTextColor(m_progress, style.muted);
    heading->addWidget(m_progress);
    checklist->addLayout(heading);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    checklist->addLayout(m_rowsLayout);
    // The rows have a layout of their own, so updating them leaves the divider and the heading
    // alone.
    m_rows = std::make_unique<KeyedChildren>(m_rowsLayout);
    m_layout->addWidget(m_checklist);

    m_actionHolder = new QWidget(m_column);
    m_actionLayout = new QVBoxLayout(m_actionHolder);
    m_actionLayout->setContentsMargins(0, style.actionTop, 0, 0);
    m_actionLayout->setSpacing(0);
    // Hidden until an action is placed, since the holder's top margin would otherwise leave a gap
    // under the list.
    m_actionHolder->hide();
    m_layout->addWidget(m_actionHolder);
    // Takes the spare height when the content is shorter than the viewport, so the parts above
    // stay together at the top.
    m_layout->addStretch(1);
    setWidget(m_column);
}

// Defined here because the header only declares KeyedChildren, and unique_ptr needs the full type
// to delete it. m_rows goes before the base class deletes the child widgets, so the layout it was
// given still exists then.
MemoDetailContent::~MemoDetailContent() = default;

void MemoDetailContent::setMemo(const Memo& memo, QList<Row> rows)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    m_text->setMemoText(memo.content());

    if (memo.attachments().isEmpty() && m_gallery) {
        m_gallery->deleteLater();
        m_gallery = nullptr;
    } else if (!memo.attachments().isEmpty()) {
        if (!m_gallery) {
            m_gallery = new MemoPhotoGallery(m_services, memo.attachments(), memo.id(), m_column);
            m_layout->insertSpacing(1, style.galleryGap);
            m_layout->insertWidget(2, m_gallery);
        } else {
            m_gallery->setAttachments(memo.attachments());
        }
    }

    // Without rows the whole section goes, divider and heading included, so the "0/0" set below is
    // not seen.
    m_checklist->setVisible(!rows.isEmpty());
    m_progress->setText(detailItemProgress(memo));
    QStringList keys;
    QHash<QString, Row> byKey;
    for (Row& row : rows) {
        // The key is built before the row is moved into byKey; after the move its id could no
        // longer be relied on.
        const QString key = QStringLiteral("memoDetailItemRow-") + row.item.id;
        keys << key;
        byKey.insert(key, std::move(row));
    }
    // Refers to the local byKey, so it must not be called after setMemo returns. The cast holds
    // because the function below creates the children as MemoDetailItemRow.
    const auto refresh = [&byKey](QWidget* child, const QString& key) {
        const Row& row = byKey[key];
        static_cast<MemoDetailItemRow*>(child)->setItem(row.item, row.actions);
    };
    m_rows->update(
        keys,
        [this, &refresh](const QString& key) {
            // A new row gets its item and callbacks through the same refresh before it is handed
            // over.
            auto* row = new MemoDetailItemRow(m_services, m_checklist);
            refresh(row, key);
            return row;
        },
        refresh);
}

void MemoDetailContent::placeItemAction(QWidget* action)
{
    // Only the holder is hidden; the action stays its child until the page gives it another
    // parent.
    if (!action) {
        m_actionHolder->hide();
        return;
    }
    // An action already in place is not added again, so repeated calls keep its position. After
    // setParent Qt leaves a widget hidden, hence the show below.
    if (action->parentWidget() != m_actionHolder) {
        action->setParent(m_actionHolder);
        m_actionLayout->addWidget(action);
    }
    action->show();
    m_actionHolder->show();
}

}  // namespace orsel
