#pragma once

namespace orsel {

// The application entry: builds the Qt application, the configuration, the backend client,
// the desktop shell and the root, then runs the event loop. Answers the process exit code.
int runApplication();

}  // namespace orsel
