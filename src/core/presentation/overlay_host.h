#pragma once

#include "core/presentation/overlay_style.h"
#include "core/presentation/pending_result.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <vector>

namespace orsel {

class OverlayLayer;

// The layer stack above a window's content: dialogs, bottom sheets and anchored menus. Every
// layer is awaited for its result (empty when it was dismissed). Use it for anything modal; a
// full-screen screen is a route of the Navigator instead.
class OverlayHost final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { dialog, bottomSheet, menu };

    struct SheetHeight {
        std::optional<int> fixed;  // logical pixels
        qreal fraction = 0;        // of the host's height, when no fixed height is given
    };

    explicit OverlayHost(QWidget* parent);
    ~OverlayHost() override;

    // The host of the window that holds widget, or null.
    static OverlayHost* of(const QWidget* widget);
    // Closes the layer that holds widget with result; false when widget is in no open layer.
    static bool finish(const QWidget* widget, QVariant result);

    // The dialog lies on a white card with corners of cornerRadius and scrolls inside it when the
    // window is too low for it. Its sizeHint width is the most it may take.
    PendingResult<QVariant> showDialog(QWidget* content, bool dismissible = true,
                                       qreal cornerRadius = kOverlayStyle.dialogRadius);
    PendingResult<QVariant> showBottomSheet(QWidget* content, SheetHeight height, bool dismissible = true);
    // anchor is in host coordinates; the menu opens under it and stays inside the host.
    PendingResult<QVariant> showMenu(QWidget* content, const QRect& anchor);

    // A back request: closes the top dismissible layer. False when there was none.
    bool dismissTop();
    [[nodiscard]] int layerCount() const { return static_cast<int>(m_layers.size()); }
    [[nodiscard]] QWidget* topContent() const;

    // False when the layer was closed already.
    bool closeLayer(OverlayLayer* layer, std::optional<QVariant> result);

Q_SIGNALS:
    void layersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PendingResult<QVariant> push(OverlayLayer* layer);

    struct Entry {
        QPointer<OverlayLayer> layer;
        PendingResult<QVariant> result;
    };
    std::vector<Entry> m_layers;
};

}  // namespace orsel
