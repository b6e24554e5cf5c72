#pragma once

#include <QString>

namespace orsel::test {

// The path of a file of the project's source tree (relative to its top), for the tests that check
// the project's own scripts and documents. The build folder lies inside the source tree, so the
// top is the nearest folder above the test program that holds the project's run script. Empty
// when it is not found.
[[nodiscard]] QString sourceTreeFile(const QString& relativePath);

}  // namespace orsel::test
