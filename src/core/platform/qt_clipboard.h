/*
 * The Clipboard port over Qt's application-wide clipboard, adding no state of its own.
 */
#pragma once

#include "core/platform/clipboard.h"

namespace orsel {

class QtClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
};

}  // namespace orsel
