#pragma once

#include "features/memos/presentation/settings/profile_draft.h"

#include <QVariant>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orsel {

// The profile form: the full name and the nickname, closed with a ProfileDraft by "저장" or
// without a result by its back button. A full-screen route.
class EditProfilePage final : public QWidget {
    Q_OBJECT

public:
    EditProfilePage(const QString& fullName, const QString& nickname, QWidget* parent = nullptr);

    [[nodiscard]] bool canSave() const;
    // Closes the page with the trimmed names; nothing while the name is blank.
    void save();

    // The draft a closed page answered, or none (cancelled).
    [[nodiscard]] static std::optional<ProfileDraft> resultOf(const std::optional<QVariant>& result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* addField(const QString& key, const QString& hint, const QString& text, int maxLength);
    void refresh();

    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_nickname = nullptr;
    QLabel* m_fullNameCounter = nullptr;
    QLabel* m_nicknameCounter = nullptr;
    QPushButton* m_save = nullptr;
    bool m_focused = false;
};

}  // namespace orsel
