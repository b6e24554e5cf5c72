#pragma once

#include "core/time/date_time.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orsel {

class MemoDraftEditing;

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

// The frame of a memo draft form (the edit form, the shared-text page): the screen's ground and
// the header with the line under it. The body goes into layout.
struct MemoDraftFormFrame {
    QVBoxLayout* layout = nullptr;
    MemoEditHeader* header = nullptr;

    // Builds the frame into form, which gets key as its key.
    static MemoDraftFormFrame build(QWidget* form, const QString& key, MemoEditHeader::Setup header);
};

// The date row of a draft form, which chooses and clears the date through the form's draft
// editing; a choice that fails writes a debug line starting with failureLine.
struct MemoDraftDateRow {
    QString chooseKey;
    QString clearKey;
    QString failureLine;
};

[[nodiscard]] MemoEditDateButton* draftDateButton(MemoDraftEditing& editing, MemoDraftDateRow row, QWidget* parent);

}  // namespace orsel
