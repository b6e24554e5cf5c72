#pragma once

#include <QString>

#include <optional>

namespace orsel {

// The two texts of a toast and the argument a click on it hands back.
struct ToastContent {
    QString title;
    QString body;
    QString launchArgument;

    friend bool operator==(const ToastContent&, const ToastContent&) = default;
};

// The toast in the Windows toast content schema (generic template, short duration). The texts
// come from memos and space names, so they are written by an XML writer and never change the
// toast's structure; characters that XML 1.0 cannot hold are left out.
[[nodiscard]] QString toastXml(const ToastContent& content);

// Reads a toast written by toastXml back; none for text that is not such a toast.
[[nodiscard]] std::optional<ToastContent> readToastXml(const QString& xml);

// The text without the characters that XML 1.0 cannot hold (controls other than tab, line feed
// and carriage return, lone surrogates, U+FFFE and U+FFFF).
[[nodiscard]] QString xmlSafeText(const QString& text);

}  // namespace orsel
