#pragma once

#include <QCoroTask>
#include <QString>

namespace orsel {

// Runs a task whose result nobody waits for. The task keeps running after this returns; any
// exception it ends with is caught and written as one debug line: prefix followed by the error.
void startWithoutWaiting(QCoro::Task<> task, QString failurePrefix);

}  // namespace orsel
