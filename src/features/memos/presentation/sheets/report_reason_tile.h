#pragma once

#include <QAbstractButton>

namespace orsel {

// One reason of the report sheet: a round mark and the label. The selected tile fills the mark
// with the accent and a check, and draws an accent border on a tinted ground.
class ReportReasonTile final : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected)

public:
    explicit ReportReasonTile(const QString& label, QWidget* parent = nullptr);

    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGround(QPainter& painter) const;
    void paintMark(QPainter& painter, const QRectF& area) const;

    bool m_selected = false;
};

}  // namespace orsel
