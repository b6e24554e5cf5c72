#pragma once

#include "features/memos/presentation/shared/memo_link_parser.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <memory>

class QTextLayout;

namespace orsel {

// A memo or item text whose web addresses are drawn as links and open in the browser. It shows at
// most maxLines lines with an ellipsis, and fades out towards the bottom once it takes more than
// one line. Presses outside a link (or on links while they are inactive) reach the parent.
class MemoLinkText final : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QFont font;
        QColor color;
        QColor linkColor;
        qreal lineHeight = 1.3;
        int maxLines = 2;
        bool struckThrough = false;
        bool fade = true;
    };

    // services: where links open and where a link that cannot open is reported.
    MemoLinkText(MemoScreenServicesPtr services, Look look, QWidget* parent = nullptr);
    ~MemoLinkText() override;

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const QList<MemoLinkPart>& parts() const { return m_parts; }
    void setLook(Look look);
    // Inactive links are drawn but a press on them goes to the parent (selection, reorder mode).
    void setLinksActive(bool active);
    // The link under position, if any.
    [[nodiscard]] std::optional<QUrl> linkAt(QPoint position) const;
    [[nodiscard]] int visibleLineCount() const;
    // The height text takes in look at width, as a view of it lays it out (links do not change it).
    [[nodiscard]] static int heightFor(const QString& text, const Look& look, int width);
    [[nodiscard]] bool isFaded() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Laid;
    const Laid& laidOut(int width) const;
    static std::unique_ptr<Laid> layOut(const QList<MemoLinkPart>& parts, const Look& look, int width);

    MemoScreenServicesPtr m_services;
    Look m_look;
    QString m_text;
    QList<MemoLinkPart> m_parts;
    bool m_linksActive = true;
    std::optional<QUrl> m_pressedLink;
    mutable std::unique_ptr<Laid> m_laid;
};

}  // namespace orsel
