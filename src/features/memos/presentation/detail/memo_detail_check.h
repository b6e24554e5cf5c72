#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace orsel {

// The round check of a checklist row: an empty grey ring for an open item, a filled accent circle
// with a white check mark for a done one; the change fades over a short animation.
class MemoDetailCheck final : public QAbstractButton {
    Q_OBJECT

public:
    explicit MemoDetailCheck(QWidget* parent = nullptr);

    // The shown state follows the store; a click only asks for the change.
    void setDone(bool done);
    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Assistive technology reads a ticked button; the tick follows the store, never the click.
    void nextCheckState() override {}

private:
    bool m_done = false;
    qreal m_progress = 0;
    QVariantAnimation m_animation;
};

}  // namespace orsel
