/*
 * Qt's createUuid draws the random version 4 value; only its text form is settled here.
 */
#include "core/util/uuid.h"

#include <QUuid>

namespace orsel {

QString newUuidV4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

}  // namespace orsel
