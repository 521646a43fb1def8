#pragma once

#include <functional>

class QWidget;

// Calls notify whenever the user may have changed what the page holds: after
// a click on any of its buttons or boxes and after any edit of its text
// boxes, once the click's own handlers have run.
void NotifyOnUserChanges(QWidget *page, const std::function<void()> &notify);
