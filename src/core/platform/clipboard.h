/*
 * Interface for putting text on a clipboard, replaceable by implementations.
 */
#pragma once

#include <QString>

namespace orsel {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
};

}  // namespace orsel
