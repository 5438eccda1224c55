#pragma once

#include <gtest/gtest.h>

// Under a bare Xvfb there is no window manager, so the window-manager atoms that the framework
// looks up without creating do not exist, and putting a component on the desktop fails with an
// X error. This environment creates those atoms on a connection of its own, which it keeps open
// so the server does not reset and forget them, before any test puts a component on screen.
class WindowManagerAtoms : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

private:
    using CloseDisplay = int (*) (void*);

    void* library = nullptr;
    void* display = nullptr;
    CloseDisplay closeDisplay = nullptr;
};
