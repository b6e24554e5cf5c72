#pragma once

#include <QList>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

namespace orsel::test {

// A probe coordinate that means the middle of the widget.
inline constexpr int kProbeMiddle = 1 << 20;

// A colour the screen must draw at a point: the ground of a page, sheet or box.
struct GroundProbe {
    QString key;  // objectName of the widget below the screen the point is in; empty: the screen itself
    QPoint at;    // in that widget; a negative coordinate counts back from its right or bottom edge, and
                  // kProbeMiddle stands for its middle
    QRgb expected;
};

// What a person sees of a shown screen (a route, a sheet's or dialog's content), read from its
// laid-out widgets with the fonts and style sheets they draw with. Each answers its findings in
// words, empty when the screen draws as it should.

// Labels, buttons, line edits, text views and memo texts whose text needs more room than the box
// it is drawn in, or than what its parents and the window leave visible (scrolled content
// excepted). A label that elides on purpose may be narrower than its text. A text that another
// widget paints by hand must lie within the widget and within the clip it is painted with, which
// is the box it was painted into when it needs more room than that box. The caret of the text
// view that has the keyboard focus must be in view, scrolled content or not.
[[nodiscard]] QStringList clippedTexts(const QWidget* screen);
// Two visible texts drawn over each other, two that one widget paints by hand among them.
[[nodiscard]] QStringList overlappingTexts(const QWidget* screen);
// Buttons, icon buttons too, that their parents or the window cut (scrolled content excepted): a
// control a person can see only a part of.
[[nodiscard]] QStringList cutButtons(const QWidget* screen);
// Buttons in scrolled content that the scroll area shows only in part or not at all: on a screen
// whose window has room for all of it, controls a person would have to scroll to.
[[nodiscard]] QStringList buttonsScrolledOutOfSight(const QWidget* screen);
// Buttons, input fields, icons and texts that a widget stacked above them draws over: a message
// bar, a sheet or dialog of the overlay, the corner banner, a sibling laid over them. A button or
// an icon counts where it draws; a field counts whole, with the box drawn around it. The
// development banner may cover nothing of a control; the others more than a sliver of its edge.
// A message bar floats over the page, so it may lie over content that a person can scroll from
// under it; over nothing else. A scroll area's own bars are left to the scroll area.
[[nodiscard]] QStringList coveredControls(const QWidget* screen);
// An open drop-down list: a row whose text needs more than its row, a current row out of view, a
// list that runs off its screen, and rows whose ground the grab of the list does not show as
// ground (the current row stands out in the selection colour, so a row beside it is sampled).
[[nodiscard]] QStringList listRowFindings(const QAbstractItemView* list, QRgb ground);
// Probes whose colour the grab of the window does not show.
[[nodiscard]] QStringList wrongGrounds(const QWidget* screen, QWidget* window, const QList<GroundProbe>& probes);

}  // namespace orsel::test
