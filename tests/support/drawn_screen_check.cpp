#include "drawn_screen_check.h"

#include "painted_text_recorder.h"

#include "core/presentation/message_bar_host.h"
#include "core/presentation/navigator.h"
#include "features/memos/presentation/shared/memo_link_text.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orsel::test {
namespace {

// Room a text may miss before it counts as cut: rounding of fractional font metrics.
constexpr int kSlack = 1;

struct DrawnText {
    const QWidget* widget = nullptr;
    QString text;
    QRect ink;  // the part of the text its parents leave on screen, in the screen's coordinates
};

QString nameOf(const QWidget* widget, const QString& text)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    QString shown = text.simplified();
    if (shown.size() > 24)
        shown = shown.left(24) + QChar(0x2026);
    return QStringLiteral("%1 \"%2\"").arg(name, shown);
}

bool isViewportOfScrollArea(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// The part of widget that its parents up to the window leave on screen, in the screen's
// coordinates: a screen that runs out of the window, or a dialog out of its card, is cut too.
std::pair<QRect, bool> visiblePart(const QWidget* widget, const QWidget* screen)
{
    const QWidget* window = screen->window();
    QRect visible(widget->mapTo(window, QPoint(0, 0)), widget->size());
    bool scrolled = false;
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        const QRect area(parent->mapTo(window, QPoint(0, 0)), parent->size());
        if (!area.contains(visible) && isViewportOfScrollArea(parent))
            scrolled = true;
        visible &= area;
        if (parent == window)
            break;
    }
    return {visible.translated(-screen->mapTo(window, QPoint(0, 0))), scrolled};
}

QString withoutMnemonic(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QChar(1), QLatin1Char('&'));
}

struct Measured {
    QRect ink;   // in widget coordinates
    QRect room;  // in widget coordinates
    bool fits = true;
};

std::optional<Measured> measureLabel(const QLabel* label)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return std::nullopt;
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return std::nullopt;
    const QFontMetrics metrics(label->font());
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // Laid out in a box as tall as it needs, then placed as the label places it.
    const QRect needed = metrics.boundingRect(QRect(room.topLeft(), QSize(room.width(), 100000)),
                                              flags & ~Qt::AlignVertical_Mask, label->text());
    QRect ink = metrics.boundingRect(room, flags, label->text());
    ink.setSize(QSize(qMax(ink.width(), needed.width()), qMax(ink.height(), needed.height())));
    const bool fits = needed.height() <= room.height() + kSlack && needed.width() <= room.width() + kSlack;
    return Measured{ink, room, fits};
}

std::optional<Measured> measureButton(const QAbstractButton* button)
{
    const QString text = withoutMnemonic(button->text());
    if (text.isEmpty())
        return std::nullopt;
    if (const auto* tool = qobject_cast<const QToolButton*>(button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return std::nullopt;
    const QFontMetrics metrics(button->font());
    int width = metrics.horizontalAdvance(text);
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
        width += button->height() > 0 ? qMin(button->height(), 24) : 0;
    const QRect room = button->rect();
    const QSize size(width, metrics.height());
    QRect ink(QPoint(0, 0), size);
    ink.moveCenter(room.center());
    const bool fits = size.width() <= room.width() + kSlack && metrics.ascent() <= room.height() + kSlack;
    return Measured{ink, room, fits};
}

std::optional<Measured> measureLineEdit(const QLineEdit* edit)
{
    if (edit->text().isEmpty() && edit->placeholderText().isEmpty())
        return std::nullopt;
    // The cursor spans the text's line where the edit draws it.
    const QRect line = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect room = edit->rect();
    const QRect ink(room.left(), line.top(), room.width(), line.height());
    const bool fits = line.top() >= room.top() - kSlack && line.bottom() <= room.bottom() + kSlack;
    return Measured{ink, room, fits};
}

std::optional<Measured> measureTextView(const QAbstractScrollArea* view, qreal documentHeight, bool empty)
{
    if (empty)
        return std::nullopt;
    const QWidget* viewport = view->viewport();
    const QRect room(viewport->mapTo(view, QPoint(0, 0)), viewport->size());
    const QFontMetrics metrics(view->font());
    const int needed = static_cast<int>(std::ceil(documentHeight));
    // A view that cannot scroll must show all of its text; one that scrolls, at least a line.
    const bool scrolls = view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    const int wanted = scrolls ? qMin(needed, metrics.height()) : needed;
    const QRect ink(room.topLeft(), QSize(room.width(), qMin(needed, room.height())));
    return Measured{ink, room, wanted <= room.height() + kSlack};
}

// The height a plain text view's text takes at the width of its view, laid out line by line as
// the view lays it out (its own layout is made lazily and may not have reached every block).
qreal plainTextHeight(const QPlainTextEdit* view)
{
    const QTextDocument* document = view->document();
    const qreal margin = document->documentMargin();
    const qreal width = qMax<qreal>(1, view->viewport()->width() - 2 * margin);
    const QFontMetricsF metrics(view->font());
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), view->font());
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        lines += qMax(1, blockLines);
    }
    return lines * metrics.lineSpacing() + 2 * margin;
}

std::optional<Measured> measure(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return measureLabel(label);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return measureButton(button);
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return measureLineEdit(edit);
    if (const auto* view = qobject_cast<const QTextEdit*>(widget)) {
        QTextDocument* document = view->document();
        return measureTextView(view, document->size().height(), document->isEmpty());
    }
    if (const auto* view = qobject_cast<const QPlainTextEdit*>(widget)) {
        const bool empty = view->document()->isEmpty();
        return measureTextView(view, empty ? QFontMetrics(view->font()).height() : plainTextHeight(view),
                               empty && view->placeholderText().isEmpty());
    }
    if (const auto* text = qobject_cast<const MemoLinkText*>(widget)) {
        if (text->text().isEmpty())
            return std::nullopt;
        const int needed = text->heightForWidth(text->width());
        const QRect room = text->rect();
        return Measured{QRect(0, 0, room.width(), qMin(needed, room.height())), room, needed <= room.height() + kSlack};
    }
    return std::nullopt;
}

QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return withoutMnemonic(button->text());
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (const auto* view = qobject_cast<const QTextEdit*>(widget))
        return view->toPlainText();
    if (const auto* view = qobject_cast<const QPlainTextEdit*>(widget))
        return view->toPlainText().isEmpty() ? view->placeholderText() : view->toPlainText();
    if (const auto* text = qobject_cast<const MemoLinkText*>(widget))
        return text->text();
    return {};
}

struct Survey {
    std::vector<DrawnText> texts;
    QStringList clipped;
};

// The widgets whose text the measures above read from the widget itself: what they and their
// parts paint is theirs.
bool readsItsText(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const MemoLinkText*>(widget);
}

// A widget of the screen that may paint texts by hand: none of the above, nor a part of one, nor a
// scroll area's viewport, whose content scrolls.
bool mayPaintTexts(const QWidget* widget, const QWidget* screen)
{
    if (isViewportOfScrollArea(widget))
        return false;
    for (const QWidget* part = widget; part; part = part->parentWidget()) {
        if (readsItsText(part))
            return false;
        if (part == screen)
            break;
    }
    return true;
}

// The texts widget paints by hand must lie within it and within the clip it paints them with.
void surveyPaintedTexts(const QWidget* widget, const QWidget* screen, Survey& result)
{
    const auto [visible, scrolled] = visiblePart(widget, screen);
    if (visible.isEmpty())
        return;
    const QPoint offset = widget->mapTo(screen, QPoint(0, 0));
    for (const PaintedText& painted : paintedTexts(const_cast<QWidget*>(widget))) {
        if (painted.text.trimmed().isEmpty())
            continue;
        const QRectF room = painted.clip ? painted.clip->intersected(QRectF(widget->rect())) : QRectF(widget->rect());
        // Painted where nothing of it shows, as the rows of a wheel beyond its edges.
        if (!room.intersects(painted.ink))
            continue;
        const QRect ink = painted.ink.toAlignedRect().translated(offset);
        if (!room.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(painted.ink)) {
            result.clipped.append(
                QStringLiteral("%1 is painted past its %2 (%3x%4 of room)")
                    .arg(nameOf(widget, painted.text), painted.clip ? QStringLiteral("clip") : QStringLiteral("edge"))
                    .arg(qRound(room.width()))
                    .arg(qRound(room.height())));
        } else if (!scrolled && !visible.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(ink)) {
            result.clipped.append(QStringLiteral("%1 is cut by its parents (%2x%3 of it visible)")
                                      .arg(nameOf(widget, painted.text))
                                      .arg(visible.width())
                                      .arg(visible.height()));
        }
        result.texts.push_back(DrawnText{widget, painted.text, ink & visible});
    }
}

Survey survey(const QWidget* screen)
{
    Survey result;
    QList<const QWidget*> widgets{screen};
    for (const QWidget* child : screen->findChildren<QWidget*>())
        widgets.append(child);
    for (const QWidget* widget : widgets) {
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        if (mayPaintTexts(widget, screen)) {
            surveyPaintedTexts(widget, screen, result);
            continue;
        }
        const std::optional<Measured> measured = measure(widget);
        if (!measured)
            continue;
        const auto [visible, scrolled] = visiblePart(widget, screen);
        if (visible.isEmpty())
            continue;
        const QString text = textOf(widget);
        const QPoint offset = widget->mapTo(screen, QPoint(0, 0));
        const QRect ink = measured->ink.translated(offset);
        if (!measured->fits) {
            result.clipped.append(QStringLiteral("%1 needs more than its box %2x%3")
                                      .arg(nameOf(widget, text))
                                      .arg(measured->room.width())
                                      .arg(measured->room.height()));
        } else if (!scrolled &&
                   !visible.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(ink & QRect(offset, widget->size()))) {
            result.clipped.append(QStringLiteral("%1 is cut by its parents (%2x%3 of it visible)")
                                      .arg(nameOf(widget, text))
                                      .arg(visible.width())
                                      .arg(visible.height()));
        }
        result.texts.push_back(DrawnText{widget, text, ink & visible});
    }
    return result;
}

// From this alpha on, a pixel a widget draws hides what lies under it: a shadow or a scrim's
// faint edge does not.
constexpr int kOpaque = 128;
// A control counts as covered when more of it than this is hidden: pixels, and the share of
// what it draws (1 in kCoveredShare).
constexpr int kCoveredPixels = 8;
constexpr int kCoveredShare = 20;

// What a widget draws, with its children but without the ground a window would give it, placed
// in the coordinates of the window.
struct Drawing {
    QImage image;
    QPoint at;

    [[nodiscard]] bool hides(QPoint inWindow) const
    {
        const QPoint local = inWindow - at;
        return image.rect().contains(local) && qAlpha(image.pixel(local)) >= kOpaque;
    }
};

Drawing drawingOf(const QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A widget rendered through its effect (a shadow) draws nothing into an image; what it covers
    // is the widget itself.
    QGraphicsEffect* effect = widget->graphicsEffect();
    const bool withEffect = effect && effect->isEnabled();
    if (withEffect)
        effect->setEnabled(false);
    const_cast<QWidget*>(widget)->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (withEffect)
        effect->setEnabled(true);
    return Drawing{image, widget->mapTo(widget->window(), QPoint(0, 0))};
}

QRect inWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

bool inScrolledContent(const QWidget* widget)
{
    for (const QWidget* part = widget->parentWidget(); part; part = part->parentWidget()) {
        if (isViewportOfScrollArea(part))
            return true;
    }
    return false;
}

// A widget stacked above a control: a later sibling of the control or of one of its parents,
// the one it lies over.
struct Above {
    const QWidget* widget = nullptr;
    const QWidget* over = nullptr;
};

// The widgets stacked above widget that reach into area (window coordinates).
std::vector<Above> widgetsAbove(const QWidget* widget, const QRect& area)
{
    std::vector<Above> above;
    const QWidget* window = widget->window();
    for (const QWidget* node = widget; node != window && node->parentWidget(); node = node->parentWidget()) {
        const QWidget* parent = node->parentWidget();
        if (qobject_cast<const QAbstractScrollArea*>(parent))
            continue;
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(node) + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
            if (sibling && !sibling->isWindow() && sibling->isVisible() && inWindow(sibling).intersects(area))
                above.push_back(Above{sibling, node});
        }
    }
    return above;
}

// A control a person means to read or use, with the pixels that show it (window coordinates).
struct Control {
    const QWidget* widget = nullptr;
    QString text;
    QRect area;
    std::function<bool(QPoint)> draws;
};

enum class ControlKind {
    // Shows where it draws: its ground, icon and label.
    drawn,
    // An input field, whole: its box is where a person types.
    field,
};

// Buttons, input fields and icons; the texts come from the survey.
std::optional<ControlKind> controlKind(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget))
        return ControlKind::drawn;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget))
        return ControlKind::field;
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->pixmap().isNull())
        return ControlKind::drawn;
    return std::nullopt;
}

// The box a person sees as the field: the frame its parent draws around it (with the field's icon
// and buttons) when the parent is such a frame, a row no taller than the field and its padding
// that holds no other field; else the field itself.
const QWidget* boxOfField(const QWidget* field)
{
    constexpr int kFramePadding = 24;
    const QWidget* parent = field->parentWidget();
    if (!parent || !parent->testAttribute(Qt::WA_StyledBackground) ||
        parent->height() > field->height() + kFramePadding)
        return field;
    int fields = 0;
    for (const QWidget* child : parent->findChildren<QWidget*>()) {
        if (controlKind(child) == ControlKind::field)
            ++fields;
    }
    return fields == 1 ? parent : field;
}

// The development banner is no content that a person moves out of the way: it may lie over no
// control at all, beyond the rounding at the edges.
bool isDevelopmentBanner(const QWidget* widget)
{
    return widget->objectName() == QLatin1String("devBanner");
}

// One widget's texts may lie over each other only when it paints them itself.
bool related(const QWidget* a, const QWidget* b)
{
    return a != b && (a->isAncestorOf(b) || b->isAncestorOf(a));
}

}  // namespace

// The caret of the text view that has the keyboard focus, in the view's coordinates. A text view
// grows and scrolls with what is typed, so it must keep the caret in view itself.
std::optional<QRect> caretOf(const QWidget* widget)
{
    if (const auto* view = qobject_cast<const QPlainTextEdit*>(widget))
        return view->cursorRect().translated(view->viewport()->pos());
    if (const auto* view = qobject_cast<const QTextEdit*>(widget))
        return view->cursorRect().translated(view->viewport()->pos());
    return std::nullopt;
}

// A person types where the caret is: its line must show, in the text view and in whatever
// scrolls the view.
QStringList hiddenCaret(const QWidget* screen)
{
    // The window's focus, whether or not the window is the active one.
    const QWidget* focused = screen->window()->focusWidget();
    if (!focused || !focused->isVisible() || (focused != screen && !screen->isAncestorOf(focused)))
        return {};
    const std::optional<QRect> caret = caretOf(focused);
    if (!caret)
        return {};
    const auto* area = qobject_cast<const QAbstractScrollArea*>(focused);
    const QRect field = area ? QRect(area->viewport()->pos(), area->viewport()->size()) : focused->rect();
    const QRect visible = visiblePart(focused, screen).first.translated(-focused->mapTo(screen, QPoint(0, 0)));
    if (field.intersected(visible).adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(*caret))
        return {};
    return {QStringLiteral("the caret of %1 is out of view").arg(nameOf(focused, textOf(focused)))};
}

QStringList clippedTexts(const QWidget* screen)
{
    return survey(screen).clipped + hiddenCaret(screen);
}

QStringList overlappingTexts(const QWidget* screen)
{
    const std::vector<DrawnText> texts = survey(screen).texts;
    QStringList findings;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const DrawnText& a = texts[i];
            const DrawnText& b = texts[j];
            if (related(a.widget, b.widget))
                continue;
            const QRect shared = a.ink & b.ink;
            if (shared.width() > 2 * kSlack && shared.height() > 2 * kSlack)
                findings.append(
                    QStringLiteral("%1 overlaps %2").arg(nameOf(a.widget, a.text), nameOf(b.widget, b.text)));
        }
    }
    return findings;
}

namespace {

// The buttons of screen that a person sees only in part, or not at all; inScrolled chooses those
// that lie in scrolled content or those that do not.
QStringList partlyShownButtons(const QWidget* screen, bool inScrolled)
{
    QStringList findings;
    for (const QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->width() <= 0 || button->height() <= 0)
            continue;
        const auto [visible, scrolled] = visiblePart(button, screen);
        if (scrolled != inScrolled || (!scrolled && visible.isEmpty()))
            continue;
        const QRect whole(button->mapTo(screen, QPoint(0, 0)), button->size());
        if (!visible.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(whole))
            findings.append(QStringLiteral("%1 is cut by its parents%2 (%3x%4 of %5x%6 visible)")
                                .arg(nameOf(button, withoutMnemonic(button->text())),
                                     scrolled ? QStringLiteral(", until it is scrolled to") : QString())
                                .arg(visible.width())
                                .arg(visible.height())
                                .arg(whole.width())
                                .arg(whole.height()));
    }
    return findings;
}

}  // namespace

QStringList cutButtons(const QWidget* screen)
{
    return partlyShownButtons(screen, false);
}

QStringList buttonsScrolledOutOfSight(const QWidget* screen)
{
    return partlyShownButtons(screen, true);
}

QStringList coveredControls(const QWidget* screen)
{
    const QPoint screenAt = screen->mapTo(screen->window(), QPoint(0, 0));
    std::vector<Control> controls;
    // A text's ink counts whole; a button shows where it draws (its ground, icon and label).
    for (const DrawnText& text : survey(screen).texts) {
        if (!text.ink.isEmpty())
            controls.push_back(
                Control{text.widget, text.text, text.ink.translated(screenAt), [](QPoint) { return true; }});
    }
    for (const QWidget* widget : screen->findChildren<QWidget*>()) {
        const auto kind = controlKind(widget);
        if (!kind || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        const QWidget* shown = *kind == ControlKind::field ? boxOfField(widget) : widget;
        const QRect visible = visiblePart(shown, screen).first.translated(screenAt);
        if (visible.isEmpty() || widgetsAbove(widget, visible).empty())
            continue;
        if (*kind == ControlKind::field) {
            controls.push_back(Control{widget, textOf(widget), visible, [](QPoint) { return true; }});
            continue;
        }
        auto drawing = std::make_shared<Drawing>(drawingOf(widget));
        controls.push_back(
            Control{widget, textOf(widget), visible, [drawing](QPoint at) { return drawing->hides(at); }});
    }

    std::map<const QWidget*, Drawing> drawings;
    QStringList findings;
    for (const Control& control : controls) {
        const std::vector<Above> covers = widgetsAbove(control.widget, control.area);
        if (covers.empty())
            continue;
        std::vector<QPoint> ink;
        for (int y = control.area.top(); y <= control.area.bottom(); ++y) {
            for (int x = control.area.left(); x <= control.area.right(); ++x) {
                if (control.draws(QPoint(x, y)))
                    ink.emplace_back(x, y);
            }
        }
        for (const auto& [above, over] : covers) {
            // A message bar floats over the page's routes, where content scrolls from under it.
            if (qobject_cast<const MessageBarHost*>(above) && qobject_cast<const Navigator*>(over) &&
                inScrolledContent(control.widget))
                continue;
            auto found = drawings.find(above);
            if (found == drawings.end())
                found = drawings.emplace(above, drawingOf(above)).first;
            const Drawing& cover = found->second;
            const auto hidden = std::count_if(ink.cbegin(), ink.cend(), [&](QPoint at) { return cover.hides(at); });
            // Rounding at the edges of either is no cover, nor is a corner of a wide ground.
            const bool covered =
                isDevelopmentBanner(above)
                    ? hidden > 2 * kSlack
                    : hidden > kCoveredPixels && hidden * kCoveredShare > static_cast<qsizetype>(ink.size());
            if (covered) {
                findings.append(QStringLiteral("%1 lies under %2 (%3 of its %4 pixels hidden)")
                                    .arg(nameOf(control.widget, control.text), nameOf(above, QString()))
                                    .arg(hidden)
                                    .arg(ink.size()));
                break;
            }
        }
    }
    return findings;
}

namespace {

bool sameColour(const QColor& drawn, QRgb expected)
{
    const QColor wanted = QColor::fromRgb(expected);
    return qAbs(drawn.red() - wanted.red()) <= 2 && qAbs(drawn.green() - wanted.green()) <= 2 &&
           qAbs(drawn.blue() - wanted.blue()) <= 2;
}

}  // namespace

QStringList listRowFindings(const QAbstractItemView* list, QRgb ground)
{
    QStringList findings;
    const QAbstractItemModel* model = list->model();
    const QRect viewport = list->viewport()->rect();
    const QModelIndex current = list->currentIndex();
    if (!current.isValid() || !viewport.contains(list->visualRect(current)))
        findings.append(QStringLiteral("the current row of %1 is not in view").arg(nameOf(list, QString())));
    const QImage grab = list->viewport()->grab().toImage();
    const qreal ratio = grab.devicePixelRatio();
    std::optional<QModelIndex> sampled;
    for (int row = 0; model && row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list->rootIndex());
        const QRect rect = list->visualRect(index);
        if (!rect.intersects(viewport))
            continue;
        const int needed = list->sizeHintForIndex(index).width();
        if (needed > rect.width() + kSlack) {
            findings.append(QStringLiteral("row \"%1\" of %2 needs %3 of its %4 pixels")
                                .arg(index.data().toString(), nameOf(list, QString()))
                                .arg(needed)
                                .arg(rect.width()));
        }
        if (!sampled && row != current.row() && viewport.contains(rect))
            sampled = index;
    }
    if (sampled) {
        const QRect rect = list->visualRect(*sampled);
        const QPoint at(rect.left() + 2, rect.center().y());
        const QColor drawn = grab.pixelColor(qRound(at.x() * ratio), qRound(at.y() * ratio));
        if (!sameColour(drawn, ground))
            findings.append(QStringLiteral("row \"%1\" of %2 is drawn on %3, not %4")
                                .arg(sampled->data().toString(), nameOf(list, QString()), drawn.name(),
                                     QColor::fromRgb(ground).name()));
    }
    const QWidget* popup = list->window();
    const QScreen* screen = popup->screen();
    if (screen && !screen->availableGeometry().contains(popup->frameGeometry()))
        findings.append(QStringLiteral("%1 runs off its screen").arg(nameOf(list, QString())));
    return findings;
}

QStringList wrongGrounds(const QWidget* screen, QWidget* window, const QList<GroundProbe>& probes)
{
    const QImage grab = window->grab().toImage();
    const qreal ratio = grab.devicePixelRatio();
    QStringList findings;
    for (const GroundProbe& probe : probes) {
        const QWidget* widget = probe.key.isEmpty() ? screen : screen->findChild<QWidget*>(probe.key);
        if (!widget || !widget->isVisible()) {
            findings.append(QStringLiteral("no visible %1 to sample").arg(probe.key));
            continue;
        }
        const auto place = [](int at, int length) {
            return at == kProbeMiddle ? length / 2 : at < 0 ? length + at : at;
        };
        const QPoint local(place(probe.at.x(), widget->width()), place(probe.at.y(), widget->height()));
        const QPoint at = widget->mapTo(window, local);
        const QColor drawn = grab.pixelColor(qRound(at.x() * ratio), qRound(at.y() * ratio));
        const QColor expected = QColor::fromRgb(probe.expected);
        if (!sameColour(drawn, probe.expected)) {
            findings.append(QStringLiteral("%1 at %2,%3 is %4, not %5")
                                .arg(probe.key.isEmpty() ? QStringLiteral("the screen") : probe.key)
                                .arg(local.x())
                                .arg(local.y())
                                .arg(drawn.name(), expected.name()));
        }
    }
    return findings;
}

}  // namespace orsel::test
