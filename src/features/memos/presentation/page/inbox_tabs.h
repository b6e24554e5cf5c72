#pragma once

namespace orsel {

// The inbox page's tabs, numbered in the order of the bottom navigation; the numbers are the
// indices that the navigation, the page and its callbacks pass around.
struct InboxTabs {
    enum Index : int { inbox = 0, calendar = 1, done = 2, space = 3 };
};

}  // namespace orsel
