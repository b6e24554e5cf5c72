#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orsel {

// One piece of a memo text: plain text, or a web address that a tap opens.
struct MemoLinkPart {
    QString text;
    std::optional<QUrl> url;

    [[nodiscard]] bool isLink() const { return url.has_value(); }
    friend bool operator==(const MemoLinkPart&, const MemoLinkPart&) = default;
};

// Splits text into plain parts and links. Only http and https addresses with a host become links;
// punctuation that closes a sentence right after an address stays plain text.
[[nodiscard]] QList<MemoLinkPart> parseMemoLinks(const QString& text);

}  // namespace orsel
