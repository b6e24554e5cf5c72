#pragma once

#include <QObject>
#include <QString>

namespace orsel {

// Tells when a photo's file comes to lie in the photo cache (a fetch, a copy of a sent photo, a
// move from an older layout), so that a view that found none for it can look again.
class MemoAttachmentArrivals final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void stored(const QString& storagePath);
};

}  // namespace orsel
