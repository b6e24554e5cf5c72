#pragma once

#include "core/time/date_time.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace orsel {

// The header of the memo edit forms: back arrow, title and "저장". The edit form and the shared-text
// page give it their own title and keys.
class MemoEditHeader final : public QWidget {
    Q_OBJECT

public:
    struct Setup {
        QString title;
        QString backTooltip;
        QString cancelKey;
        QString saveKey;
        std::function<void()> onCancel;
        std::function<void()> onSave;
    };

    explicit MemoEditHeader(Setup setup, QWidget* parent = nullptr);
    void setCanSave(bool canSave);

private:
    Setup m_setup;
    QPushButton* m_save = nullptr;
};

// The row that shows and chooses a memo's due date, with a clear button once a date is set.
class MemoEditDateButton final : public QWidget {
    Q_OBJECT

public:
    struct Setup {
        QString chooseKey;
        QString clearKey;
        std::function<void()> onChoose;
        std::function<void()> onClear;
    };

    explicit MemoEditDateButton(Setup setup, QWidget* parent = nullptr);
    void setDueOn(const OptionalDateTime& dueOn);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Setup m_setup;
    QLabel* m_text = nullptr;
    QLabel* m_chevron = nullptr;
    QToolButton* m_clear = nullptr;
};

}  // namespace orsel
